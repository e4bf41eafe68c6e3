// The reply-note panel and the composers' attachment strip.

#include "FeedTestFonts.h"
#include "GetPieceVo.h"
#include "uBlogCanvas.h"
#include "uPicPanel.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"
#include "uSmallNoteReBackPanel.h"

#include "TestEnv.h"
#include "WidgetClick.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

using velmor::test::click;

// Builds a note record with the given content, a fixed reply, and a reply time 60000 greater than
// its creation time, so that only the content changes between panels.
TGetPieceData note(const QString &content)
{
    TGetPieceData data;
    data.pi_content = content;
    data.pi_reply = u"谢谢收听"_s;
    data.pi_createtime = u"1700000000000"_s;
    data.pi_replytime = u"1700000060000"_s;
    return data;
}

TEST(SmallNoteReBackPanelTest, ThreeLineNoteIsTwoLinesAndTwentyFourPixelsTaller)
{
    // The metrics of the view text font, so that the widths measured here match the wrapping the
    // panel does.
    const QFontMetrics metrics(velmor::test::songFont());
    QString longNote;
    // Grows the note four characters at a time until it is wider than two 220-pixel lines plus 10,
    // so that wrapping at 220 gives three lines; the ASSERT below checks that count rather than
    // trusting it.
    while (metrics.horizontalAdvance(longNote) <= 2 * 220 + 10)
        longNote += u"点一首歌"_s;
    TSmallNoteReBackPanel one;
    one.ShowReply(note(u"点歌"_s));
    TSmallNoteReBackPanel three;
    three.ShowReply(note(longNote));

    ASSERT_EQ(WrapTextToList(longNote, metrics, 220).size(), 3);
    // Each extra note line adds a line height and a 12-pixel gap: two more lines give 2 × (lh +
    // 12) = 2 × lh + 24.
    EXPECT_EQ(three.height() - one.height(), 2 * metrics.height() + 24);
    EXPECT_EQ(one.width(), TSmallNoteReBackPanel::kWidth);
    // Time line, note, reply time, reply: each line 12 below the previous line's bottom.
    const int lh = metrics.height();
    // Four text lines each add lh + 12, and the first line adds lh + 24; for a 12-pixel line
    // height this is 12 + 24 + 3 × 24 = 108.
    EXPECT_EQ(one.height(), lh + 24 + (lh + 12) * 3);
    // The background canvas must be exactly as tall as the panel, or the bottom row sampled below
    // would lie outside it.
    EXPECT_EQ(one.Background()->height(), one.height());
    const QImage &canvas = one.Background()->Canvas(0);
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(138, 234, 251));
    // Scans the panel's bottom row from x 12 to 224 and stops at the first red pixel; a single one
    // is enough to pass.
    bool red = false;
    for (int x = 12; x <= 224 && !red; ++x)
        red = canvas.pixelColor(x, one.height() - 1) == QColor(Qt::red);
    EXPECT_TRUE(red);
}

// Each test gets a temporary folder holding a real 80 x 60 red PNG, and a 300 x 40 strip whose
// deletion notice only counts.
class PicPanelBigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        picture = dir.filePath(u"a.png"_s);
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(picture));
        strip.resize(300, 40);
        // The notice stands in for the composer's handler, so that the tests can wait for the
        // deferred removal by watching deletions.
        strip.NoticeDelEvent = [this](QObject *) { ++deletions; };
    }

    QTemporaryDir dir;
    QString picture;
    TPicPanelBig strip;
    // How many times the strip reported an attachment removed; the removal tests wait for it to
    // reach 1 and then 2.
    int deletions = 0;
};

TEST_F(PicPanelBigTest, SecondPictureChangesNothingAndItemsLineUp)
{
    // A new strip with no attachments stays hidden.
    EXPECT_TRUE(strip.isHidden());
    strip.AddAttachment(akPicture, picture);
    // A second picture is ignored even with another path: the strip keeps one item per kind and
    // keeps the first.
    strip.AddAttachment(akPicture, dir.filePath(u"other.png"_s));
    EXPECT_EQ(strip.ItemCount(), 1);
    EXPECT_EQ(strip.FindAttachment(akPicture)->FilePath(), picture);
    EXPECT_EQ(strip.FindAttachment(akVoice), nullptr);
    strip.AddAttachment(akVoice, dir.filePath(u"v.mp3"_s));
    ASSERT_EQ(strip.ItemCount(), 2);
    TPicPanel *pic = strip.FindAttachment(akPicture);
    TPicPanel *voice = strip.FindAttachment(akVoice);
    // Items start at x 10 as 35-pixel squares 2 below the top, with a 10-pixel gap: the second
    // starts at 10 + 35 + 10 = 55.
    EXPECT_EQ(pic->geometry(), QRect(10, 2, 35, 35));
    EXPECT_EQ(voice->geometry(), QRect(10 + 35 + 10, 2, 35, 35));
    // The close button sits in the item's top-right corner: 12 pixels square, at x 35 − 12 − 2 =
    // 21 and y 2.
    EXPECT_EQ(voice->CloseButton()->geometry(), QRect(35 - 12 - 2, 2, 12, 12));
    EXPECT_TRUE(pic->Thumbnail()->hasPicture());
    EXPECT_TRUE(voice->Thumbnail()->hasPicture()) << "a voice shows the resource ff";
}

TEST_F(PicPanelBigTest, RemovingTheLastAttachmentHidesTheStripAndNotices)
{
    strip.AddAttachment(akPicture, picture);
    strip.AddAttachment(akVoice, dir.filePath(u"v.mp3"_s));
    // Shown so that isVisible can be checked after the first removal.
    strip.show();

    click(strip.FindAttachment(akPicture)->CloseButton());
    // The removal is deferred, so the count is unchanged right after the click returns.
    EXPECT_EQ(strip.ItemCount(), 2) << "the item goes only after its click was handled";
    ASSERT_TRUE(velmor::test::waitUntil([&] { return deletions == 1; }));
    ASSERT_EQ(strip.ItemCount(), 1);
    // The remaining voice moves into the first slot at x 10.
    EXPECT_EQ(strip.FindAttachment(akVoice)->x(), 10);
    EXPECT_TRUE(strip.isVisible());

    click(strip.FindAttachment(akVoice)->CloseButton());
    ASSERT_TRUE(velmor::test::waitUntil([&] { return deletions == 2; }));
    EXPECT_EQ(strip.ItemCount(), 0);
    EXPECT_TRUE(strip.isHidden());
}

TEST_F(PicPanelBigTest, MissingPictureLeavesABlankThumbnail)
{
    // A path that does not exist still adds an item, just with no picture in its thumbnail.
    strip.AddAttachment(akPicture, dir.filePath(u"gone.png"_s));
    ASSERT_EQ(strip.ItemCount(), 1);
    EXPECT_FALSE(strip.FindAttachment(akPicture)->Thumbnail()->hasPicture());
    strip.ClearAttachments();
    EXPECT_EQ(strip.ItemCount(), 0);
}

} // namespace
