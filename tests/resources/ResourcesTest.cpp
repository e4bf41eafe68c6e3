// The generated resources: every designed name resolves with its designed size and format,
// button families are complete, window backgrounds cut a rounded shape, the city table is
// the designed GBK text, the notice sound is a WAVE chime, and every resource name written
// in the client's sources exists.

#include "TestEnv.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicRes.h"
#include "uKwoPublicWindow.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Checks the bundled resources against fixed design tables and against scans of the client
// sources. Every test reads bytes through resource(), which wraps LoadResStream and records a
// non-fatal failure naming the resource. A missing entry therefore shows up by name while the test
// goes on with empty data. The parameterised suites walk kDesigned and kFamilies, one case per
// entry, each printed by its name or prefix. The remaining tests decode particular files byte by
// byte (icons, a WAVE header, the GBK city table), and the last compares every resource-like
// literal in the client sources with the resource directory.
QByteArray resource(const QString &name)
{
    QByteArray data;
    EXPECT_TRUE(LoadResStream(name, data)) << name.toStdString();
    return data;
}

struct Designed
{
    const char *name;
    // Expected size in pixels of the decoded graphic.
    int width, height;
    // The ikPng or ikGif value that DetectImageType must return for the bytes.
    int kind;
};

// Lets gtest name each case by its resource name.
std::ostream &operator<<(std::ostream &out, const Designed &d) { return out << d.name; }

// Sizes the design states, and the sizes the skin fixed where the design leaves them open
// (the windows place their controls by them).
const Designed kDesigned[] = {
    {"bfbg", 168, 26, ikPng},        {"loading", 20, 20, ikGif},      {"bt_bf_1", 24, 20, ikPng},
    {"bt_bfzt_1", 24, 20, ikPng},    {"tpk", 107, 107, ikPng},        {"tpkgl", 107, 107, ikPng},
    {"nochannel", 103, 103, ikPng},  {"txk_1", 36, 36, ikPng},        {"txk_2", 36, 36, ikPng},
    {"icon_jmb_zzbf", 21, 15, ikGif}, {"bar", 268, 33, ikPng},        {"9gg_dhk_1", 34, 10, ikPng},
    {"9gg_dhk_3", 6, 5, ikPng},      {"9gg_dhk_5", 6, 6, ikPng},      {"9gg_dhk_7", 34, 6, ikPng},
    {"bt_pl1", 17, 14, ikPng},       {"bt_zf1", 17, 14, ikPng},       {"bt_gd1", 17, 14, ikPng},
    {"ff", 49, 47, ikPng},           {"close_1", 12, 12, ikPng},      {"min_1", 12, 12, ikPng},
    {"bg_cw1", 40, 78, ikPng},       {"bg_cw2", 40, 78, ikPng},       {"bt_top1_1", 18, 17, ikPng},
    {"bt_top4_2", 18, 17, ikPng},    {"bt_top6_3", 18, 17, ikPng},    {"bt_top7_1", 18, 17, ikPng},
    {"bt_dow1_1", 19, 20, ikPng},    {"bt_dow6_3", 19, 20, ikPng},    {"bt_fs1", 60, 27, ikPng},
    {"bt_qd1", 60, 27, ikPng},       {"bt_sctp1", 60, 27, ikPng},     {"bt_xx1", 20, 19, ikPng},
    {"new_mark", 15, 15, ikPng},     {"jiao", 9, 5, ikPng},           {"frame_43", 43, 43, ikPng},
    {"frame_80", 80, 80, ikPng},     {"nohead", 36, 36, ikPng},       {"dh", 64, 22, ikGif},
    {"dh00", 64, 22, ikPng},         {"header", 268, 33, ikPng},      {"gxk_1", 14, 14, ikPng},
    {"gxk_2", 14, 14, ikPng},        {"dd_1", 14, 14, ikPng},         {"dd_2", 14, 14, ikPng},
    {"bg_home", 302, 205, ikPng},    {"bg_main", 270, 586, ikPng},    {"bg_mini", 270, 91, ikPng},
    {"bg_sendblog", 400, 185, ikPng}, {"bg_channelinfo", 281, 302, ikPng}, {"bg_channelopt", 400, 207, ikPng},
    {"bg_channelblog", 344, 585, ikPng}, {"bg_programs", 270, 525, ikPng}, {"bg_personal", 344, 586, ikPng},
    {"bg_settings", 344, 362, ikPng}, {"bg_privatemsg", 400, 371, ikPng}, {"bg_result", 293, 85, ikPng},
    {"bg_set_p1", 342, 255, ikPng},  {"bg_set_p4", 342, 255, ikPng},  {"login_progress", 200, 12, ikGif},
};

