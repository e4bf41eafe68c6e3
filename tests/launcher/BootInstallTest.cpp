// VelmorFmBoot in a temporary installation folder, with built stand-ins for the client: a
// good update switches versions and leaves per-user data alone; hostile archives change
// nothing; a new client that crashes or hangs is rolled back and not installed again; a
// launcher ended half-way recovers; a same-named program elsewhere is never touched.

#include "PlatformProcesses.h"
#include "QtTestPrinters.h"
#include "TestEnv.h"
#include "UpdateTestKit.h"
#include "uUpdateFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// Each launcher run may take up to two minutes before runLauncher reports it as unfinished.
constexpr int kLauncherDeadlineMs = 120000;
// Written to per-user files before each test; expectUserDataAndNoLeftovers compares them
// afterwards to show an install left them alone.
const QByteArray kUserRecord = QByteArrayLiteral("per-user record, never touched");

class BootInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // canonicalPath resolves links in the temporary path, so that the executable paths
        // compared in clientProcessLeft start with m_app.
        m_app = QDir(m_root.path()).canonicalPath() + u"/app/"_s;
        ASSERT_TRUE(QDir().mkpath(m_app + u"ccfs"_s));
        ASSERT_TRUE(QFile::copy(test::LauncherProgram(), m_app + u"VelmorFmBoot"_s));
        ASSERT_TRUE(QFile::copy(test::FakeClientGood1(), m_app + u"VelmorFm"_s));
        ASSERT_TRUE(test::WriteBytes(m_app + u"ccfs/小明"_s, kUserRecord));
        ASSERT_TRUE(test::WriteBytes(m_app + u"cache/picture.png"_s, kUserRecord));
        // Kept in m_ini so that the check after each run can show the launcher left the ini byte
        // for byte.
        m_ini = "[Update]\nPublicKey=" + m_key.publicBase64().toLatin1() + "\nStartConfirmMs=15000\n";
        ASSERT_TRUE(test::WriteBytes(m_app + u"velmorfm.ini"_s, m_ini));
    }

    // What the client leaves for the launcher: the verified downloads and the manifest.
    void publish(const QList<test::ManifestEntry> &entries, qint64 serial = 7)
    {
        // Downloads go under update/ by their url names, next to the manifest, its signature over
        // the exact manifest bytes made with m_key, and the serial.
        const QByteArray manifest = test::ManifestXml(serial, entries);
        for (const test::ManifestEntry &e : entries)
            ASSERT_TRUE(test::WriteBytes(m_app + u"update/"_s + e.url, e.download));
        ASSERT_TRUE(test::WriteBytes(m_app + u"update/UpdateInfo2.xml"_s, manifest));
        ASSERT_TRUE(test::WriteBytes(m_app + u"update/UpdateInfo2.xml.sig"_s, m_key.sign(manifest)));
        ASSERT_TRUE(test::WriteBytes(m_app + u"update/serial"_s, QByteArray::number(serial)));
    }

    // A manifest entry for VelmorFm at the given version, whose download is a zip with the given
    // program under that name, as "VelmorFm-<version>.zip".
    static test::ManifestEntry clientEntry(const QString &program, const QString &version = u"2.0.0.0"_s)
    {
        return {u"VelmorFm"_s, version, u"VelmorFm-"_s + version + u".zip"_s,
                test::ZipBytes({{u"VelmorFm"_s, test::ReadBytes(program)}})};
    }

    static test::ManifestEntry extraEntry()
    {
        // A second file of the release, a regular file with mode 0100644, used to see that a
        // rollback also undoes files other than the client.
        return {u"extra.dat"_s, u"2.0.0.0"_s, u"extra.dat-2.0.0.0.zip"_s,
                test::ZipBytes({{u"extra.dat"_s, QByteArrayLiteral("new data"), 0100644}})};
    }

    // Runs the copied launcher without VELMOR_INI from the test's environment; a non-empty
    // crashAfter is passed as VELMOR_BOOT_CRASH_AFTER_SWITCHES.
    int runLauncher(const QStringList &args = {}, const QString &crashAfter = {})
    {
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"VELMOR_INI"_s);
        if (!crashAfter.isEmpty())
            env.insert(u"VELMOR_BOOT_CRASH_AFTER_SWITCHES"_s, crashAfter);
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(m_app + u"VelmorFmBoot"_s, args);
        EXPECT_TRUE(launcher.waitForFinished(kLauncherDeadlineMs));
        // A crash or kill gives -1, so the tests expecting a nonzero code accept an abnormal end
        // as well.
        return launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -1;
    }

    // The versions of the clients started, one per line, in order of start.
    QByteArray runs() const { return test::ReadBytes(m_app + u"runs.log"_s); }
    bool waitForRuns(const QByteArray &expected) const
    {
        // Polls for up to 30 s, because a client started by the launcher may still be running and
        // writing after the launcher has ended.
        return test::waitUntil([&] { return runs() == expected; }, 30000);
    }

    QByteArray installed(const QString &name) const { return test::ReadBytes(m_app + name); }

    // Nothing of the per-user data changed, and no work file of an install is left.
    void expectUserDataAndNoLeftovers() const
    {
        EXPECT_EQ(installed(u"ccfs/小明"_s), kUserRecord);
        EXPECT_EQ(installed(u"cache/picture.png"_s), kUserRecord);
        EXPECT_EQ(installed(u"velmorfm.ini"_s), m_ini);
        EXPECT_FALSE(QFileInfo::exists(m_app + u"update/install.journal"_s));
        EXPECT_FALSE(QFileInfo::exists(m_app + u"update/backup"_s));
        EXPECT_FALSE(QFileInfo::exists(m_app + u"update/staging"_s));
    }

    // True while any running process's executable lies under m_app; a same-named program elsewhere
    // does not count.
    bool clientProcessLeft() const
    {
        for (const platform::ProcessInfo &p : platform::runningProcesses()) {
            if (p.executablePath.startsWith(m_app))
                return true;
        }
        return false;
    }

    QTemporaryDir m_root;
    QString m_app;
    QByteArray m_ini;
    test::TestSigningKey m_key = test::TestSigningKey::make();
};

