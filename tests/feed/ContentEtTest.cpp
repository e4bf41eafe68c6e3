// Line layout of message texts, offscreen, with the installed CJK fonts. Every expected
// position is computed from QFontMetrics of the font the view uses.

#include "uBlogCanvas.h"
#include "uContentEt.h"
#include "FeedTestFonts.h"
#include "RecursiveBlagCut.h"
#include "TestEnv.h"
#include "uFeedResources.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString token(const QString &text, int type, const QString &id)
{
    return u"<blag><text>%1</text><type>%2</type><parms><id>%3</id></parms></blag>"_s.arg(text).arg(type).arg(id);
}

QString markup(const QStringList &tokens) { return u"<blags>"_s + tokens.join(QString()) + u"</blags>"_s; }

class ContentEtTest : public ::testing::Test
{
protected:
    // The panel owns the canvas and the view is drawn onto that canvas. Every layout expectation
    // below depends on these values: lines start at x 57 and y 30, are at most 185 pixels wide,
    // and have 10 pixels of spacing; emoticons are 20 by 20. Links use the same song font as plain
    // text, only in another colour, so metrics() also measures link captions.
    void SetUp() override
    {
        panel.resize(400, 400);
        canvas = new TBlogCanvas(&panel);
        canvas->resize(400, 400);
        view = std::make_unique<TContentEt>(&panel, canvas);
        view->Left = 57;
        view->Top = 30;
        view->MaxWidth = 185;
        view->LineSpace = 10;
        view->FaceWidth = 20;
        view->FaceHeight = 20;
        view->TextFont = {velmor::test::songFont(), QColor(67, 67, 67)};
        view->AtFont = view->ChannelFont = view->UrlFont = {velmor::test::songFont(), QColor(77, 200, 238)};
    }

    QFontMetrics metrics() const { return QFontMetrics(view->TextFont.Font); }

    // Collects every placed item whose bottom edge is at y. Items that share a line share a bottom
    // edge, as EmoticonAndTextShareTheBottomLine asserts, so this returns one whole line.
    QList<TExecBlag> line(int y) const
    {
        QList<TExecBlag> items;
        for (const TExecBlag &item : view->Placed()) {
            if (item.Y + item.Height == y)
                items.append(item);
        }
        return items;
    }

    QWidget panel;
    TBlogCanvas *canvas = nullptr;
    std::unique_ptr<TContentEt> view;
};

// The markup declares the at-token once, but its text occurs twice in the message, so both
// occurrences become link labels. Clicking the second one reports kind 4 with the token id. A type
// 1 token therefore clicks as kind 4, and a single release gives exactly one entry.
TEST_F(ContentEtTest, TokenTextOccurringTwiceGivesTwoLinksWithTheSameId)
{
    const QString at = u"@小明"_s;
    QStringList clicks;
    view->OnLinkClick = [&](int kind, const QString &value) { clicks << u"%1:%2"_s.arg(kind).arg(value); };
    view->SetContent(at + u" 你好 "_s + at, markup({token(at, 1, u"u42"_s)}));

    const auto links = view->Links();
    ASSERT_EQ(links.size(), 2);
    for (TEtLinkLabel *link : links) {
        EXPECT_EQ(link->Caption(), at);
        EXPECT_EQ(link->Hint(), at);
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    // The release lands inside the label: the left button is released and no buttons are still
    // held.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(links.at(1), &release);
    EXPECT_EQ(clicks, QStringList{u"4:u42"_s});
}

// A type 2 channel token clicks as kind 15 with its id. A type 3 url token clicks as kind 16 with
// its own text, so its id "ignored" never shows up. The two texts touch with no space between
// them, and each still becomes its own link.
TEST_F(ContentEtTest, LinkKindsReportUserChannelAndUrlNotices)
{
    const QString channel = u"#音乐台#"_s;
    const QString url = u"http://example.test/a"_s;
    QStringList clicks;
    view->OnLinkClick = [&](int kind, const QString &value) { clicks << u"%1:%2"_s.arg(kind).arg(value); };
    view->SetContent(channel + url, markup({token(channel, 2, u"c7"_s), token(url, 3, u"ignored"_s)}));

    for (TEtLinkLabel *link : view->Links()) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &release);
    }
    EXPECT_EQ(clicks, (QStringList{u"15:c7"_s, u"16:"_s + url}));
}

