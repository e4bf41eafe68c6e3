// Resource routines: loading by name without regard to case, the one-character rule, and
// extracting a resource into a file once.

#include "uKwoPublicRes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// The resource name ignores case: both spellings return the same bytes, which start with RIFF.
TEST(LoadResStream, CopiesTheResourceWhateverTheCaseOfItsName)
{
    QByteArray lower, upper;
    ASSERT_TRUE(LoadResStream(QStringLiteral("msghint"), lower));
    ASSERT_TRUE(LoadResStream(QStringLiteral("MSGHINT"), upper));
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(lower.left(4), QByteArray("RIFF"));
}

// The buffer is left "untouched" to show that a one-character or empty name returns true without
// writing anything, while an unknown name or one with path parts returns false.
TEST(LoadResStream, AMissingResourceIsFalseAndAOneCharacterNameLoadsNothing)
{
    QByteArray data("untouched");
    EXPECT_FALSE(LoadResStream(QStringLiteral("no_such_resource"), data));
    EXPECT_TRUE(LoadResStream(QStringLiteral("x"), data));
    EXPECT_TRUE(LoadResStream(QString(), data));
    EXPECT_EQ(data, QByteArray("untouched"));
    EXPECT_FALSE(LoadResStream(QStringLiteral("../res/msghint"), data));
}

TEST(LoadResStream, FillsAndRewindsAMemoryStream)
{
    // The buffer is opened and filled with old content, so the test can see that loading replaces
    // rather than appends.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write("old content that is longer than nothing");
    // After loading, the position is back at 0 and the size is exactly the resource's 2511 bytes;
    // had the 40 old bytes stayed, the size would be 2551.
    ASSERT_TRUE(LoadResStream(QStringLiteral("city_tb"), stream));
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.size(), 2511);
}

TEST(ExtractResToFile, WritesOnceAndReturnsThePath)
{
    QTemporaryDir temp;
    // The folder ends in a slash and does not exist yet; the expected path is folder, name and
    // extension joined as they are, so ExtractResToFile creates the folder.
    const QString folder = temp.filePath(QStringLiteral("res/"));
    const QString path = ExtractResToFile(QStringLiteral("msghint"), QStringLiteral(".mp3"), folder);
    ASSERT_EQ(path, folder + QStringLiteral("msghint.mp3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray expected;
    LoadResStream(QStringLiteral("msghint"), expected);
    EXPECT_EQ(file.readAll(), expected);
    file.close();

    // An existing file is the answer as it is.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is overwritten with other bytes; the second extract must return the same path
    // without writing the resource again.
    file.write("kept");
    file.close();
    EXPECT_EQ(ExtractResToFile(QStringLiteral("msghint"), QStringLiteral(".mp3"), folder), path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
}

// An unknown resource, a name climbing out with ../ and an extension carrying path parts all give
// an empty string, and no file is left for the unknown name.
TEST(ExtractResToFile, MissingResourcesAndPathNamesGiveEmptyText)
{
    QTemporaryDir temp;
    EXPECT_TRUE(ExtractResToFile(QStringLiteral("no_such_resource"), QStringLiteral(".mp3"), temp.path()).isEmpty());
    EXPECT_TRUE(ExtractResToFile(QStringLiteral("../msghint"), QStringLiteral(".mp3"), temp.path()).isEmpty());
    EXPECT_TRUE(ExtractResToFile(QStringLiteral("msghint"), QStringLiteral("/../x"), temp.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("no_such_resource.mp3"))));
}

} // namespace
