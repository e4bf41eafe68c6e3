// Processes over /proc, shortcuts as .desktop files in the XDG places, special folders.

#include "QtTestPrinters.h"
#include "uKwoPublicProcesses.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Fixture that copies /bin/sleep into a temporary folder under a random name and starts it, so
// exactly one running process carries that name while each test runs.
class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A program file with a name no other process has.
        m_name = QStringLiteral("VelmorProc") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        // The copy's file name becomes the running program's name, and m_path is its full path for
        // the full-path lookups.
        m_path = m_dir.filePath(m_name);
        // QFile::copy fails if the target already exists; ASSERT ends SetUp, and so the test, at
        // once.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), m_path));
        // An argument of 60 keeps the process alive far longer than any test; TearDown ends it.
        m_process.start(m_path, {QStringLiteral("60")});
        ASSERT_TRUE(m_process.waitForStarted());
    }
    void TearDown() override
    {
        // Kill, then wait for the child to finish, so no process is left behind by a test that did
        // not end it itself.
        m_process.kill();
        m_process.waitForFinished();
    }

    // Removing the temporary folder on destruction also deletes the copied program.
    QTemporaryDir m_dir;
    QString m_name;
    QString m_path;
    QProcess m_process;
};

} // namespace

// Lookup matches the whole file name or the full path, in any case; a longer name or a
// five-character prefix must not match, so partial names never count.
TEST_F(ProcessTest, FoundByFileNameOrFullPathWithoutRegardToCase)
{
    EXPECT_TRUE(ProcessExists(m_name));
    EXPECT_TRUE(ProcessExists(m_name.toUpper()));
    EXPECT_TRUE(ProcessExists(m_path));
    EXPECT_FALSE(ProcessExists(m_name + QStringLiteral("x")));
    EXPECT_FALSE(ProcessExists(m_name.left(5)));
}

TEST_F(ProcessTest, StillFoundAfterItsFileWasReplaced)
{
    // The running program's file is deleted first; the process must still be found by name, so
    // lookup cannot depend on the file still being at its path.
    ASSERT_TRUE(QFile::remove(m_path));
    EXPECT_TRUE(ProcessExists(m_name));
}

TEST_F(ProcessTest, KillEndsEveryMatchAndReportsIt)
{
    // A second process from the same file, so two processes share the name and KillProcess must
    // end both.
    QProcess second;
    second.start(m_path, {QStringLiteral("60")});
    ASSERT_TRUE(second.waitForStarted());
    // Given in lower case, which the case-insensitive match still accepts.
    EXPECT_TRUE(KillProcess(m_name.toLower()));
    EXPECT_TRUE(m_process.waitForFinished(5000));
    EXPECT_TRUE(second.waitForFinished(5000));
    // CrashExit means the process was ended from outside rather than exiting by itself.
    EXPECT_EQ(m_process.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(ProcessExists(m_name));
    // With no process left to end, KillProcess reports false.
    EXPECT_FALSE(KillProcess(m_name));
}

namespace {

// Every XDG place inside a temporary home.
class ShortcutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each variable's old value is saved before it is overwritten, so TearDown can put it
        // back.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            m_saved.append({name, qgetenv(name)});
        // Every shortcut place is derived from these three variables, as place() below expects, so
        // all files land inside the temporary home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        // Only Desktop exists beforehand; for the other kinds the parameterised test passes only
        // if CreateShortcut makes the folder itself.
        QDir().mkpath(m_home.filePath(QStringLiteral("Desktop")));
    }
    void TearDown() override
    {
        // Restores the variables from the saved pairs.
        for (const auto &[name, value] : m_saved)
            qputenv(name, value);
    }

    // Folder each kind is expected to use: Desktop under the home, Startup under config/autostart,
    // every other kind (StartMenu, Programs) under data/applications.
    QString place(int kind) const
    {
        switch (kind) {
        case sfDesktop:
            return m_home.filePath(QStringLiteral("Desktop"));
        case sfStartup:
            return m_home.filePath(QStringLiteral("config/autostart"));
        default:
            return m_home.filePath(QStringLiteral("data/applications"));
        }
    }

    QTemporaryDir m_home;
    // Each variable name paired with the value it had before SetUp.
    QList<std::pair<const char *, QByteArray>> m_saved;
    // The target need not exist; shortcuts only record it.
    const QString m_target = QStringLiteral("/opt/velmor/VelmorFmBoot");
    // A non-ASCII link name, which also becomes the .desktop file name.
    const QString m_linkName = QStringLiteral("Velmor社交电台");
};

class ShortcutKindTest : public ShortcutTest, public ::testing::WithParamInterface<int>
{
};

} // namespace

