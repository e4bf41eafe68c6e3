// Answers built to exhaust the client, through the real transport against a loopback server:
// a body far beyond the answer limit (announced or not), a body trickled one byte a second,
// and a JSON array of ten million elements. Each call fails cleanly as "no answer" and the
// memory of the process stays bounded.

#include "HttpClient.h"
#include "PeakMemory.h"
#include "ServiceTestFixture.h"
#include "WeiboProtocol.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Far above what the limits allow a call to hold (16 MiB of answer), far below what the
// hostile answers would take if they were read whole.
constexpr qint64 kMaxGrowth = 96 * kMiB;

class HostileAnswerTest : public ServiceTest
{
protected:
    void TearDown() override
    {
        AppSettings::set(AppSettings::defaults());
        ServiceTest::TearDown();
    }

    void setLimits(qint64 maxAnswerBytes, qint64 deadlineMs)
    {
        AppSettings s = AppSettings::get();
        s.MaxAnswerBytes = maxAnswerBytes;
        s.CallDeadlineMs = deadlineMs;
        AppSettings::set(s);
    }

    // A body of `size` bytes made while it is sent.
    static CannedReply generated(qint64 size, bool announceLength)
    {
        CannedReply reply = CannedReply::json({});
        reply.repeat = QByteArray(64 * 1024, ' ');
        reply.repeatCount = size / reply.repeat.size();
        reply.announceLength = announceLength;
        return reply;
    }

    // {"status":0,"error":"","data":[0,0,...]} with `count` elements.
    static CannedReply hugeArray(qint64 count)
    {
        CannedReply reply = CannedReply::json(R"({"status":0,"error":"","data":[0)");
        reply.repeat = ",0";
        reply.repeatCount = count - 1;
        reply.tail = "]}";
        return reply;
    }

    static TLoadNewRequest loadRequest()
    {
        TLoadNewRequest q;
        q.Context1 = kLoadAction;
        q.ci_id = u"3"_s;
        q.ui_id = u"7"_s;
        return q;
    }
};

class OversizedBodyTest : public HostileAnswerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(OversizedBodyTest, HundredMebibytesAreAbandonedAtTheLimit)
{
    server.setReply(generated(100 * kMiB, /*announceLength=*/GetParam()));
    const PeakGrowth growth;
    ASSERT_TRUE(growth.valid());

    HttpClient client;
    ASSERT_EQ(client.maxAnswerBytes(), 16 * kMiB) << "the default of the settings";
    const HttpReply reply = client.get(server.baseUrl() + u"/big"_s);

    EXPECT_EQ(reply.outcome, HttpReply::Outcome::TooLarge) << reply.errorText.toStdString();
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_LT(growth.bytes(), kMaxGrowth);
    EXPECT_LT(server.bodyBytesSent(), 50 * kMiB) << "the rest must not be read";
}

INSTANTIATE_TEST_SUITE_P(Length, OversizedBodyTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Announced" : "Unannounced"; });

TEST_F(HostileAnswerTest, AnswerJustWithinTheLimitStillArrives)
{
    setLimits(1 * kMiB, 60000);
    CannedReply reply = generated(1 * kMiB, true);
    server.setReply(reply);
    const HttpReply ok = HttpClient().get(server.baseUrl() + u"/fits"_s);
    ASSERT_TRUE(ok.succeeded()) << ok.errorText.toStdString();
    EXPECT_EQ(ok.body.size(), 1 * kMiB);

    reply.tail = " ";
    server.setReply(reply);
    EXPECT_EQ(HttpClient().get(server.baseUrl() + u"/over"_s).outcome, HttpReply::Outcome::TooLarge);
}

TEST_F(HostileAnswerTest, TrickledBodyRunsIntoTheDeadline)
{
    constexpr qint64 kDeadlineMs = 2500;
    setLimits(16 * kMiB, kDeadlineMs);
    CannedReply reply = CannedReply::json(QByteArray(600, ' ') + "{}");
    reply.bytesPerSecond = 1;  // never silent long enough for the read timeout
    server.setReply(reply);

    QElapsedTimer clock;
    clock.start();
    QString text;
    TLoadNewResponse response;
    LoadNew(loadRequest(), response, text);
    const qint64 elapsed = clock.elapsed();
    CompleteResponse(loadRequest(), response, text);

    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(response.status, kStatusNoAnswer);
    EXPECT_EQ(response.BodyText, kNoAnswerText);
    EXPECT_GE(elapsed, kDeadlineMs);
    EXPECT_LT(elapsed, 60000) << "the whole body would take ten minutes";
}

TEST_F(HostileAnswerTest, TrickleReportsTheDeadlineNotTheReadTimeout)
{
    setLimits(16 * kMiB, 1500);
    CannedReply reply = CannedReply::json("{}");
    reply.repeat = " ";
    reply.repeatCount = 600;
    reply.bytesPerSecond = 1;
    server.setReply(reply);
    const HttpReply answer = HttpClient().get(server.baseUrl() + u"/slow"_s);
    EXPECT_EQ(answer.outcome, HttpReply::Outcome::TimedOut);
    EXPECT_EQ(answer.errorText, u"deadline"_s);
}

struct ArrayCase
{
    const char *name;
    qint64 maxAnswerBytes;  // the default limit, or one raised above the answer's 20 MB
};

void PrintTo(const ArrayCase &c, std::ostream *os)
{
    *os << c.name;
}

class HugeArrayTest : public HostileAnswerTest, public ::testing::WithParamInterface<ArrayCase>
{
};

TEST_P(HugeArrayTest, TenMillionElementsFailCleanlyWithinBoundedMemory)
{
    setLimits(GetParam().maxAnswerBytes, 60000);
    server.setReply(hugeArray(10 * 1000 * 1000));
    const PeakGrowth growth;
    ASSERT_TRUE(growth.valid());

    QString text;
    TLoadNewResponse response;
    LoadNew(loadRequest(), response, text);
    CompleteResponse(loadRequest(), response, text);

    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(response.status, kStatusNoAnswer);
    EXPECT_TRUE(response.data.empty());
    // Read whole, the answer's index alone would take 480 MB; the cap of values keeps it
    // to the answer, its text and 48 MB.
    EXPECT_LT(growth.bytes(), (GetParam().maxAnswerBytes > 16 * kMiB ? 3 : 1) * kMaxGrowth);
}

INSTANTIATE_TEST_SUITE_P(Limits, HugeArrayTest,
                         ::testing::Values(ArrayCase{"CappedBySize", 16 * kMiB}, ArrayCase{"CappedByValues", 64 * kMiB}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
