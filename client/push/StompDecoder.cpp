/*
 * Turns a byte stream into STOMP frames with a resumable state machine: feed() only appends, and
 * next() runs the step for the current state (command line, header lines, body, or skipping a bad
 * frame) until one yields a frame or needs more bytes. Positions are buffer indexes plus m_base,
 * the stream offset of the buffer's start, so compact() can drop consumed bytes without disturbing
 * m_frameStart. m_scanFrom marks how far a search for LF or NUL already failed, so no byte is
 * searched twice however the stream is split.
 */
#include "StompDecoder.h"

#include <algorithm>
#include <utility>

namespace velmor {

namespace {

// Consumed bytes are removed only once all are consumed or at least this many have piled up, so
// the unconsumed tail is not shifted after every small frame.
constexpr qsizetype kCompactThreshold = 64 * 1024;

bool isCommand(const QByteArray &line)
{
    return !line.isEmpty()
        && std::all_of(line.cbegin(), line.cend(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A decimal count without sign; -1 for anything else.
qsizetype parseLength(const QByteArray &text)
{
    const QByteArray digits = text.trimmed();
    // At most 18 digits, since any such number (below 10^18) fits in a qsizetype; " 12 " gives 12,
    // while "-1" or "1e3" gives -1.
    if (digits.isEmpty() || digits.size() > 18
        || !std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return digits.toLongLong();
}

} // namespace

StompDecoder::StompDecoder(qsizetype maxFrameSize)
    : m_maxFrameSize(maxFrameSize)
{
}

void StompDecoder::feed(QByteArrayView bytes)
{
    m_buffer.append(bytes);
}

void StompDecoder::reset()
{
    m_buffer.clear();
    m_base = m_pos = m_scanFrom = m_frameStart = 0;
    m_state = State::Command;
    m_frame = {};
}

std::optional<StompFrame> StompDecoder::next()
{
    std::optional<StompFrame> frame;
    bool progress = true;
    // A step that drops a bad frame still reports progress, so decoding goes on after it within
    // the same call.
    while (!frame && progress) {
        switch (m_state) {
        case State::Command: progress = parseCommand(); break;
        case State::Headers: progress = parseHeaders(); break;
        case State::Body: progress = parseBody(&frame); break;
        case State::Skip: progress = skipToNul(); break;
        }
    }
    compact();
    return frame;
}

bool StompDecoder::parseCommand()
{
    qsizetype pos = m_pos;
    while (pos < m_buffer.size() && (m_buffer[pos] == '\n' || m_buffer[pos] == '\r'))
        ++pos;  // line feeds between frames are heart-beats or trail a NUL
    advance(pos);
    if (m_pos == m_buffer.size())
        return false;
    m_frameStart = m_base + m_pos;
    QByteArray line;
    const LineResult result = takeLine(&line);
    // On NeedMore, m_pos stays at the command's start, so the next call sets the same m_frameStart
    // and takeLine resumes its search where it stopped.
    if (result != LineResult::Line)
        return result == LineResult::Dropped;
    if (!isCommand(line)) {
        malformed();
        return true;
    }
    m_frame = StompFrame{line, {}, {}};
    m_state = State::Headers;
    return true;
}

bool StompDecoder::parseHeaders()
{
    QByteArray line;
    const LineResult result = takeLine(&line);
    if (result != LineResult::Line)
        return result == LineResult::Dropped;
    if (line.isEmpty()) {
        m_contentLength = -1;
        if (m_frame.hasHeader("content-length")) {
            m_contentLength = parseLength(m_frame.header("content-length"));
            // The size limit is checked here, before any body byte arrives, and covers the body
            // plus its closing NUL.
            if (m_contentLength < 0 || tooLong(m_pos + m_contentLength + 1)) {
                malformed();
                return true;
            }
        }
        m_state = State::Body;
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) {
        malformed();
        return true;
    }
    m_frame.addHeader(line.left(colon), line.mid(colon + 1));
    return true;
}

bool StompDecoder::parseBody(std::optional<StompFrame> *frame)
{
    qsizetype end = -1;
    if (m_contentLength >= 0) {
        // Waits until the body and its NUL have both arrived: with content-length 3 and the body
        // at index 10, index 13 must hold the NUL.
        if (m_buffer.size() < m_pos + m_contentLength + 1)
            return false;
        end = m_pos + m_contentLength;
        if (m_buffer[end] != '\0') {
            malformed();  // the length lied: resynchronise at the next NUL of the body
            return true;
        }
    } else {
        end = m_buffer.indexOf('\0', std::max(m_pos, m_scanFrom));
        if (end < 0) {
            m_scanFrom = m_buffer.size();
            // No NUL yet: wait while a NUL in the very next byte would still fit the limit;
            // otherwise give the frame up and skip to its next NUL.
            if (!tooLong(m_buffer.size() + 1))
                return false;
            malformed();
            return true;
        }
        if (tooLong(end + 1)) {
            dropThrough(end);
            return true;
        }
    }
    m_frame.body = m_buffer.mid(m_pos, end - m_pos);
    advance(end + 1);
    m_state = State::Command;
    *frame = std::exchange(m_frame, {});
    return true;
}

bool StompDecoder::skipToNul()
{
    const qsizetype nul = m_buffer.indexOf('\0', m_pos);
    if (nul < 0) {
        advance(m_buffer.size());
        return false;
    }
    advance(nul + 1);
    m_state = State::Command;
    return true;
}

StompDecoder::LineResult StompDecoder::takeLine(QByteArray *line)
{
    // NUL stops the search as well as LF, because a NUL in the command or header lines means the
    // frame ended early.
    const auto from = m_buffer.cbegin() + std::max(m_pos, m_scanFrom);
    const auto stop = std::find_if(from, m_buffer.cend(), [](char c) { return c == '\n' || c == '\0'; });
    const qsizetype at = stop - m_buffer.cbegin();
    if (stop == m_buffer.cend()) {
        m_scanFrom = at;
        if (!tooLong(at + 1))
            return LineResult::NeedMore;
        malformed();
        return LineResult::Dropped;
    }
    if (*stop == '\0') {  // a frame cut short inside its command or headers
        dropThrough(at);
        return LineResult::Dropped;
    }
    if (tooLong(at + 1)) {
        advance(at + 1);
        malformed();
        return LineResult::Dropped;
    }
    *line = m_buffer.mid(m_pos, at - m_pos);
    if (line->endsWith('\r'))
        line->chop(1);
    advance(at + 1);
    return LineResult::Line;
}

void StompDecoder::advance(qsizetype pos)
{
    m_pos = pos;
    m_scanFrom = pos;
}

void StompDecoder::malformed()
{
    ++m_discarded;
    m_frame = {};
    m_state = State::Skip;
}

void StompDecoder::dropThrough(qsizetype nul)
{
    ++m_discarded;
    m_frame = {};
    advance(nul + 1);
    m_state = State::Command;
}

bool StompDecoder::tooLong(qsizetype end) const
{
    // With the 8 MiB limit, a frame begun at stream offset 100 may end at offset 8388708 (exactly
    // 8388608 bytes); one byte more is too long.
    return m_base + end - m_frameStart > m_maxFrameSize;
}

void StompDecoder::compact()
{
    if (m_pos < m_buffer.size() && m_pos < kCompactThreshold)
        return;
    m_buffer.remove(0, m_pos);
    m_base += m_pos;
    m_scanFrom -= m_pos;
    m_pos = 0;
}

} // namespace velmor