// The lead text leaves too little room for the long name, so the one link is cut into two labels.
// The second label starts at Left on the next line, and both labels carry the same Tag, which
// numbers the link group.
TEST_F(ContentEtTest, WrappedLinkIsTwoLabelsOfOneGroupAndHoverUnderlinesBoth)
{
    const QString lead = u"前面的文字"_s;
    const QString at = u"@一个名字很长很长很长很长很长的用户"_s;
    view->SetContent(lead + at, markup({token(at, 1, u"9"_s)}));

    const auto links = view->Links();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links.at(0)->Tag(), 2) << "the first link group is 2";
    EXPECT_EQ(links.at(0)->Tag(), links.at(1)->Tag());
    EXPECT_EQ(links.at(0)->Caption() + links.at(1)->Caption(), at);
    EXPECT_EQ(links.at(1)->x(), view->Left);
    // The first part is the longest that fits after the lead text.
    const int room = view->MaxWidth - metrics().horizontalAdvance(lead);
    // The cut is greedy per character. The first caption fits in the room left after the lead, and
    // taking one more character of the name would exceed that room.
    const QString first = links.at(0)->Caption();
    EXPECT_LE(metrics().horizontalAdvance(first), room);
    EXPECT_GT(metrics().horizontalAdvance(at.left(first.size() + 1)), room);

    // Hover state belongs to the group, not to one label. Entering the second label underlines
    // both, and leaving the first clears both.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(links.at(1), &enter);
    EXPECT_TRUE(links.at(0)->Underlined());
    EXPECT_TRUE(links.at(1)->Underlined());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(links.at(0), &leave);
    EXPECT_FALSE(links.at(0)->Underlined());
    EXPECT_FALSE(links.at(1)->Underlined());
}

// The loop adds 字 until one more would pass MaxWidth, so the leftover room is smaller than one
// character. The assertion then checks that it is also smaller than FaceWidth, so the emoticon
// cannot be placed on the first line.
TEST_F(ContentEtTest, EmoticonThatWouldCrossMaxWidthMovesWhole)
{
    // Text that leaves less room on the line than one emoticon needs.
    QString text;
    while (metrics().horizontalAdvance(text + u"字"_s) <= view->MaxWidth)
        text += u"字"_s;
    ASSERT_GT(metrics().horizontalAdvance(text) + view->FaceWidth, view->MaxWidth);
    view->SetContent(text + u"[开心]"_s, markup({token(u"[开心]"_s, 4, u"1"_s)}));

    const auto faces = view->Faces();
    ASSERT_EQ(faces.size(), 1);
    // The emoticon is not split or squeezed; it starts the second line at Left, with its full 20
    // by 20 size.
    EXPECT_EQ(faces.at(0)->x(), view->Left);
    EXPECT_EQ(faces.at(0)->size(), QSize(20, 20));
    EXPECT_EQ(faces.at(0)->ResName(), u"face_1_1"_s);
    EXPECT_TRUE(faces.at(0)->HasPicture()) << "the animated emoticon runs";
    // The height is one text line (font height plus LineSpace) plus one emoticon line (20 plus
    // LineSpace). With a font 16 pixels high, that is 26 plus 30, giving 56. The face's y is then
    // 30 + 26 + 10 + 1 = 67.
    const int firstLine = metrics().height() + view->LineSpace;
    EXPECT_EQ(view->TextHeight, firstLine + 20 + view->LineSpace);
    EXPECT_EQ(faces.at(0)->y(), view->Top + firstLine + view->LineSpace + 1);
}

// MaxWidth is set to exactly the width of the text, so the text ends flush with the line. The link
// that follows must not be cut into an empty first part; it moves whole to the next line, and the
// block is two text lines high.
TEST_F(ContentEtTest, PieceEndingExactlyAtMaxWidthEndsTheLine)
{
    const QString text = u"恰好一行"_s;
    view->MaxWidth = metrics().horizontalAdvance(text);
    const QString at = u"@小"_s;
    view->SetContent(text + at, markup({token(at, 1, u"1"_s)}));

    ASSERT_EQ(view->Placed().size(), 2);
    EXPECT_EQ(view->Placed().at(0).Text, text);
    EXPECT_EQ(view->Placed().at(1).X, view->Left);
    EXPECT_EQ(view->Placed().at(1).Text, at) << "the link was not split: it went whole to the new line";
    EXPECT_EQ(view->TextHeight, 2 * (metrics().height() + view->LineSpace));
}

