// A chat-room page carrying a message of 50,000 emoticon codes, answered by a loopback
// server through the real transport: the list shows the message cut, in bounded memory
// and time, as it must at every login while such a message is on the first page.

#include "AppSettings.h"
#include "uBlogA.h"
#include "uContentEt.h"
#include "uFeedLoader.h"
#include "uKwoThreadObj.h"

#include "FeedTestFonts.h"
#include "LoopbackHttpServer.h"
#include "TestEnv.h"
#include "../service/ServiceAnswers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Generous: the whole page of panels takes a few megabytes; the old cutting took gigabytes.
constexpr qint64 kPeakAllowance = 300 * kMiB;

// A line of /proc/self/status in bytes ("VmHWM:  1234 kB"), or -1.
qint64 statusBytes(QByteArrayView name)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Starts a new peak: the kernel sets the high-water mark back to the current size.
void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One page as the service writes it, whose only message carries this text and markup
// and nothing to download.
QByteArray chatRoomPage(const QString &content, const QString &markup)
{
    QJsonObject answer = QJsonDocument::fromJson(test::loadNewAnswer(1)).object();
    QJsonArray items = answer[u"data"_s].toArray();
    QJsonObject item = items.at(0).toObject();
    QJsonObject message = item[u"message"_s].toObject();
    message[u"mi_content"_s] = content;
    message[u"mi_content_blag"_s] = markup;
    for (const QString &media : {u"mi_image_b"_s, u"mi_image_s"_s, u"mi_image_m"_s, u"mi_voice"_s})
        message[media] = QString();
    QJsonObject author = message[u"info"_s].toObject();
    author[u"ui_avatar"_s] = QString();
    author[u"ui_type"_s] = 0;
    message[u"info"_s] = author;
    item[u"message"_s] = message;
    items[0] = item;
    answer[u"data"_s] = items;
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

class HostileFeedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::songFont();
        AppSettings settings = AppSettings::defaults();
        settings.MessageReadHost = server.baseUrl();
        AppSettings::set(settings);
        window.resize(330, 400);
        box = new TKwoScrollBoxNew(&window);
        box->setGeometry(0, 30, 330, 300);
        loader = new TFeedLoader(box, nullptr, nullptr, nullptr, &window);
        loader->UserID = u"2"_s;
        QObject::connect(loader, &TFeedLoader::FeedAnswered, loader,
                         [this](const QString &, const QString &status) { answers << status; });
        window.show();
    }

    void TearDown() override
    {
        test::waitUntil([] { return RunningWorkerCount() == 0; }, 20'000);
        AppSettings::set(AppSettings::defaults());
    }

    test::LoopbackHttpServer server;
    QWidget window;
    TKwoScrollBoxNew *box = nullptr;
    TFeedLoader *loader = nullptr;
    QStringList answers;
};

TEST_F(HostileFeedTest, FiftyThousandEmoticonsAreShownCutInBoundedMemoryAndTime)
{
    const QString code = u"[NO]"_s;
    const QString markup = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><blags><blag><text>[NO]</text>"
                           u"<type>4</type><parms><id>34</id></parms></blag></blags>"_s;
    server.setReply(test::CannedReply::json(chatRoomPage(code.repeated(50'000), markup)));
    resetPeak();
    const qint64 before = statusBytes("VmRSS:");
    ASSERT_GT(before, 0);

    QElapsedTimer took;
    took.start();
    loader->LoadFeed(u"/load"_s, u"100"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !answers.isEmpty(); }, 60'000)) << "the page never showed";
    const qint64 peak = statusBytes("VmHWM:");

    EXPECT_EQ(answers, QStringList{u"0"_s});
    auto *panel = qobject_cast<TBlogA *>(box->items().value(0));
    ASSERT_NE(panel, nullptr);
    const TContentEt *content = panel->Content();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->Cut());
    EXPECT_EQ(content->Placed().last().Text, TContentEt::kCutMark);
    const auto faces = content->Faces();
    EXPECT_GT(faces.size(), 0);
    EXPECT_LT(faces.size(), kMaxBlagPieces + 1);
    EXPECT_EQ(faces.first()->ResName(), u"face_34_1"_s);
    EXPECT_LE(content->TextHeight, content->MaxTextHeight + 2 * 20);
    EXPECT_LT(panel->height(), content->MaxTextHeight + 400) << "the panel is as tall as the cut text";
    EXPECT_LT(peak - before, kPeakAllowance) << "peak " << peak / kMiB << " MiB, before " << before / kMiB << " MiB";
    std::cout << "page of one 200,000-byte message: " << took.elapsed() << " ms, peak +"
              << (peak - before) / kMiB << " MiB\n";
}

} // namespace