// For each kind, the link file is <link name>.desktop in that kind's folder. Matching on the
// target ignores case, and a link whose name fits but whose target differs is neither found nor
// deleted; a second delete reports false.
TEST_P(ShortcutKindTest, CreateFindAndDeleteInTheKindsPlace)
{
    const int kind = GetParam();
    const QString link = place(kind) + QStringLiteral("/Velmor社交电台.desktop");
    ASSERT_TRUE(CreateShortcut(m_target, m_linkName, kind));
    EXPECT_TRUE(QFile::exists(link)) << link.toStdString();
    EXPECT_TRUE(ShortcutExists(m_target.toUpper(), m_linkName, kind));
    EXPECT_FALSE(ShortcutExists(QStringLiteral("/opt/other/VelmorFmBoot"), m_linkName, kind));
    EXPECT_FALSE(DeleteShortcut(QStringLiteral("/opt/other/VelmorFmBoot"), m_linkName, kind));
    EXPECT_TRUE(QFile::exists(link));
    EXPECT_TRUE(DeleteShortcut(m_target, m_linkName, kind));
    EXPECT_FALSE(QFile::exists(link));
    EXPECT_FALSE(ShortcutExists(m_target, m_linkName, kind));
    EXPECT_FALSE(DeleteShortcut(m_target, m_linkName, kind));
}

namespace {

// Names each instance after its kind. The kind value is the index, so each kind passed must be
// below 4.
std::string shortcutKindName(const ::testing::TestParamInfo<int> &info)
{
    static const char *const names[] = {"Desktop", "StartMenu", "Programs", "Startup"};
    return names[info.param];
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, ShortcutKindTest, ::testing::Values(sfDesktop, sfStartMenu, sfPrograms, sfStartup),
                         shortcutKindName);

TEST_F(ShortcutTest, LinkIsADesktopEntryThatRunsTheTarget)
{
    // The file text is checked line by line: the group header first, then the type, name and the
    // quoted Exec line; the file must also be executable by its owner.
    ASSERT_TRUE(CreateShortcut(m_target, m_linkName, sfStartup));
    QFile file(place(sfStartup) + QStringLiteral("/Velmor社交电台.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nName=Velmor社交电台\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/velmor/VelmorFmBoot\"\n")));
    EXPECT_TRUE(file.permissions() & QFileDevice::ExeOwner);
}

// A target with a space, a dollar sign, quotes, backticks, a percent sign and a backslash must be
// written and read back whole; a prefix of it must not match, so whole targets are compared.
TEST_F(ShortcutTest, TargetWithSpecialCharactersRoundTrips)
{
    const QString target = QStringLiteral("/tmp/my dir/$HOME \"x\" `y` 100%\\z");
    ASSERT_TRUE(CreateShortcut(target, m_linkName, sfDesktop));
    EXPECT_TRUE(ShortcutExists(target, m_linkName, sfDesktop));
    EXPECT_FALSE(ShortcutExists(QStringLiteral("/tmp/my dir/$HOME"), m_linkName, sfDesktop));
}

TEST_F(ShortcutTest, NameFallsBackToTheTargetFileNameThenMyComputer)
{
    // With no link name, the file takes the target's file name, VelmorFmBoot.
    ASSERT_TRUE(CreateShortcut(m_target, {}, sfDesktop));
    EXPECT_TRUE(QFile::exists(place(sfDesktop) + QStringLiteral("/VelmorFmBoot.desktop")));
    // With neither target nor name, the fixed name 我的电脑 is used, and ShortcutExists finds it with
    // the same empty arguments.
    ASSERT_TRUE(CreateShortcut({}, {}, sfDesktop));
    EXPECT_TRUE(QFile::exists(place(sfDesktop) + QStringLiteral("/我的电脑.desktop")));
    EXPECT_TRUE(ShortcutExists({}, {}, sfDesktop));
}

TEST_F(ShortcutTest, SubFolderIsCreatedOnlyByCreate)
{
    // ShortcutExists must not create the sub folder it looks in.
    EXPECT_FALSE(ShortcutExists(m_target, m_linkName, sfPrograms, QStringLiteral("Velmor")));
    EXPECT_FALSE(QDir(place(sfPrograms) + QStringLiteral("/Velmor")).exists());
    ASSERT_TRUE(CreateShortcut(m_target, m_linkName, sfPrograms, QStringLiteral("Velmor")));
    EXPECT_TRUE(QFile::exists(place(sfPrograms) + QStringLiteral("/Velmor/Velmor社交电台.desktop")));
    EXPECT_TRUE(ShortcutExists(m_target, m_linkName, sfPrograms, QStringLiteral("Velmor")));
    // Without the sub folder argument the same link is not found: the sub folder is part of the
    // place searched.
    EXPECT_FALSE(ShortcutExists(m_target, m_linkName, sfPrograms));
}

TEST_F(ShortcutTest, QuickLaunchAndUnknownKindsHaveNoPlace)
{
    // sfQuickLaunch and an unknown kind (9) have no folder, so create fails and exists is false.
    EXPECT_FALSE(CreateShortcut(m_target, m_linkName, sfQuickLaunch));
    EXPECT_FALSE(CreateShortcut(m_target, m_linkName, 9));
    EXPECT_FALSE(ShortcutExists(m_target, m_linkName, sfQuickLaunch));
}

// Each code maps to the same folder that place() gives for that kind, one to the home folder
// itself, and an unknown code to an empty string.
TEST_F(ShortcutTest, SpecialFoldersMapToXdgPlaces)
{
    EXPECT_EQ(GetSpecialFolder(0x0007), place(sfStartup));
    EXPECT_EQ(GetSpecialFolder(0x0010), place(sfDesktop));
    EXPECT_EQ(GetSpecialFolder(0x0002), place(sfPrograms));
    EXPECT_EQ(GetSpecialFolder(0x0028), m_home.path());
    EXPECT_EQ(GetSpecialFolder(0x7777), QString());
}