// The font is shorter than the 20-pixel emoticon, so the emoticon sets the line height. With Top
// 30, every item's bottom is at 30 + 20 + 10 = 60. The second text starts 20 pixels after the
// face.
TEST_F(ContentEtTest, EmoticonAndTextShareTheBottomLine)
{
    view->SetContent(u"你好[开心]再见"_s, markup({token(u"[开心]"_s, 4, u"2"_s)}));

    ASSERT_LT(metrics().height(), 20);
    ASSERT_EQ(view->Placed().size(), 3);
    EXPECT_EQ(view->TextHeight, 20 + view->LineSpace);
    const int bottom = view->Top + 20 + view->LineSpace;
    for (const TExecBlag &item : view->Placed())
        EXPECT_EQ(item.Y + item.Height, bottom) << item.Text.toStdString();
    EXPECT_EQ(view->Placed().at(1).X, view->Left + metrics().horizontalAdvance(u"你好"_s));
    EXPECT_EQ(view->Placed().at(2).X, view->Left + metrics().horizontalAdvance(u"你好"_s) + 20);
    // Plain text is painted on the canvas, not held in controls.
    const QImage &image = canvas->Canvas(bottom);
    const TExecBlag &plain = view->Placed().at(0);
    bool painted = false;
    for (int y = plain.Y; y < plain.Y + plain.Height && !painted; ++y)
        for (int x = plain.X; x < plain.X + plain.Width && !painted; ++x)
            painted = image.pixelColor(x, y) != canvas->FillColor();
    EXPECT_TRUE(painted);
    EXPECT_TRUE(view->Links().isEmpty());
}

// Each parameter is an emoticon id that yields no face picture.
class BadEmoticonIdTest : public ContentEtTest, public ::testing::WithParamInterface<std::string>
{
};

// When the id does not give a face, no face widget is made. The token text is placed as a plain
// text piece after 看.
TEST_P(BadEmoticonIdTest, ShowsTheTokenTextPlain)
{
    view->SetContent(u"看[怪]"_s, markup({token(u"[怪]"_s, 4, QString::fromStdString(GetParam()))}));
    EXPECT_TRUE(view->Faces().isEmpty());
    ASSERT_EQ(view->Placed().size(), 2);
    EXPECT_EQ(view->Placed().at(1).Kind, bkText);
    EXPECT_EQ(view->Placed().at(1).Text, u"[怪]"_s);
}

INSTANTIATE_TEST_SUITE_P(Ids, BadEmoticonIdTest, ::testing::Values(std::string("61"), std::string("abc"), std::string(), std::string("99")));

// Element names match whatever their case. Each child of the root is one token. Type 1 reads as an
// at-link, and an entry with no type reads as plain text.
TEST(BlagMarkupTest, NamesAreMatchedWithoutCaseAndMissingTypeIsPlain)
{
    const auto tokens = ReadBlagMarkup(
        u"<R><x><TEXT>@a</TEXT><Type>1</Type><PARMS><ID>5</ID></PARMS></x><y><text>b</text></y></R>"_s);
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens.at(0).Text, u"@a"_s);
    EXPECT_EQ(tokens.at(0).Kind, bkAt);
    EXPECT_EQ(tokens.at(0).ID, u"5"_s);
    EXPECT_EQ(tokens.at(1).Kind, bkText);
}

// A root that is never closed gives nothing, even though one entry inside it was complete. Text
// that is not XML, and an empty string, also give nothing.
TEST(BlagMarkupTest, BrokenOrEmptyMarkupGivesNoTokens)
{
    EXPECT_TRUE(ReadBlagMarkup(u"<a><b><text>x</text></b>"_s).isEmpty());
    EXPECT_TRUE(ReadBlagMarkup(u"not xml"_s).isEmpty());
    EXPECT_TRUE(ReadBlagMarkup(QString()).isEmpty());
}

// The token with empty text is skipped. Both occurrences of "@b" are cut out, and the later one
// still carries id 7.
TEST(BlagMarkupTest, CutFindsEveryOccurrenceAndSkipsEmptyTokenTexts)
{
    const QList<TBlag> tokens{{u"1"_s, QString(), bkAt}, {u"7"_s, u"@b"_s, bkAt}, {u"3"_s, u"[哈]"_s, bkFace}};
    const auto pieces = CutByBlags(u"x@b[哈]y@b"_s, tokens);
    QStringList texts;
    for (const TExecBlag &piece : pieces)
        texts << piece.Text;
    EXPECT_EQ(texts, (QStringList{u"x"_s, u"@b"_s, u"[哈]"_s, u"y"_s, u"@b"_s}));
    EXPECT_EQ(pieces.at(4).ID, u"7"_s);
    EXPECT_EQ(pieces.at(2).Kind, bkFace);
}