class DesignedResource : public ::testing::TestWithParam<Designed>
{
};

TEST_P(DesignedResource, HasItsDesignedSizeAndFormat)
{
    const Designed d = GetParam();
    const QByteArray data = resource(QString::fromLatin1(d.name));
    // The format is judged from the bytes, not the name, so a PNG stored under a name designed as
    // a GIF fails here.
    EXPECT_EQ(DetectImageType(data), d.kind);
    const TGraphic graphic = LoadGraphicFromData(data);
    ASSERT_FALSE(graphic.isNull());
    EXPECT_EQ(graphic.size(), QSize(d.width, d.height));
}

INSTANTIATE_TEST_SUITE_P(Skin, DesignedResource, ::testing::ValuesIn(kDesigned));

// Every state of a button exists, in one size.
struct Family
{
    const char *prefix;
    // One character per state, appended to the prefix: "123" gives min_1, min_2 and min_3, and
    // "0123" adds a state 0 in front.
    const char *states;
};

const Family kFamilies[] = {
    {"min_", "123"}, {"close_", "123"}, {"login_", "123"}, {"reg_", "123"}, {"cancel_", "123"},
    {"ok_", "123"}, {"bt_fh", "123"}, {"bt_dlzqx", "123"}, {"bt_fs", "123"}, {"bt_qd", "123"},
    {"bt_qx", "123"}, {"bt_yy_", "0123"}, {"bt_sctp", "123"}, {"bt_bq", "123"}, {"bt_pic", "0123"},
    {"bt_yy", "0123"}, {"bt_pd", "123"}, {"bt_td", "123"}, {"bt_pl", "123"}, {"bt_zf", "123"},
    {"bt_gd", "123"}, {"bt_xx", "123"}, {"bt_cj", "123"}, {"bt_wys", "123"}, {"bt_sx", "123"},
    {"bt_jiaa", "123"}, {"bt_jiana", "123"}, {"bt_jiab", "123"}, {"bt_jianb", "123"}, {"bt_td2_", "123"},
    {"bt_xx2_", "123"}, {"bt_bf_", "123"}, {"bt_bfzt_", "123"}, {"bt_gd2_", "123"}, {"bt_top1_", "123"},
    {"bt_top2_", "123"}, {"bt_top3_", "123"}, {"bt_top4_", "123"}, {"bt_top5_", "123"}, {"bt_top6_", "123"},
    {"bt_top7_", "123"}, {"bt_dow1_", "123"}, {"bt_dow2_", "123"}, {"bt_dow3_", "123"}, {"bt_dow4_", "123"},
    {"bt_dow5_", "123"}, {"bt_dow6_", "123"}, {"bq_yb", "12"}, {"bq_gz", "12"}, {"bq_fs", "12"},
    {"bq_sc", "12"}, {"bq_da", "12"}, {"bq_grsz", "12"}, {"bq_mmxg", "12"}, {"bq_xgtx", "12"},
    {"bq_xtsz", "12"}, {"bq_gf", "12"}, {"bq_wd", "12"}, {"bq_gr", "12"},
};

std::ostream &operator<<(std::ostream &out, const Family &f) { return out << f.prefix; }

