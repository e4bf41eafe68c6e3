// The frame codec: encoding, and incremental decoding of every split of the stream.

#include "StompDecoder.h"
#include "StompFrame.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using velmor::StompDecoder;
using velmor::StompFrame;
using velmor::StompHeaders;

namespace velmor {

// This is defined in velmor so that argument-dependent lookup finds it for EXPECT_EQ and for QList
// comparison. Headers are compared as ordered lists, so order and repeated names both count.
bool operator==(const StompFrame &a, const StompFrame &b)
{
    return a.command == b.command && a.headers == b.headers && a.body == b.body;
}

// The body is printed in hex, so NULs and non-ASCII bytes show up readably in failure messages.
void PrintTo(const StompFrame &frame, std::ostream *os)
{
    *os << frame.command.toStdString() << " headers=" << frame.headers.size()
        << " body=" << frame.body.toHex().toStdString();
}

} // namespace velmor

namespace {

// Taking an explicit size keeps embedded NULs, where a plain const char* constructor would stop at
// the first one.
QByteArray bytes(const char *text, qsizetype size) { return QByteArray(text, size); }
// This works only with string literals: sizeof counts the final NUL, which is then dropped. For
// example, WIRE("a\0b") gives three bytes.
#define WIRE(text) bytes(text, sizeof(text) - 1)

// Frames are pulled until next() returns nothing, leaving any partial frame in the decoder.
QList<StompFrame> drain(StompDecoder &decoder)
{
    QList<StompFrame> frames;
    while (std::optional<StompFrame> frame = decoder.next())
        frames.append(*frame);
    return frames;
}

QList<StompFrame> decodeWhole(const QByteArray &wire, StompDecoder &decoder)
{
    decoder.feed(wire);
    return drain(decoder);
}

// Draining after every single byte exercises every possible split point in the stream.
QList<StompFrame> decodeByteByByte(const QByteArray &wire, StompDecoder &decoder)
{
    QList<StompFrame> frames;
    for (char c : wire) {
        decoder.feed(QByteArrayView(&c, 1));
        frames += drain(decoder);
    }
    return frames;
}

QList<StompFrame> decodeInRandomChunks(const QByteArray &wire, StompDecoder &decoder, quint32 seed)
{
    // The seed makes the chunk sizes repeatable, so a failure can be replayed with the same seed.
    QRandomGenerator random(seed);
    QList<StompFrame> frames;
    for (qsizetype pos = 0; pos < wire.size();) {
        // bounded(1, 40) yields 1 to 39, and the last chunk is clipped to whatever bytes remain.
        const qsizetype size = std::min<qsizetype>(random.bounded(1, 40), wire.size() - pos);
        decoder.feed(QByteArrayView(wire).sliced(pos, size));
        pos += size;
        frames += drain(decoder);
    }
    return frames;
}

struct DecodeCase
{
    const char *name;
    QByteArray wire;
    StompFrame expected;
};

void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

const QList<DecodeCase> &decodeCases()
{
    // The cases cover several rules. A line feed after the NUL is a heart-beat, not a frame. Only
    // the first colon separates a name from its value, so "x-y::z:" gives the value ":z:". With
    // content-length the body is read by length and may hold NULs. CR LF line ends and leading
    // blank lines are accepted. Empty values and repeated names are kept in order.
    static const QList<DecodeCase> cases = {
        {"connected",
         WIRE("CONNECTED\nserver:ActiveMQ/5.17.2\nheart-beat:0,0\nsession:ID:vm-1-2-3:4\nversion:1.0\n\n\0\n"),
         {"CONNECTED",
          {{"server", "ActiveMQ/5.17.2"}, {"heart-beat", "0,0"}, {"session", "ID:vm-1-2-3:4"}, {"version", "1.0"}},
          {}}},
        {"message_with_colons_in_values",
         WIRE("MESSAGE\ndestination:/topic/VELMOR.USER_42\nmessage-id:ID:vm-1-2-3:20:-1:1:1\nvelmor.type:user_count\n"
              "velmor.user_count_type:3\n\n7\0"),
         {"MESSAGE",
          {{"destination", "/topic/VELMOR.USER_42"}, {"message-id", "ID:vm-1-2-3:20:-1:1:1"},
           {"velmor.type", "user_count"}, {"velmor.user_count_type", "3"}},
          "7"}},
        {"content_length_body_with_nuls",
         WIRE("MESSAGE\ncontent-length:7\n\na\0b\0\0c\n\0\n\n"),
         {"MESSAGE", {{"content-length", "7"}}, WIRE("a\0b\0\0c\n")}},
        {"heartbeats_before_and_crlf_lines",
         WIRE("\n\r\n\nRECEIPT\r\nreceipt-id:77\r\n\r\n\0"),
         {"RECEIPT", {{"receipt-id", "77"}}, {}}},
        {"empty_value_and_repeated_name",
         WIRE("ERROR\nmessage:\nmessage:second\nx-y::z:\n\nline one\nline two\0"),
         {"ERROR", {{"message", ""}, {"message", "second"}, {"x-y", ":z:"}}, "line one\nline two"}},
        {"utf8_body", QByteArray("MESSAGE\nvelmor.type:chat_room\n\n{\"text\":\"处理超时。\"}") + '\0',
         {"MESSAGE", {{"velmor.type", "chat_room"}}, "{\"text\":\"处理超时。\"}"}},
    };
    return cases;
}

class StompDecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(StompDecodeTest, SameFrameWholeByteByByteAndInChunks)
{
    const DecodeCase &c = GetParam();
    // Each split gets its own decoder, so no state carries over from one split to another.
    StompDecoder whole, single, chunked;
    EXPECT_EQ(decodeWhole(c.wire, whole), QList<StompFrame>{c.expected});
    EXPECT_EQ(decodeByteByByte(c.wire, single), QList<StompFrame>{c.expected});
    EXPECT_EQ(decodeInRandomChunks(c.wire, chunked, 7), QList<StompFrame>{c.expected});
    // None of the well-formed cases may be counted as discarded, whatever the split.
    EXPECT_EQ(whole.discardedFrames() + single.discardedFrames() + chunked.discardedFrames(), 0);
}

// header() answers the first value even when it is empty. hasHeader is what tells an empty value
// apart from an absent header.
TEST(StompFrame, RepeatedHeaderAnswersWithItsFirstValue)
{
    const StompFrame frame{"ERROR", {{"message", ""}, {"message", "second"}}, {}};
    EXPECT_EQ(frame.header("message"), "");
    EXPECT_TRUE(frame.hasHeader("message"));
    EXPECT_FALSE(frame.hasHeader("receipt-id"));
    EXPECT_TRUE(frame.header("receipt-id").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Frames, StompDecodeTest, ::testing::ValuesIn(decodeCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Joining every case into one stream checks that a frame end inside one chunk does not lose the
// start of the next frame.
TEST(StompDecoder, CoalescedFramesComeOutInOrder)
{
    QByteArray stream;
    QList<StompFrame> expected;
    for (const DecodeCase &c : decodeCases()) {
        stream += c.wire;
        expected.append(c.expected);
    }
    // Twenty seeds give twenty different chunkings of the same stream.
    for (quint32 seed = 1; seed <= 20; ++seed) {
        StompDecoder decoder;
        EXPECT_EQ(decodeInRandomChunks(stream, decoder, seed), expected) << "seed " << seed;
    }
    StompDecoder whole, single;
    EXPECT_EQ(decodeWhole(stream, whole), expected);
    EXPECT_EQ(decodeByteByByte(stream, single), expected);
}

struct MalformedCase
{
    const char *name;
    QByteArray wire;
};

void PrintTo(const MalformedCase &c, std::ostream *os) { *os << c.name; }

class StompMalformedTest : public ::testing::TestWithParam<MalformedCase>
{
};

// Each broken frame is dropped and the good frame right behind it still arrives, however the
// stream is split.
TEST_P(StompMalformedTest, SkippedWithoutLosingTheNextGoodFrame)
{
    const StompFrame good{"MESSAGE", {{"velmor.type", "chat_room"}}, "after"};
    // The broken frame is followed by two good ones, so a decoder that swallows the first good
    // frame still fails the comparison.
    const QByteArray stream = GetParam().wire + good.encode() + good.encode();
    const QList<StompFrame> expected{good, good};
    // The limit of 64 is below the 200 bytes of the beyond-limit cases and above the size of the
    // good frame.
    StompDecoder whole(64), single(64), chunked(64);
    EXPECT_EQ(decodeWhole(stream, whole), expected);
    EXPECT_EQ(decodeByteByByte(stream, single), expected);
    EXPECT_EQ(decodeInRandomChunks(stream, chunked, 3), expected);
    EXPECT_GE(whole.discardedFrames(), 1);
    // The count of discarded frames must not depend on how the stream was split.
    EXPECT_EQ(single.discardedFrames(), whole.discardedFrames());
    EXPECT_EQ(chunked.discardedFrames(), whole.discardedFrames());
}

// Each case holds one fault, among them a missing command, a lowercase command, a header without a
// colon, a NUL inside a header, a bad content-length, and sizes over the limit.
INSTANTIATE_TEST_SUITE_P(
    Input, StompMalformedTest,
    ::testing::Values(MalformedCase{"no_command", WIRE("\nvelmor.type:x\n\nbody\0")},
                      MalformedCase{"lone_nul", WIRE("\n\n\0")},
                      MalformedCase{"lowercase_command", WIRE("message\n\nbody\0")},
                      MalformedCase{"header_without_colon", WIRE("MESSAGE\nbadheader\n\nbody\0")},
                      MalformedCase{"nul_inside_header", WIRE("MESSAGE\nvelmor.ty\0pe:x\n\nbody\0")},
                      MalformedCase{"keep_alive_bytes", WIRE("a\0\n")},
                      MalformedCase{"content_length_not_a_number", WIRE("MESSAGE\ncontent-length:4x\n\nbody\0")},
                      MalformedCase{"content_length_negative", WIRE("MESSAGE\ncontent-length:-1\n\nbody\0")},
                      MalformedCase{"content_length_too_short", WIRE("MESSAGE\ncontent-length:2\n\nbody\0")},
                      MalformedCase{"content_length_beyond_limit",
                                    WIRE("MESSAGE\ncontent-length:999999999999\n\nbody\0")},
                      MalformedCase{"body_beyond_limit",
                                    QByteArray("MESSAGE\n\n") + QByteArray(200, 'x') + '\0'},
                      MalformedCase{"header_beyond_limit",
                                    QByteArray("MESSAGE\nh:") + QByteArray(200, 'x') + "\n\n" + '\0'},
                      MalformedCase{"command_beyond_limit", QByteArray(200, 'A') + '\0'}),
    [](const auto &info) { return std::string(info.param.name); });

// A frame without its NUL is held back, not emitted.
TEST(StompDecoder, FrameWithoutNulWaitsAndResetStartsClean)
{
    StompDecoder decoder;
    decoder.feed("MESSAGE\nvelmor.type:x\n\nbody without end");
    EXPECT_FALSE(decoder.next().has_value());
    // After reset the partial frame is gone, the next frame decodes cleanly, and reset itself does
    // not count as a discard.
    decoder.reset();  // the connection went away mid-frame
    const StompFrame good{"CONNECTED", {{"session", "ID:x:1"}}, {}};
    decoder.feed(good.encode());
    EXPECT_EQ(decoder.next(), std::optional<StompFrame>(good));
    EXPECT_EQ(decoder.discardedFrames(), 0);
}

TEST(StompDecoder, UnendedFrameCannotGrowTheBufferPastTheLimit)
{
    // 100 chunks of 1000 bytes each push far past the 1024-byte limit without ever ending the
    // frame.
    StompDecoder decoder(1024);
    decoder.feed("MESSAGE\n\n");
    for (int i = 0; i < 100; ++i) {
        decoder.feed(QByteArray(1000, 'x'));
        EXPECT_FALSE(decoder.next().has_value());
    }
    // The overflowing frame is counted once, however many chunks keep arriving after it.
    EXPECT_EQ(decoder.discardedFrames(), 1);
    const StompFrame good{"RECEIPT", {{"receipt-id", "1"}}, {}};
    // The NUL after "tail" ends the discarded frame, so only the good frame behind it comes out.
    decoder.feed(QByteArray("tail") + '\0' + good.encode());
    EXPECT_EQ(decoder.next(), std::optional<StompFrame>(good));
}

TEST(StompFrame, EncodesSendSubscribeAndConnect)
{
    // destination comes first, then the extra headers in the order given.
    EXPECT_EQ(StompFrame::send("/topic/VELMOR.USER_42", "7",
                               {{"velmor.type", "user_count"}, {"velmor.user_count_type", "3"}})
                  .encode(),
              WIRE("SEND\ndestination:/topic/VELMOR.USER_42\nvelmor.type:user_count\n"
                   "velmor.user_count_type:3\n\n7\0"));
    // subscribe defaults ack to "auto", and the receipt header appears only when one is given.
    EXPECT_EQ(StompFrame::subscribe("/topic/VELMOR.PUBLIC").encode(),
              WIRE("SUBSCRIBE\ndestination:/topic/VELMOR.PUBLIC\nack:auto\n\n\0"));
    EXPECT_EQ(StompFrame::subscribe("/topic/A", "client", "r1").encode(),
              WIRE("SUBSCRIBE\ndestination:/topic/A\nack:client\nreceipt:r1\n\n\0"));
    // The colon in the passcode is written as it is. An empty login and passcode leave out both
    // headers.
    EXPECT_EQ(StompFrame::connect("user", "pa:ss").encode(), WIRE("CONNECT\nlogin:user\npasscode:pa:ss\n\n\0"));
    EXPECT_EQ(StompFrame::connect({}, {}).encode(), WIRE("CONNECT\n\n\0"));
}

TEST(StompFrame, BodyWithNulGetsContentLengthAndRoundTrips)
{
    // Because the body contains NULs, encoding adds a content-length header of 4, so the decoder
    // reads the body by length.
    const StompFrame frame = StompFrame::send("/queue/a", WIRE("x\0y\0"));
    StompDecoder decoder;
    decoder.feed(frame.encode());
    const std::optional<StompFrame> decoded = decoder.next();
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->body, WIRE("x\0y\0"));
    EXPECT_EQ(decoded->header("content-length"), "4");
}

TEST(StompFrame, LineBreaksInHeadersCannotInjectHeadersOrFrames)
{
    // Line breaks are removed from names and values, so no extra header or frame can be created.
    // "/topic/A\npasscode:x" becomes "/topic/Apasscode:x", and the name "bad\r\nname:" becomes
    // "badname".
    StompFrame frame = StompFrame::send("/topic/A\npasscode:x", "body");
    frame.addHeader("velmor.type", "chat_room\n\nSEND\ndestination:/topic/B\n\n\0");
    frame.addHeader("bad\r\nname:", "v");
    // The caller's content-length is dropped, so the whole body "body" survives.
    frame.addHeader("content-length", "1");  // a caller's length would cut the body short
    StompDecoder decoder;
    decoder.feed(frame.encode());
    const QList<StompFrame> frames = drain(decoder);
    // Only one frame may come out, whatever the header values contained.
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].header("destination"), "/topic/Apasscode:x");
    EXPECT_FALSE(frames[0].hasHeader("passcode"));
    EXPECT_EQ(frames[0].header("badname"), "v");
    EXPECT_FALSE(frames[0].hasHeader("content-length"));
    EXPECT_EQ(frames[0].body, "body");
}

} // namespace