TEST_F(ContentEtTest, LongChineseTextWrapsWithinMaxWidthOnWholeCharacters)
{
    const QString text = u"这是一段很长的中文消息，用来检查自动换行在最大宽度处切开，并且没有任何字符被切成两半。"_s;
    view->SetContent(text, QString());
    QString joined;
    int lines = 0;
    for (const TExecBlag &item : view->Placed()) {
        EXPECT_LE(item.Width, view->MaxWidth);
        EXPECT_EQ(item.Width, metrics().horizontalAdvance(item.Text));
        joined += item.Text;
        ++lines;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GT(lines, 1);
    EXPECT_EQ(view->TextHeight, lines * (metrics().height() + view->LineSpace));
}

// The cut as a table: every expected result is the recursive rule (first token in markup
// order, at its first occurrence, the parts before and after cut again).
struct CutCase
{
    // Printed by operator<< and used as the test case's name.
    const char *name;
    QString text;
    QList<TBlag> tokens;
    // The expected piece texts, in order; kinds and ids are not compared.
    QStringList pieces;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
std::ostream &operator<<(std::ostream &os, const CutCase &c) { return os << c.name; }

// Reduces the cut to its texts, so table cases and random rounds can compare plain string lists.
QStringList cutTexts(const QString &text, const QList<TBlag> &tokens)
{
    QStringList texts;
    for (const TExecBlag &piece : CutByBlags(text, tokens))
        texts << piece.Text;
    return texts;
}

class CutTable : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(CutTable, CutsAsTheRecursiveRuleDoes)
{
    EXPECT_EQ(cutTexts(GetParam().text, GetParam().tokens), GetParam().pieces);
}

const TBlag kFace{u"1"_s, u"[开心]"_s, bkFace};

// A worked case, ShorterTokenFirstSplitsTheLongerOne: "@小" is first in markup order and is found
// at 0. The rest, "明@小", is cut again and gives "明" and "@小", so "@小明" never matches. The name
// lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Markup, CutTable,
    ::testing::Values(
        CutCase{"Normal", u"你好[开心]再见"_s, {kFace}, {u"你好"_s, u"[开心]"_s, u"再见"_s}},
        CutCase{"NoTokens", u"只有文字"_s, {}, {u"只有文字"_s}},
        CutCase{"EmptyText", QString(), {kFace}, {}},
        CutCase{"AdjacentTokens", u"[开心][开心]x[开心]"_s, {kFace}, {u"[开心]"_s, u"[开心]"_s, u"x"_s, u"[开心]"_s}},
        CutCase{"EmptyTokenTextsNeverMatch", u"a@b"_s, {{u"1"_s, QString(), bkAt}, {u"2"_s, u"@b"_s, bkAt}}, {u"a"_s, u"@b"_s}},
        CutCase{"EarlierTokenWinsAnOverlap", u"abc"_s, {{u"1"_s, u"bc"_s, bkAt}, {u"2"_s, u"ab"_s, bkAt}}, {u"a"_s, u"bc"_s}},
        CutCase{"OverlapTheOtherWay", u"abc"_s, {{u"2"_s, u"ab"_s, bkAt}, {u"1"_s, u"bc"_s, bkAt}}, {u"ab"_s, u"c"_s}},
        CutCase{"ShorterTokenFirstSplitsTheLongerOne", u"@小明@小"_s, {{u"1"_s, u"@小"_s, bkAt}, {u"2"_s, u"@小明"_s, bkAt}},
                {u"@小"_s, u"明"_s, u"@小"_s}},
        CutCase{"LongerTokenFirstKeepsItWhole", u"@小明@小"_s, {{u"2"_s, u"@小明"_s, bkAt}, {u"1"_s, u"@小"_s, bkAt}},
                {u"@小明"_s, u"@小"_s}},
        CutCase{"LaterTokenInsideTheStretchBefore", u"x[哈]y@b[哈]"_s, {{u"7"_s, u"@b"_s, bkAt}, {u"3"_s, u"[哈]"_s, bkFace}},
                {u"x"_s, u"[哈]"_s, u"y"_s, u"@b"_s, u"[哈]"_s}},
        CutCase{"TokenTextThatIsMarkupLike", u"<b>&amp;</b>"_s, {{u"1"_s, u"&amp;"_s, bkUrl}}, {u"<b>"_s, u"&amp;"_s, u"</b>"_s}}),
    [](const ::testing::TestParamInfo<CutCase> &info) { return std::string(info.param.name); });

// The fixed seed replays the same 3000 rounds on every run. Using only four characters, two of
// them brackets, makes overlapping and repeated token texts common. Tokens are up to 3 characters
// long and may be empty.
TEST(BlagCutTest, MatchesTheRecursiveRuleOnRandomTexts)
{
    QRandomGenerator random(1213);
    const QString alphabet = u"ab[]"_s;
    auto randomText = [&](int maxLength) {
        QString text;
        for (int n = random.bounded(maxLength + 1); n > 0; --n)
            text += alphabet.at(random.bounded(alphabet.size()));
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        QList<TBlag> tokens;
        for (int n = random.bounded(5); n > 0; --n)
            tokens.append({QString::number(n), randomText(3), bkAt});
        const QString text = randomText(24);
        ASSERT_EQ(cutTexts(text, tokens), velmor::test::recursiveCut(text, tokens)) << text.toStdString();
    }
}

// The result stops at kMaxBlagPieces pieces. The first and last pieces are both whole emoticons,
// so the bound falls between pieces and leaves no cut-off text behind.
TEST(BlagCutTest, FiftyThousandOccurrencesStopAtThePieceBound)
{
    const QString code = u"[NO]"_s;
    const auto pieces = CutByBlags(code.repeated(50'000), {{u"34"_s, code, bkFace}});
    ASSERT_EQ(pieces.size(), kMaxBlagPieces);
    EXPECT_EQ(pieces.first().Text, code);
    EXPECT_EQ(pieces.last().Kind, bkFace);
}

// The 50,000 identical entries collapse into one token, and "@x" is kept after them. With distinct
// texts, the count is capped at kMaxBlags.
TEST(BlagMarkupTest, RepeatedTokensAreReadOnceAndTheCountIsBounded)
{
    QStringList entries(50'000, token(u"[NO]"_s, 4, u"34"_s));
    entries << token(u"@x"_s, 1, u"9"_s);
    const auto repeated = ReadBlagMarkup(markup(entries));
    ASSERT_EQ(repeated.size(), 2) << "a repeated text could never win the cut";
    EXPECT_EQ(repeated.at(1).Text, u"@x"_s);

    QStringList distinct;
    for (int i = 0; i < kMaxBlags + 50; ++i)
        distinct << token(u"@u%1"_s.arg(i), 1, QString::number(i));
    EXPECT_EQ(ReadBlagMarkup(markup(distinct)).size(), kMaxBlags);
}

// CDATA text is read literally, and a type of " 1 " is read as an at-link. The text nested in
// <extra> is ignored. The second entry's text joins the decoded entity text with its child
// element's text, and type "x" falls back to plain text. The empty <t/> still gives a token, with
// empty text.
TEST(BlagMarkupTest, OddButWellFormedMarkupIsReadAsText)
{
    const auto tokens = ReadBlagMarkup(
        u"<?xml version=\"1.0\"?><r><t><text><![CDATA[<@a>]]></text><type> 1 </type><parms><id>5</id><id>6</id></parms>"
        u"<extra><text>no</text></extra></t><t><text>&lt;b&gt;<i>c</i></text><type>x</type></t><t/></r>"_s);
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens.at(0).Text, u"<@a>"_s);
    EXPECT_EQ(tokens.at(0).Kind, bkAt);
    EXPECT_EQ(tokens.at(0).ID, u"6"_s) << "the last id wins";
    EXPECT_EQ(tokens.at(1).Text, u"<b>c"_s);
    EXPECT_EQ(tokens.at(1).Kind, bkText);
    EXPECT_TRUE(tokens.at(2).Text.isEmpty());
}

// Text that cannot fit: the block stops below the height bound and ends in the cut mark.
struct BoundCase
{
    // Printed by operator<< and used as the test case's name.
    const char *name;
    QString text;
    QString markup;
};

std::ostream &operator<<(std::ostream &os, const BoundCase &c) { return os << c.name; }

class ContentBoundTest : public ContentEtTest, public ::testing::WithParamInterface<BoundCase>
{
};

// The height may run past MaxTextHeight by up to two emoticon lines, 2 × (20 + 10) = 60 pixels. It
// must also pass half the bound, and no item may reach past Left + MaxWidth = 242.
TEST_P(ContentBoundTest, EndsCutBelowTheHeightBound)
{
    view->SetContent(GetParam().text, GetParam().markup);
    EXPECT_TRUE(view->Cut());
    ASSERT_FALSE(view->Placed().isEmpty());
    EXPECT_EQ(view->Placed().last().Text, TContentEt::kCutMark);
    // The last line may carry the mark below the bound: one line of an emoticon at most.
    EXPECT_LE(view->TextHeight, view->MaxTextHeight + 2 * (view->FaceHeight + view->LineSpace));
    EXPECT_GT(view->TextHeight, view->MaxTextHeight / 2) << "the bound cuts late, not early";
    EXPECT_LE(view->Faces().size(), kMaxBlagPieces);
    for (const TExecBlag &item : view->Placed())
        EXPECT_LE(item.X + item.Width, view->Left + view->MaxWidth) << item.Text.toStdString();
}

// Each case aims at a different limit: a very long run of CJK characters; 20,000 space-separated
// links; one 200,000-character word with no break point, which must still be cut within the width;
// and 200,000 zero-width spaces, which use up no line width, before real characters.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ContentBoundTest,
    ::testing::Values(BoundCase{"PlainText", u"长"_s.repeated(200'000), QString()},
                      BoundCase{"Links", u"@很长的名字 "_s.repeated(20'000), markup({token(u"@很长的名字"_s, 1, u"3"_s)})},
                      BoundCase{"WordWithoutBreaks", u"x"_s.repeated(200'000), QString()},
                      BoundCase{"ZeroWidthSpaces", u"\u200B"_s.repeated(200'000) + u"字"_s.repeated(2000), QString()}),
    [](const ::testing::TestParamInfo<BoundCase> &info) { return std::string(info.param.name); });

// The height bound is raised to 100,000 so that it does not end the layout first. The piece bound
// then stops the block at exactly kMaxBlagPieces faces, and the cut mark still ends it.
TEST_F(ContentEtTest, EmoticonFloodShowsThePieceBoundAndTheCutMark)
{
    view->MaxTextHeight = 100'000;
    view->SetContent(u"[NO]"_s.repeated(50'000), markup({token(u"[NO]"_s, 4, u"34"_s)}));
    EXPECT_TRUE(view->Cut());
    EXPECT_EQ(view->Faces().size(), kMaxBlagPieces);
    EXPECT_EQ(view->Placed().last().Text, TContentEt::kCutMark);
}

// Short content fits within every bound, so Cut() is false and no cut mark is appended.
TEST_F(ContentEtTest, TextThatFitsIsNotCut)
{
    view->SetContent(u"你好[开心]再见"_s, markup({token(u"[开心]"_s, 4, u"2"_s)}));
    EXPECT_FALSE(view->Cut());
    EXPECT_NE(view->Placed().last().Text, TContentEt::kCutMark);
}

} // namespace

namespace {

// An emoticon nobody sees costs a frame decode and a repaint request per frame: the shared
// animation pauses once no face showing it is seen and plays again when one is shown.
TEST(FaceAnimationTest, PausesWhileNoFaceIsSeenAndPlaysWhenOneIsShownAgain)
{
    // The face widget is a child of the window. Showing the window gives it a picture and starts
    // the named animation. Hiding the window waits up to 5 seconds for the pause. After the window
    // is shown again, playback is checked at once, with no wait.
    const QString name = u"face_7_1"_s;
    QWidget window;
    window.resize(100, 100);
    auto *face = new TEtFacePicture(&window, name);
    face->resize(20, 20);
    window.show();
    ASSERT_TRUE(face->HasPicture());
    ASSERT_TRUE(velmor::feed::AnimationRunning(name));
    window.hide();
    EXPECT_TRUE(velmor::test::waitUntil([&] { return !velmor::feed::AnimationRunning(name); }, 5000))
        << "still playing with its only face hidden";
    window.show();
    EXPECT_TRUE(velmor::feed::AnimationRunning(name));
}

} // namespace
