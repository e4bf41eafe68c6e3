// Paths and files: application folder, path parts, recursive search, file times and sizes.

#include "QtTestPrinters.h"
#include "uKwoPublicFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

class FilesTest : public ::testing::Test
{
protected:
    // Writes a file under the temporary folder, creating missing folders on the way, and returns
    // its full path.
    QString make(const QString &relative, const QByteArray &content = "x")
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The tests do not rely on the order FindFiles returns, so results are compared after sorting.
    QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(AppPathTest, IsTheExecutablesFolderWithATrailingSlash)
{
    EXPECT_EQ(GetAppPath(), QFileInfo(QCoreApplication::applicationFilePath()).path() + u'/');
}

TEST(LastPathPartTest, SplitsAtTheChosenSeparator)
{
    // true splits at '/' and false at '\\'. With the other separator the whole text comes back,
    // and a trailing separator gives empty text.
    EXPECT_EQ(GetLastPathPart(QStringLiteral("http://h/pic/a.jpg"), true), QStringLiteral("a.jpg"));
    EXPECT_EQ(GetLastPathPart(QStringLiteral("C:\\dir\\f.exe"), false), QStringLiteral("f.exe"));
    EXPECT_EQ(GetLastPathPart(QStringLiteral("C:\\dir\\f.exe"), true), QStringLiteral("C:\\dir\\f.exe"));
    EXPECT_EQ(GetLastPathPart(QStringLiteral("a/b/"), true), QString());
    EXPECT_EQ(GetLastPathPart(QString(), true), QString());
}

TEST_F(FilesTest, ExtensionFilterIgnoresCaseAndSearchesNestedFolders)
{
    const QString a = make(QStringLiteral("a.zip"));
    const QString b = make(QStringLiteral("sub/deeper/B.Zip"));
    make(QStringLiteral("sub/c.txt"));
    make(QStringLiteral("sub/zip"));
    make(QStringLiteral("sub/x.zip.bak"));
    // The filter matches the final extension in any case. "zip" without a dot and "x.zip.bak" are
    // not picked up.
    EXPECT_EQ(sorted(FindFiles(m_dir.path(), QStringLiteral(".ZIP"))), sorted({a, b}));
    // Leading spaces and a trailing "/ " around the folder are tolerated.
    EXPECT_EQ(sorted(FindFiles(QStringLiteral("  ") + m_dir.path() + QStringLiteral("/ "), QStringLiteral(".zip"))),
              sorted({a, b}));
}

TEST_F(FilesTest, StarFilterFindsEveryFileAlsoHiddenAndNested)
{
    const QStringList all = {make(QStringLiteral("a.zip")), make(QStringLiteral(".hidden")),
                             make(QStringLiteral("s/t/u/noext")), make(QStringLiteral("s/v.txt"))};
    QDir().mkpath(m_dir.filePath(QStringLiteral("empty/folder")));
    // ".*" matches every file, including hidden ones and files without an extension; an empty
    // folder adds nothing.
    EXPECT_EQ(sorted(FindFiles(m_dir.path(), QStringLiteral(".*"))), sorted(all));
}

TEST_F(FilesTest, LinkBackUpTheTreeDoesNotLoop)
{
    const QString a = make(QStringLiteral("s/a.txt"));
    // s/loop points back at the root, yet the search must still end and list a.txt only once.
    ASSERT_TRUE(QFile::link(m_dir.path(), m_dir.filePath(QStringLiteral("s/loop"))));
    EXPECT_EQ(FindFiles(m_dir.path(), QStringLiteral(".txt")), QStringList{a});
}

TEST_F(FilesTest, MissingFolderGivesNothing)
{
    EXPECT_TRUE(FindFiles(m_dir.filePath(QStringLiteral("nope")), QStringLiteral(".*")).isEmpty());
}

TEST_F(FilesTest, FileTimesByKind)
{
    const QString path = make(QStringLiteral("f.bin"));
    const QDateTime written = QDateTime(QDate(2020, 5, 17), QTime(10, 30, 0));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    // Kind 2 is the modification time and kind 1 the creation time, within a minute of now since
    // the file was just made. Another kind such as 3 gives a null time, as does a missing file.
    EXPECT_EQ(GetFileTimeOf(path, 2), written);
    const QDateTime created = GetFileTimeOf(path, 1);
    EXPECT_TRUE(created.isValid());
    EXPECT_LE(qAbs(created.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_TRUE(GetFileTimeOf(path, 3).isNull());
    EXPECT_TRUE(GetFileTimeOf(m_dir.filePath(QStringLiteral("missing")), 2).isNull());
}

TEST_F(FilesTest, SizeOrMinusOne)
{
    EXPECT_EQ(GetFileSizeOf(make(QStringLiteral("five"), "12345")), 5);
    EXPECT_EQ(GetFileSizeOf(make(QStringLiteral("empty"), {})), 0);
    EXPECT_EQ(GetFileSizeOf(m_dir.filePath(QStringLiteral("missing"))), -1);
    // A folder has no file size and gives -1, like a missing path.
    EXPECT_EQ(GetFileSizeOf(m_dir.path()), -1);
}
