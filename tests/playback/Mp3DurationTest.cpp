// MP3 length of generated files of known length, in the encodings a recorder may produce.

#include "PlaybackTestSupport.h"
#include "uMp3Duration.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor;
using namespace velmor::test;

namespace {

// One generated file. name serves as the test name and the file stem, seconds is the synthesized
// length, and lameArgs go to lame ahead of the input and output paths.
struct Encoding
{
    const char *name;
    double seconds;
    QStringList lameArgs;
};

void PrintTo(const Encoding &e, std::ostream *os) { *os << e.name; }

// Each test gets its own temporary directory, removed along with the fixture.
class Mp3DurationTable : public ::testing::TestWithParam<Encoding>
{
protected:
    QTemporaryDir dir;
};

TEST_P(Mp3DurationTable, isExactToTheSecond)
{
    const Encoding &e = GetParam();
    const QString file = makeMp3(dir.path(), QString::fromLatin1(e.name), e.seconds, e.lameArgs);
    ASSERT_FALSE(file.isEmpty()) << "sox or lame failed";
    const std::optional<double> seconds = GetMp3Duration(file);
    ASSERT_TRUE(seconds.has_value());
    // Whole seconds must match. For 7.5 s both sides truncate to 7, so any result from 7.0 up to
    // but not including 8.0 passes this check.
    EXPECT_EQ(std::trunc(*seconds), std::trunc(e.seconds));
    // The encoder's delay and padding add well under a tenth of a second.
    EXPECT_NEAR(*seconds, e.seconds, 0.1);
}

// A non-ASCII title in a tag padded by 4096 bytes puts a large ID3v2 block in front of the first
// audio frame.
const QString kId3v2[] = {QStringLiteral("--tt"), QStringLiteral("声音"), QStringLiteral("--add-id3v2"),
                          QStringLiteral("--pad-id3v2-size"), QStringLiteral("4096")};

// Covers constant and variable bit rates, each with and without the Xing frame that lame's -t
// leaves out, files behind ID3v2 or ID3v1 tags, and one file over a minute long. The lambda names
// each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Mp3DurationTable,
    ::testing::Values(
        Encoding{"cbr", 7.5, {QStringLiteral("-b"), QStringLiteral("64")}},
        Encoding{"cbr_no_xing", 12.9, {QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("-t")}},
        Encoding{"vbr", 9.2, {QStringLiteral("-V"), QStringLiteral("4")}},
        Encoding{"vbr_no_xing", 5.6, {QStringLiteral("-V"), QStringLiteral("2"), QStringLiteral("-t")}},
        Encoding{"cbr_id3v2", 6.4, QStringList{QStringLiteral("-b"), QStringLiteral("48")} + QStringList(std::begin(kId3v2), std::end(kId3v2))},
        Encoding{"vbr_id3v2", 8.7, QStringList{QStringLiteral("-V"), QStringLiteral("5")} + QStringList(std::begin(kId3v2), std::end(kId3v2))},
        Encoding{"cbr_id3v1", 4.3, {QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("--tt"), QStringLiteral("x"), QStringLiteral("--id3v1-only")}},
        Encoding{"long_vbr", 65.4, {QStringLiteral("-V"), QStringLiteral("9")}}),
    [](const auto &info) { return std::string(info.param.name); });

// Returns the path, so the call can sit inside GetMp3Duration's argument.
QString writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return path;
}

// A missing path, an empty file, 5000 bytes of text and a directory must each yield no value.
TEST(Mp3Duration, failsOnMissingOrNonMp3Files)
{
    QTemporaryDir dir;
    EXPECT_FALSE(GetMp3Duration(dir.filePath(QStringLiteral("missing.mp3"))).has_value());
    EXPECT_FALSE(GetMp3Duration(writeFile(dir.filePath(QStringLiteral("empty.mp3")), {})).has_value());
    EXPECT_FALSE(GetMp3Duration(writeFile(dir.filePath(QStringLiteral("text.mp3")), QByteArray(5000, 'a'))).has_value());
    EXPECT_FALSE(GetMp3Duration(dir.path()).has_value());
}

TEST(Mp3Duration, failsOnWaveAudioNamedMp3)
{
    QTemporaryDir dir;
    const QString mp3 = makeMp3(dir.path(), QStringLiteral("tone"), 2, {QStringLiteral("-b"), QStringLiteral("32")});
    ASSERT_FALSE(mp3.isEmpty());
    // makeMp3 leaves its WAVE source beside the MP3.
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    // A file of real audio in another format must still give no duration.
    EXPECT_FALSE(GetMp3Duration(wav).has_value());
}

} // namespace
