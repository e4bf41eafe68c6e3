#pragma once
// Incremental STOMP 1.0 frame decoder: bytes go in as they arrive, in any split, and whole
// frames come out. The result never depends on how the stream was split.

#include "StompFrame.h"

#include <QByteArray>
#include <optional>

namespace velmor {

class StompDecoder
{
public:
    static constexpr qsizetype kDefaultMaxFrameSize = 8 * 1024 * 1024;

    // A frame longer than maxFrameSize bytes (command to NUL) counts as malformed, so that a
    // peer that never ends its frame cannot make the buffer grow without bound.
    explicit StompDecoder(qsizetype maxFrameSize = kDefaultMaxFrameSize);

    void feed(QByteArrayView bytes);

    // The next complete frame, or nothing until more bytes arrive. A malformed frame (no
    // command, a header line without ':', a bad content-length, a NUL inside the header block,
    // a body not ended by NUL) is skipped up to the next NUL, and decoding goes on after it.
    std::optional<StompFrame> next();

    qsizetype discardedFrames() const { return m_discarded; }

    // Forgets buffered bytes, e.g. when the connection is replaced.
    void reset();

private:
    enum class State { Command, Headers, Body, Skip };
    enum class LineResult { Line, NeedMore, Dropped };

    // Each step returns false when it needs more bytes to go on.
    bool parseCommand();
    bool parseHeaders();
    bool parseBody(std::optional<StompFrame> *frame);
    bool skipToNul();
    LineResult takeLine(QByteArray *line);
    void advance(qsizetype pos);
    void malformed();
    void dropThrough(qsizetype nul);
    bool tooLong(qsizetype end) const;
    void compact();

    const qsizetype m_maxFrameSize;
    QByteArray m_buffer;
    qsizetype m_base = 0;        // stream offset of m_buffer[0]
    qsizetype m_pos = 0;         // first byte not yet consumed
    qsizetype m_scanFrom = 0;    // [m_pos, m_scanFrom) was searched already in vain
    qsizetype m_frameStart = 0;  // stream offset where the frame being parsed began
    State m_state = State::Command;
    StompFrame m_frame;
    qsizetype m_contentLength = -1;
    qsizetype m_discarded = 0;
};

} // namespace velmor