TEST_F(BootInstall, GoodUpdateSwitchesVersionsAndLeavesUserDataAlone)
{
    publish({clientEntry(test::FakeClientGood2()), extraEntry()});
    EXPECT_EQ(runLauncher(), 0);
    // Exactly one start, of the new version.
    EXPECT_TRUE(waitForRuns("2.0.0.0\n")) << runs().constData();
    EXPECT_EQ(installed(u"VelmorFm"_s), test::ReadBytes(test::FakeClientGood2()));
    EXPECT_EQ(installed(u"extra.dat"_s), "new data");
    EXPECT_TRUE(QFileInfo(m_app + u"VelmorFm"_s).isExecutable());
    // The installed download is removed from update/.
    EXPECT_FALSE(QFileInfo::exists(m_app + u"update/VelmorFm-2.0.0.0.zip"_s));
    EXPECT_FALSE(TUpdateFolder(m_app).IsRejected(u"VelmorFm"_s, u"2.0.0.0"_s));
    expectUserDataAndNoLeftovers();
}

TEST_F(BootInstall, DownloadNotMatchingTheSignedManifestInstallsNothing)
{
    // Published and signed as usual, then the zip alone is replaced by one holding the crashing
    // client.
    publish({clientEntry(test::FakeClientGood2())});
    // The archive was swapped after the client verified it.
    ASSERT_TRUE(test::WriteBytes(m_app + u"update/VelmorFm-2.0.0.0.zip"_s,
                                 test::ZipBytes({{u"VelmorFm"_s, test::ReadBytes(test::FakeClientCrash2())}})));
    // A mismatched download is dropped without failing the launcher, and the old client starts.
    EXPECT_EQ(runLauncher(), 0);
    EXPECT_TRUE(waitForRuns("1.0.0.0\n")) << runs().constData();
    EXPECT_EQ(installed(u"VelmorFm"_s), test::ReadBytes(test::FakeClientGood1()));
    EXPECT_FALSE(QFileInfo::exists(m_app + u"update/VelmorFm-2.0.0.0.zip"_s));
    expectUserDataAndNoLeftovers();
}

