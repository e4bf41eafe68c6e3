// Feeds arbitrary bytes to the STOMP decoder. Beyond not crashing, it checks that the frames
// do not depend on how the stream is split, and that every decoded frame survives encoding
// and decoding again.

#include "StompDecoder.h"
#include "StompFrame.h"

#include <cstdint>
#include <cstdlib>

using velmor::StompDecoder;
using velmor::StompFrame;

namespace {

QList<StompFrame> drain(StompDecoder &decoder)
{
    QList<StompFrame> frames;
    while (std::optional<StompFrame> frame = decoder.next())
        frames.append(*frame);
    return frames;
}

bool same(const StompFrame &a, const StompFrame &b)
{
    return a.command == b.command && a.headers == b.headers && a.body == b.body;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Encoding derives content-length and drops CR, so compare frames that have neither.
bool roundTrips(const StompFrame &frame)
{
    for (const auto &[name, value] : frame.headers) {
        if (name == "content-length" || name.contains('\r') || value.contains('\r'))
            return true;
    }
    StompDecoder decoder;
    decoder.feed(frame.encode());
    const std::optional<StompFrame> again = decoder.next();
    return again && same(*again, frame) && !decoder.next();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const unsigned chunkSeed = data[0];
    const qsizetype maxFrameSize = 16 + qsizetype(data[1]) * 8;  // small limits reach the overflow paths
    const QByteArrayView input(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    StompDecoder whole(maxFrameSize);
    whole.feed(input);
    const QList<StompFrame> expected = drain(whole);

    StompDecoder chunked(maxFrameSize);
    QList<StompFrame> frames;
    for (qsizetype pos = 0, step = 0; pos < input.size(); ++step) {
        const qsizetype length = std::min<qsizetype>(1 + (chunkSeed * (step + 1)) % 13, input.size() - pos);
        chunked.feed(input.sliced(pos, length));
        pos += length;
        frames += drain(chunked);
    }

    check(frames.size() == expected.size());
    check(chunked.discardedFrames() == whole.discardedFrames());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        check(same(frames[i], expected[i]));
        check(roundTrips(frames[i]));
    }
    return 0;
}
