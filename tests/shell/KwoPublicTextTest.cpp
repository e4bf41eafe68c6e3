// Text routines measured with the same fonts the windows draw with.

#include "QtTestPrinters.h"
#include "VelmorFonts.h"
#include "uKwoPublicText.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// A mix of Chinese, Latin, a surrogate pair and a letter with a combining mark.
const QString kMixed = QStringLiteral("Velmor社交电台ab中文😀e\u0301测试xyz语博");

// Fonts are registered before the QFont is built so the designed family name resolves; 9 point
// SongTi is the font every width test measures with.
QFont songTi()
{
    RegisterVelmorFonts();
    return QFont(kFontSongTi, 9);
}

// Grapheme boundaries: a position inside the surrogate pair or between e and its combining accent
// is not a boundary, so a cut there fails the checks.
bool isCharacterBoundary(const QString &text, qsizetype pos)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(pos);
    return finder.isAtBoundary();
}

// Fixture for the width tests; the parameter is the width in pixels.
class WidthTest : public ::testing::TestWithParam<int>
{
protected:
    QFontMetrics fm{songTi()};
};

} // namespace

// Each designed name must resolve to the installed CJK family: SongTi to a UMing face, HeiTi to
// WenQuanYi Micro Hei.
TEST(VelmorFontsTest, DesignedNamesResolveToInstalledCjkFonts)
{
    RegisterVelmorFonts();
    EXPECT_TRUE(QFontInfo(QFont(kFontSongTi, 9)).family().contains(QStringLiteral("UMing")));
    EXPECT_EQ(QFontInfo(QFont(kFontHeiTi, 9)).family(), QStringLiteral("WenQuanYi Micro Hei"));
}

// The client names the installed faces directly: the faces the designed names resolve to,
// with no substitutes left for Qt to search.
TEST(VelmorFontsTest, TheClientsFontsNameTheInstalledFaces)
{
    RegisterVelmorFonts();
    // Each pair holds the face the client names and the designed name it must match.
    for (const auto &[face, designed] : {std::pair{SongTi(), kFontSongTi}, std::pair{HeiTi(), kFontHeiTi}}) {
        EXPECT_TRUE(QFontDatabase::families().contains(face)) << face.toStdString();
        // No substitutes may be set for the installed face, so Qt uses exactly that family.
        EXPECT_TRUE(QFont::substitutes(face).isEmpty()) << face.toStdString();
        EXPECT_EQ(QFontInfo(QFont(face, 9)).family(), QFontInfo(QFont(designed, 9)).family());
    }
    // The application font must be SongTi at 12 pixels.
    EXPECT_EQ(QApplication::font().family(), SongTi());
    EXPECT_EQ(QApplication::font().pixelSize(), 12);
}

TEST(NewGuidNameTest, Is32LowerHexDigitsAndFreshEachTime)
{
    const QString a = NewGuidName();
    // 32 lowercase hexadecimal digits, with no braces or dashes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a).hasMatch()) << a.toStdString();
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(NewGuidName());
    // 100 calls must give 100 different names.
    EXPECT_EQ(seen.size(), 100);
}

TEST_P(WidthTest, SplitByWidthCutsBeforeTheFirstCharacterThatDoesNotFit)
{
    const int width = GetParam();
    QStringList parts;
    // SplitByWidth appends the part that fits and then the rest, so the list holds exactly two
    // parts that join back to the text.
    SplitByWidth(kMixed, fm, width, parts);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0] + parts[1], kMixed);
    EXPECT_LE(fm.horizontalAdvance(parts[0]), width);
    EXPECT_TRUE(isCharacterBoundary(kMixed, parts[0].size()));
    // The first part is the longest that fits: one more character is too wide.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, kMixed);
    finder.setPosition(parts[0].size());
    // toNextBoundary gives the end of the next grapheme, so this is the first part plus one more
    // character, which must be wider than the width.
    EXPECT_GT(fm.horizontalAdvance(kMixed.left(finder.toNextBoundary())), width);
}

TEST_P(WidthTest, ElideTextNeverCutsACharacterAndMarksTheCut)
{
    const int width = GetParam();
    // The result ends in "..."; only the kept text before the dots is held to the width.
    const QString elided = ElideText(kMixed, fm, width);
    ASSERT_TRUE(elided.endsWith(QStringLiteral("...")));
    const QString kept = elided.chopped(3);
    EXPECT_TRUE(kMixed.startsWith(kept));
    EXPECT_TRUE(isCharacterBoundary(kMixed, kept.size()));
    EXPECT_LE(fm.horizontalAdvance(kept), width);
}

