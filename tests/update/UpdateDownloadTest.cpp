// The updater against the reference service: a release published with the operator
// commands is downloaded and verified; a transfer cut part-way resumes from the partial
// size; a package changed between attempts restarts from zero and is never spliced; a
// corrupted package is deleted and nothing is announced.

#include "DevServiceProcess.h"
#include "UpdateTestKit.h"
#include "uUpdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr int kCutAfter = 4096;
const QString kPackage = u"VelmorFm-2.0.0.0.zip"_s;

class UpdateDownload : public ::testing::Test
{
protected:
    void start(const QStringList &serviceArgs = {})
    {
        m_service = std::make_unique<test::DevServiceProcess>(serviceArgs);
        ASSERT_TRUE(m_service->isRunning());
        m_key = m_service->dataDir() + u"/signing.key"_s;
        m_publicKey = m_service->command({u"update-keygen"_s, m_key}).trimmed();
        ASSERT_FALSE(m_publicKey.isEmpty());
        m_app = m_installDir.path() + u"/"_s;
        ASSERT_TRUE(QFile::copy(test::FakeClientGood1(), m_app + u"VelmorFm"_s));
    }

    // Publishes `program` as the client's version 2.0.0.0; the bytes the service now serves.
    QByteArray publish(const QString &program)
    {
        QTemporaryDir release;
        QFile::copy(program, release.path() + u"/VelmorFm"_s);
        const QString out = m_service->command({u"publish-update"_s, release.path(), u"2.0.0.0"_s, m_key});
        EXPECT_TRUE(out.contains(u"published 1 files"_s)) << out.toStdString();
        return test::ReadBytes(servedPackage());
    }

    QString servedPackage() const { return m_service->dataDir() + u"/update/"_s + kPackage; }
    QString downloaded() const { return m_app + u"update/"_s + kPackage; }

    int check(int attempts = 10)
    {
        TUpdate update({m_service->baseUrl() + u"/update/UpdateInfo2.xml"_s, m_app + u"update/"_s, m_app,
                        m_publicKey, attempts, 50});
        return update.Execute();
    }

    QTemporaryDir m_installDir;
    std::unique_ptr<test::DevServiceProcess> m_service;
    QString m_key;
    QString m_publicKey;
    QString m_app;
};

TEST_F(UpdateDownload, PublishedReleaseIsDownloadedAndVerified)
{
    start();
    const QByteArray package = publish(test::FakeClientGood2());
    ASSERT_FALSE(package.isEmpty());
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(test::ReadBytes(downloaded()), package);
    EXPECT_EQ(TUpdateFolder(m_app).LastSerial(), 1);
    // The launcher finds the same signed manifest beside the download.
    EXPECT_EQ(test::ReadBytes(TUpdateFolder(m_app).ManifestPath()),
              test::ReadBytes(m_service->dataDir() + u"/update/UpdateInfo2.xml"_s));
}

// Every full answer is cut: only requests for the missing range can complete the file.
TEST_F(UpdateDownload, CutTransferResumesFromThePartialSize)
{
    start({u"--update-cut-after"_s, QString::number(kCutAfter)});
    const QByteArray package = publish(test::FakeClientGood2());
    ASSERT_GT(package.size(), kCutAfter);
    EXPECT_EQ(check(1), 0);
    EXPECT_EQ(test::ReadBytes(downloaded()), package.left(kCutAfter));
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(test::ReadBytes(downloaded()), package);
}

TEST_F(UpdateDownload, PackageChangedBetweenAttemptsRestartsFromZero)
{
    start({u"--update-cut-after"_s, QString::number(kCutAfter)});
    const QByteArray first = publish(test::FakeClientGood2());
    EXPECT_EQ(check(1), 0);
    ASSERT_EQ(test::ReadBytes(downloaded()), first.left(kCutAfter));

    const QByteArray second = publish(test::FakeClientCrash2());
    ASSERT_NE(second.left(kCutAfter), first.left(kCutAfter));
    EXPECT_EQ(check(1), 0);
    EXPECT_EQ(test::ReadBytes(downloaded()), second.left(kCutAfter));
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(test::ReadBytes(downloaded()), second);
}

TEST_F(UpdateDownload, CorruptedPackageIsDeletedAndNotAnnounced)
{
    start();
    QByteArray package = publish(test::FakeClientGood2());
    package[package.size() / 2] = char(package[package.size() / 2] ^ 0x5a);
    ASSERT_TRUE(test::WriteBytes(servedPackage(), package));
    EXPECT_EQ(check(), 0);
    EXPECT_FALSE(QFileInfo::exists(downloaded()));
}

// Bytes beyond the announced size never reach the disk: what is kept is the signed package.
TEST_F(UpdateDownload, BytesBeyondTheAnnouncedSizeAreNeverWritten)
{
    start();
    const QByteArray package = publish(test::FakeClientGood2());
    ASSERT_TRUE(test::WriteBytes(servedPackage(), package + QByteArray(4096, 'x')));
    EXPECT_EQ(check(1), 1);
    EXPECT_EQ(test::ReadBytes(downloaded()), package);
}

} // namespace
} // namespace velmor