// One hostile archive: the label names the case and its test; entries are the zip's contents.
struct HostileCase
{
    const char *label;
    QList<test::ZipEntry> entries;
};

// Test names and failure messages show the case by its label.
void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.label;
}

class BootHostileArchive : public BootInstall, public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(BootHostileArchive, ChangesNothing)
{
    const QByteArray archive = test::ZipBytes(GetParam().entries);
    publish({{u"VelmorFm"_s, u"2.0.0.0"_s, u"VelmorFm-2.0.0.0.zip"_s, archive}});
    EXPECT_EQ(runLauncher(), 0);
    EXPECT_TRUE(waitForRuns("1.0.0.0\n")) << runs().constData();
    EXPECT_EQ(installed(u"VelmorFm"_s), test::ReadBytes(test::FakeClientGood1()));
    // "../x" resolved from the app folder would land in the temporary root, hence both places are
    // checked.
    EXPECT_FALSE(QFileInfo::exists(m_root.path() + u"/x"_s));
    EXPECT_FALSE(QFileInfo::exists(m_app + u"x"_s));
    EXPECT_FALSE(QFileInfo::exists(m_app + u"evil"_s));
    // A hostile archive marks the release rejected.
    EXPECT_TRUE(TUpdateFolder(m_app).IsRejected(u"VelmorFm"_s, u"2.0.0.0"_s));
    expectUserDataAndNoLeftovers();
}

// Cases: a name climbing out of the folder, a symlink to /bin/sh, a file the manifest does not
// list, and an absolute path.
INSTANTIATE_TEST_SUITE_P(
    Archives, BootHostileArchive,
    ::testing::Values(
        HostileCase{"DotDot", {{u"VelmorFm"_s, test::ReadBytes(test::FakeClientGood2())}, {u"../x"_s, "outside"}}},
        HostileCase{"Link", {{u"VelmorFm"_s, "/bin/sh", test::kSymlinkMode}}},
        HostileCase{"Unlisted", {{u"VelmorFm"_s, test::ReadBytes(test::FakeClientGood2())}, {u"evil"_s, "not listed"}}},
        HostileCase{"Absolute", {{u"/tmp/VelmorFm"_s, test::ReadBytes(test::FakeClientGood2())}}}),
    [](const auto &info) { return std::string(info.param.label); });

class BootBadClient : public BootInstall, public ::testing::WithParamInterface<QString>
{
};

TEST_P(BootBadClient, IsRolledBackAndNotInstalledAgain)
{
    const test::ManifestEntry bad = clientEntry(GetParam());
    publish({bad, extraEntry()});
    EXPECT_EQ(runLauncher(), 0);
    // The new client starts once, then the old one after the rollback.
    EXPECT_TRUE(waitForRuns("2.0.0.0\n1.0.0.0\n")) << runs().constData();
    EXPECT_EQ(installed(u"VelmorFm"_s), test::ReadBytes(test::FakeClientGood1()));
    EXPECT_FALSE(QFileInfo::exists(m_app + u"extra.dat"_s));
    EXPECT_TRUE(TUpdateFolder(m_app).IsRejected(u"VelmorFm"_s, u"2.0.0.0"_s));
    EXPECT_TRUE(test::waitUntil([&] { return !clientProcessLeft(); }, 10000));
    expectUserDataAndNoLeftovers();

    // The same release downloaded again is not installed again.
    publish({bad, extraEntry()});
    EXPECT_EQ(runLauncher(), 0);
    EXPECT_TRUE(waitForRuns("2.0.0.0\n1.0.0.0\n1.0.0.0\n")) << runs().constData();
    EXPECT_EQ(installed(u"VelmorFm"_s), test::ReadBytes(test::FakeClientGood1()));
}