class ButtonFamily : public ::testing::TestWithParam<Family>
{
};

TEST_P(ButtonFamily, EveryStateExistsInOneSize)
{
    const Family f = GetParam();
    QSize first;
    QImage normal;
    for (const char *s = f.states; *s; ++s) {
        const QString name = QString::fromLatin1(f.prefix) + QLatin1Char(*s);
        const TGraphic graphic = LoadGraphicFromData(resource(name));
        ASSERT_FALSE(graphic.isNull()) << name.toStdString();
        // The first state that loads fixes the size that every later state must match.
        if (first.isEmpty())
            first = graphic.size();
        EXPECT_EQ(graphic.size(), first) << name.toStdString();
        // State 1 is the normal picture, and each later state must differ from it in pixels, so a
        // copied file shows up. A state listed before 1, such as 0, is not compared, because
        // normal is still null at that point.
        if (*s == '1') {
            normal = graphic.image;
        } else if (!normal.isNull()) {
            EXPECT_NE(graphic.image, normal) << name.toStdString() << " looks like the normal state";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Skin, ButtonFamily, ::testing::ValuesIn(kFamilies));

TEST(Emoticons, EachHasAStillAndAnAnimatedPictureOfItsSize)
{
    for (int n = 1; n <= 60; ++n) {
        SCOPED_TRACE(n);
        const TGraphic still = LoadGraphicFromData(resource(QStringLiteral("face_%1_0").arg(n)));
        EXPECT_EQ(still.kind, ikPng);
        EXPECT_EQ(still.size(), QSize(30, 30));
        const TGraphic moving = LoadGraphicFromData(resource(QStringLiteral("face_%1_1").arg(n)));
        EXPECT_EQ(moving.kind, ikGif);
        EXPECT_TRUE(moving.animated);
        // Animated faces 1 to 29 are 20×20 and faces 30 to 60 are 22×22, while every still is
        // 30×30. For example, n=29 gives side 20 and n=30 gives 22.
        const int side = n < 30 ? 20 : 22;
        EXPECT_EQ(moving.size(), QSize(side, side));
    }
    // The series ends at 60: a 61st animated face must not resolve.
    QByteArray none;
    EXPECT_FALSE(LoadResStream(QStringLiteral("face_61_1"), none));
}

TEST(Emoticons, AreDistinctPictures)
{
    QSet<QByteArray> seen;
    for (int n = 1; n <= 60; ++n) {
        const QImage image = LoadGraphicFromData(resource(QStringLiteral("face_%1_0").arg(n))).image;
        // Raw decoded pixels are compared, so two faces with the same pixels collide even if their
        // files are encoded differently.
        const QByteArray bits(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
        EXPECT_FALSE(seen.contains(bits)) << "face " << n << " repeats another";
        seen.insert(bits);
    }
}

TEST(WindowBackgrounds, CornersAreCutAndTheBodyIsWhole)
{
    const char *const names[] = {"bg_home", "bg_main", "bg_mini", "bg_sendblog", "bg_channelinfo", "bg_channelopt",
                                 "bg_channelblog", "bg_programs", "bg_personal", "bg_settings", "bg_privatemsg"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const QImage image = LoadGraphicFromData(resource(QString::fromLatin1(name))).image;
        // RegionFromBitmap turns the picture into the window shape; transparent corners must fall
        // outside it.
        const QRegion shape = RegionFromBitmap(image);
        const int w = image.width(), h = image.height();
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_FALSE(shape.contains(corner));
        // Everything except an 8-pixel border must be inside the shape, and so must the middle of
        // the top edge, so only the corners are cut. For bg_main (270×586) the required body is
        // the rectangle at 8,8 of size 254×570.
        EXPECT_TRUE(shape.contains(QRect(8, 8, w - 16, h - 16)));
        EXPECT_TRUE(shape.contains(QPoint(w / 2, 0)));
    }
}

TEST(TrayIcons, AreIconFilesOfSixteenPixels)
{
    for (const char *name : {"16x16", "16x16_blank"}) {
        QByteArray data = resource(QString::fromLatin1(name));
        ASSERT_GE(data.size(), 6);
        // Bytes 2–3 of an ICO header hold the image type as a little-endian 16-bit value, 1 for
        // icons. The 6-byte minimum covers the reserved word, this type and the image count.
        EXPECT_EQ(qFromLittleEndian<quint16>(data.constData() + 2), 1) << name << " is not an icon file";
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // The ico plugin is named explicitly, so the format is not guessed from the content.
        EXPECT_EQ(QImageReader(&buffer, "ico").read().size(), QSize(16, 16));
    }
}

TEST(NoticeSound, IsAShortWaveChime)
{
    const QByteArray wav = resource(QStringLiteral("MSGHINT"));
    // 44 bytes is a canonical RIFF/WAVE header with no extra chunks, and the duration below
    // assumes the audio data follows it directly.
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wav.mid(8, 4), QByteArray("WAVE"));
    // The byte rate sits at offset 28 in that canonical layout. For example, 220544 bytes at
    // 176400 bytes/s gives (220544−44)/176400 = 1.25 s.
    const quint32 byteRate = qFromLittleEndian<quint32>(wav.constData() + 28);
    ASSERT_GT(byteRate, 0u);
    const double seconds = double(wav.size() - 44) / byteRate;
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 2.0);
}

struct Province
{
    QString name;
    QStringList cities;
};

// The table is GBK text made of records separated by '#', each a province name and a '|'-separated
// city list joined by '$'. A record without exactly one '$' is reported but still added, with
// missing parts empty. For example, "A$不限|B#C$不限|D" gives two provinces of two cities each.
QList<Province> decodeCityTable(const QByteArray &bytes)
{
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(bytes);
    EXPECT_FALSE(gbk.hasError());
    QList<Province> provinces;
    for (const QString &record : text.split(u'#')) {
        const QStringList parts = record.split(u'$');
        EXPECT_EQ(parts.size(), 2) << record.toStdString();
        provinces.push_back({parts.value(0), parts.value(1).split(u'|')});
    }
    return provinces;
}

TEST(CityTable, IsTheDesignedGbkText)
{
    const QByteArray bytes = resource(QStringLiteral("CITY_TB"));
    // The exact byte length catches any re-encoding or line-ending change before the content
    // checks run.
    EXPECT_EQ(bytes.size(), 2511);
    const QList<Province> provinces = decodeCityTable(bytes);
    ASSERT_EQ(provinces.size(), 35);
    qsizetype entries = 0;
    for (const Province &p : provinces) {
        entries += p.cities.size();
        // Every province's list must begin with the same first entry.
        EXPECT_EQ(p.cities.value(0), QStringLiteral(u"不限")) << p.name.toStdString();
    }
    EXPECT_EQ(entries, 425);
    EXPECT_EQ(provinces.first().name, QStringLiteral(u"北京市"));
    EXPECT_EQ(provinces.first().cities, QStringList({QStringLiteral(u"不限"), QStringLiteral(u"北京")}));
    EXPECT_EQ(provinces.last().name, QStringLiteral(u"海外"));
    EXPECT_EQ(provinces.last().cities.size(), 18);
    EXPECT_EQ(provinces.last().cities.last(), QStringLiteral(u"其他"));
    // Names kept exactly as the service stores them.
    EXPECT_EQ(provinces[4].name, QStringLiteral(u"河北市"));
    EXPECT_TRUE(provinces[21].cities.contains(QStringLiteral(u"绵羊")));
    // No separators, spaces, quotes or control characters inside names.
    static const QRegularExpression bad(QStringLiteral("[ \"\\x00-\\x1f\\r\\n]"));
    EXPECT_FALSE(QStringDecoder("GBK").decode(bytes).operator QString().contains(bad));
    // The GBK text is its own round trip: nothing was lost in the code page.
    EXPECT_EQ(QStringEncoder("GBK").encode(QStringDecoder("GBK").decode(bytes).operator QString()), bytes);
}

TEST(Lookup, IgnoresCase)
{
    QByteArray lower, upper;
    // Lookup ignores case: both spellings must give the same bytes, and ResourcePath also resolves
    // a mixed-case name.
    ASSERT_TRUE(LoadResStream(QStringLiteral("bt_top4_2"), lower));
    ASSERT_TRUE(LoadResStream(QStringLiteral("BT_TOP4_2"), upper));
    EXPECT_EQ(lower, upper);
    EXPECT_FALSE(ResourcePath(QStringLiteral("City_Tb")).isEmpty());
}

QString sourceDir()
{
    const QString fromEnvironment = test::sourceDir();
    // A source directory from the test environment wins; otherwise the path compiled in as
    // VELMOR_TEST_SOURCE_DIR is used.
    return fromEnvironment.isEmpty() ? QStringLiteral(VELMOR_TEST_SOURCE_DIR) : fromEnvironment;
}

// Literals in the client's sources that name resources (or prefixes of resource families).
QStringList referencedNames()
{
    // Matches u"..."_s literals and QStringLiteral("...") or QStringLiteral(u"...") literals that
    // have no quote or backslash inside. The first form fills capture 1 and the second fills
    // capture 2.
    static const QRegularExpression literal(
        QString::fromLatin1(R"re((?:u"([^"\\]*)"_s|QStringLiteral\(u?"([^"\\]*)"\)))re"));
    // A literal counts only if it starts with a known resource prefix or equals one of the single
    // names anchored with $. Case is ignored, as in the lookup.
    static const QRegularExpression resourceLike(QStringLiteral(
        "^(bt_|bq_|bg_|icon_|face_|txk_|tpk|gxk_|dd_|min_|close_|login_|reg_|cancel_|ok_|9gg_|16x16|"
        "nohead$|nochannel$|loading$|dh$|dh00$|ff$|bar$|bfbg$|msghint$|city_tb$|new_mark$|jiao$|header$|frame_)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    QDirIterator it(sourceDir() + QStringLiteral("/client"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QString value = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
            // Literals containing %, . or / are format strings, file names or paths rather than
            // whole resource names, so they are left out; "face_%1_0" is dropped, for example.
            if (value.contains(resourceLike) && !value.contains(u'%') && !value.contains(u'.') && !value.contains(u'/'))
                names.push_back(value);
        }
    }
    names.removeDuplicates();
    return names;
}

bool resolves(const QString &name, const QStringList &all)
{
    // A literal resolves as an exact name, or as a family prefix completed by "1" or "_1": "bt_fs"
    // finds bt_fs1, and "close" would find close_1.
    if (!ResourcePath(name).isEmpty() || !ResourcePath(name + u'1').isEmpty() || !ResourcePath(name + QStringLiteral("_1")).isEmpty())
        return true;
    // A prefix that code completes with a number ("face_", "9gg_dhk_").
    return std::any_of(all.begin(), all.end(), [&](const QString &r) { return r.startsWith(name, Qt::CaseInsensitive); });
}

TEST(Lookup, EveryNameTheClientUsesExists)
{
    // The resource directory is listed once; resolves() scans this list for names used only as
    // prefixes.
    const QStringList all = QDir(QStringLiteral(":/res")).entryList(QDir::Files);
    const QStringList names = referencedNames();
    // The hint window's own picture names prove that the scan reads the sources.
    ASSERT_TRUE(names.contains(QStringLiteral("bg_cw2"))) << "no client sources found under " << sourceDir().toStdString();
    for (const QString &name : names)
        EXPECT_TRUE(resolves(name, all)) << "the client uses \"" << name.toStdString() << "\" but no resource has that name";
}

} // namespace