TEST_P(WidthTest, WrapTextKeepsEveryCharacterInLinesThatFit)
{
    const int width = GetParam();
    // Lines must join back to the text with nothing lost, none may be empty, each must fit, and
    // each must end on a character boundary.
    const QStringList lines = WrapTextToList(kMixed, fm, width);
    EXPECT_EQ(lines.join(QString()), kMixed);
    qsizetype pos = 0;
    for (const QString &line : lines) {
        EXPECT_FALSE(line.isEmpty());
        EXPECT_LE(fm.horizontalAdvance(line), width) << line.toStdString();
        pos += line.size();
        EXPECT_TRUE(isCharacterBoundary(kMixed, pos));
    }
    // Lines are as full as they can be: the next line's first character did not fit.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // The first grapheme of the following line, added to this line, must be too wide;
        // otherwise the line could have held it.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lines[i + 1]);
        const QString first = lines[i + 1].left(finder.toNextBoundary());
        EXPECT_GT(fm.horizontalAdvance(lines[i] + first), width);
    }
}

// From about two characters up to just under the whole text.
INSTANTIATE_TEST_SUITE_P(Widths, WidthTest, ::testing::Values(30, 40, 61, 97, 150));

TEST(SplitByWidthTest, TextThatFitsIsOneEntry)
{
    QFontMetrics fm(songTi());
    QStringList parts{QStringLiteral("kept")};
    // The width equals the text's own width, so the whole text fits; the list is appended to, so
    // "kept" stays first.
    SplitByWidth(kMixed, fm, fm.horizontalAdvance(kMixed), parts);
    EXPECT_EQ(parts, QStringList({QStringLiteral("kept"), kMixed}));
    // Text that fits is returned by ElideText as it is, with no dots.
    EXPECT_EQ(ElideText(kMixed, fm, fm.horizontalAdvance(kMixed)), kMixed);
}

TEST(SplitByWidthTest, NothingFitsGivesAnEmptyFirstPart)
{
    QFontMetrics fm(songTi());
    QStringList parts;
    // One pixel narrower than 中, so nothing fits: the first part is empty and the second holds the
    // whole text.
    SplitByWidth(QStringLiteral("中文"), fm, fm.horizontalAdvance(QStringLiteral("中")) - 1, parts);
    EXPECT_EQ(parts, QStringList({QString(), QStringLiteral("中文")}));
}

TEST(WrapTextTest, ShortTextComesBackWithoutLineFeed)
{
    QFontMetrics fm(songTi());
    // A text that fits comes back as it is, and an empty text stays empty.
    EXPECT_EQ(WrapText(QStringLiteral("语博abc"), fm, 500), QStringLiteral("语博abc"));
    EXPECT_EQ(WrapText(QString(), fm, 500), QString());
}