// A test is named after its client's path: Crashing when it contains "Crash", Hanging otherwise.
INSTANTIATE_TEST_SUITE_P(Clients, BootBadClient,
                         ::testing::Values(test::FakeClientCrash2(), test::FakeClientHang2()),
                         [](const auto &info) { return info.param.contains(u"Crash"_s) ? "Crashing" : "Hanging"; });

class BootKilled : public BootInstall, public ::testing::WithParamInterface<int>
{
};

TEST_P(BootKilled, MidApplyRecoversThePreviousVersion)
{
    // The new data file moves first, then the client: ended after one or both.
    publish({extraEntry(), clientEntry(test::FakeClientGood2())});
    // The launcher is made to stop after the given number of switches and exits nonzero; the
    // journal and extra.dat stay, and no client starts.
    EXPECT_NE(runLauncher({}, QString::number(GetParam())), 0);
    ASSERT_TRUE(QFileInfo::exists(m_app + u"update/install.journal"_s));
    EXPECT_TRUE(QFileInfo::exists(m_app + u"extra.dat"_s));
    EXPECT_TRUE(runs().isEmpty());

    // The next start puts the previous version back before anything else.
    QFile::remove(m_app + u"update/UpdateInfo2.xml"_s);
    EXPECT_EQ(runLauncher(), 0);
    EXPECT_TRUE(waitForRuns("1.0.0.0\n")) << runs().constData();
    EXPECT_EQ(installed(u"VelmorFm"_s), test::ReadBytes(test::FakeClientGood1()));
    // The recovery removes extra.dat, which the previous version did not have.
    EXPECT_FALSE(QFileInfo::exists(m_app + u"extra.dat"_s));
    expectUserDataAndNoLeftovers();
}

// 1 stops after the data file moved, 2 after both files.
INSTANTIATE_TEST_SUITE_P(Switches, BootKilled, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 1 ? "AfterTheDataFile" : "AfterBothFiles"; });

// With the manifest left in place, the next run recovers and then applies the whole update again.
TEST_F(BootInstall, KilledMidApplyThenAppliesTheUpdateWhole)
{
    publish({extraEntry(), clientEntry(test::FakeClientGood2())});
    EXPECT_NE(runLauncher({}, u"1"_s), 0);
    EXPECT_EQ(runLauncher(), 0);
    EXPECT_TRUE(waitForRuns("2.0.0.0\n")) << runs().constData();
    EXPECT_EQ(installed(u"VelmorFm"_s), test::ReadBytes(test::FakeClientGood2()));
    EXPECT_EQ(installed(u"extra.dat"_s), "new data");
    expectUserDataAndNoLeftovers();
}

TEST_F(BootInstall, SameNamedProgramOutsideTheInstallIsNeverEnded)
{
    const QString elsewhere = QDir(m_root.path()).canonicalPath() + u"/elsewhere/"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::copy(test::FakeClientHang2(), elsewhere + u"VelmorFm"_s));
    QProcess outside;
    outside.start(elsewhere + u"VelmorFm"_s);
    ASSERT_TRUE(outside.waitForStarted());

    // A hanging program under the same name but outside m_app is given by its process id; the
    // launcher must leave it running.
    EXPECT_EQ(runLauncher({u"1"_s, QString::number(outside.processId())}), 0);
    EXPECT_TRUE(waitForRuns("1.0.0.0\n")) << runs().constData();
    EXPECT_EQ(outside.state(), QProcess::Running);
    outside.kill();
    outside.waitForFinished();
}

TEST_F(BootInstall, ClientThatDoesNotEndIsEndedAfterTheWait)
{
    ASSERT_TRUE(QFile::copy(test::FakeClientHang2(), m_app + u"VelmorFmStuck"_s));
    QProcess stuck;
    stuck.start(m_app + u"VelmorFmStuck"_s);
    ASSERT_TRUE(stuck.waitForStarted());

    EXPECT_EQ(runLauncher({u"1"_s, QString::number(stuck.processId())}), 0);
    EXPECT_TRUE(stuck.waitForFinished(10000));
    EXPECT_TRUE(waitForRuns("2.0.0.0\n1.0.0.0\n")) << runs().constData();
}

} // namespace
} // namespace velmor