TEST(WrapTextTest, CarriageReturnLineFeedBecomesOneLineBreak)
{
    QFontMetrics fm(songTi());
    // Each \r\n becomes one \n, so two in a row give an empty line between a and b.
    EXPECT_EQ(WrapText(QStringLiteral("第一行\r\n第二行"), fm, 500), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(WrapTextToList(QStringLiteral("a\r\n\r\nb"), fm, 500),
              QStringList({QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST(WrapTextTest, WidthCountsFromTheLastLineBreak)
{
    QFontMetrics fm(songTi());
    const QString line = QStringLiteral("中文中文");
    // The width is exactly one line's width, so each line fits on its own only if measuring starts
    // again after the \n.
    const int width = fm.horizontalAdvance(line);
    // Each line fits alone; together they would not.
    EXPECT_EQ(WrapTextToList(line + u'\n' + line, fm, width), QStringList({line, line}));
}

TEST(WrapTextTest, CharacterWiderThanTheWidthStaysOnItsOwnLine)
{
    QFontMetrics fm(songTi());
    // At a width of 1 no character fits; each still takes a line of its own, so no line is empty.
    EXPECT_EQ(WrapTextToList(QStringLiteral("中文"), fm, 1),
              QStringList({QStringLiteral("中"), QStringLiteral("文")}));
}

// One SplitString case: text, separator and the pieces expected; PrintTo lets gtest show the text
// in failure messages.
struct SplitCase
{
    const char16_t *text;
    const char16_t *separator;
    QStringList expected;
    friend void PrintTo(const SplitCase &c, std::ostream *os) { *os << QString::fromUtf16(c.text).toStdString(); }
};

class SplitStringTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitStringTest, AppendsPiecesAndDropsAnEmptyLastOne)
{
    const SplitCase &c = GetParam();
    QStringList list{QStringLiteral("before")};
    // Pieces are appended after "before". From the cases: an empty piece in the middle or at the
    // start is kept, an empty last piece is dropped, empty text adds nothing, and an empty
    // separator leaves the text whole.
    SplitString(QString::fromUtf16(c.text), QString::fromUtf16(c.separator), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("before")} + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Separators, SplitStringTest,
    ::testing::Values(SplitCase{u"a,b,,c,", u",", {QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}},
                      SplitCase{u"a||b", u"||", {QStringLiteral("a"), QStringLiteral("b")}},
                      SplitCase{u",a", u",", {QString(), QStringLiteral("a")}},
                      SplitCase{u"", u",", {}},
                      SplitCase{u"abc", u"", {QStringLiteral("abc")}}));

// What a tooltip shows: Qt renders a tooltip as rich text when it looks like markup.
QString shownToolTip(const QString &tip)
{
    // Mirrors the tooltip's choice: text that Qt::mightBeRichText takes for markup is shown as
    // HTML, anything else as plain text. toPlainText gives what a reader would see.
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    return shown.toPlainText();
}

class PlainToolTipTest : public ::testing::TestWithParam<QString>
{
};

TEST_P(PlainToolTipTest, ShowsTheTextAsWritten)
{
    const QString text = GetParam();
    // Whatever PlainToolTip does to the text, the reader must see it exactly as written,
    // markup-like input included.
    EXPECT_EQ(shownToolTip(PlainToolTip(text)), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainToolTipTest,
                         ::testing::Values(QStringLiteral("小明的吉他"), QStringLiteral("<img src=\"file:///etc/hostname\">"),
                                           QStringLiteral("<b>粗体</b>的频道"), QStringLiteral("a < b && c > d"),
                                           QStringLiteral("<!DOCTYPE html><p>x</p>")));

TEST(PlainToolTipTest, LeavesPlainTextUnchanged)
{
    // Text with no markup needs no escaping and comes back unchanged.
    EXPECT_EQ(PlainToolTip(QStringLiteral("进入小明的吉他频道")), QStringLiteral("进入小明的吉他频道"));
}

TEST(GbkTest, CountsDoubleByteCharactersAsTwoBytes)
{
    // Each Chinese character counts two bytes and each ASCII letter one: 语博ab is 2+2+1+1 = 6.
    EXPECT_EQ(GbkByteLength(QStringLiteral("语博ab")), 6);
    EXPECT_EQ(GbkByteLength(QString()), 0);
    EXPECT_EQ(GbkEncode(QStringLiteral("中a")), QByteArray::fromHex("d6d061"));
    EXPECT_EQ(GbkDecode(QByteArray::fromHex("d6d061")), QStringLiteral("中a"));
    // Outside GBK: one substitute byte.
    EXPECT_EQ(GbkEncode(QStringLiteral("😀")), QByteArrayLiteral("?"));
}

TEST(GbkTest, AsciiIsOneByteEachWayAndAByteAboveItIsNot)
{
    // Ordinary ASCII and the control characters 0x01 and 0x7f map to the same single bytes both
    // ways.
    const QString ascii = QStringLiteral("Ab1 ~\x01\x7f");
    EXPECT_EQ(GbkEncode(ascii), ascii.toLatin1());
    EXPECT_EQ(GbkDecode(ascii.toLatin1()), ascii);
    // One byte past ASCII in front of an ASCII tail is still read as GBK, not as Latin-1.
    EXPECT_EQ(GbkDecode(QByteArray::fromHex("d6d0") + "abc"), QStringLiteral("中abc"));
    // A Latin-1 letter past ASCII is GBK's double byte, not its Latin-1 byte.
    EXPECT_EQ(GbkEncode(QStringLiteral("é")), QByteArray::fromHex("a8a6"));
}

TEST(GbkTest, LeftNeverCutsADoubleByteCharacter)
{
    // The limit is in GBK bytes: a is 1 byte and 中 is 2, so a limit of 2 keeps only a, since 中
    // would need 3 in total; 3 keeps a中; a limit past the end keeps everything.
    EXPECT_EQ(GbkLeft(QStringLiteral("a中文"), 2), QStringLiteral("a"));
    EXPECT_EQ(GbkLeft(QStringLiteral("a中文"), 3), QStringLiteral("a中"));
    EXPECT_EQ(GbkLeft(QStringLiteral("a中文"), 50), QStringLiteral("a中文"));
}
