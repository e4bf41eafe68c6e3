// What the updater trusts: only a manifest signed by the install's key, with a serial not
// below the last one, and only entries newer than what is installed. Every refusal leaves
// nothing downloaded.

#include "LoopbackHttpServer.h"
#include "UpdateTestKit.h"
#include "uUpdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// What the loopback server hands out for one case: the manifest bytes, its detached signature, and
// the public key the install is configured with.
struct Served
{
    QByteArray manifest;
    QByteArray signature;
    QString key;  // as velmorfm.ini holds it
};

// Each construction makes two fresh keys; `other` only ever signs, so its signature comes from a
// key the install does not hold.
struct Keys
{
    test::TestSigningKey ours = test::TestSigningKey::make();
    test::TestSigningKey other = test::TestSigningKey::make();
};

const QByteArray kClientDownload = QByteArrayLiteral("the new client's archive");
const QByteArray kExtraDownload = QByteArrayLiteral("a new data file's archive");

test::ManifestEntry clientEntry(const QString &version)
{
    return {u"VelmorFm"_s, version, u"VelmorFm.zip"_s, kClientDownload};
}

const test::ManifestEntry kExtra{u"extra.dat"_s, u"1.0.0.0"_s, u"extra.zip"_s, kExtraDownload};

// `signer` signs the manifest while `installed` supplies the configured key; passing the same key
// twice gives a matching pair, different keys a valid signature from the wrong key.
Served signedBy(const test::TestSigningKey &signer, const test::TestSigningKey &installed, const QByteArray &manifest)
{
    return {manifest, signer.sign(manifest), installed.publicBase64()};
}

// One row of the table: `lastSerial` is stored before the run, `result` is what Execute must
// return, and `downloaded` lists the archive names that must be on disk and are the only archives
// that may be requested.
struct VerifyCase
{
    const char *label;
    std::function<Served(const Keys &)> serve;
    qint64 lastSerial;
    int result;
    QStringList downloaded;
    bool trusted = false;  // the manifest is kept for the launcher and its serial stored
};

// Test names and failure messages show the case by its label.
void PrintTo(const VerifyCase &c, std::ostream *os)
{
    *os << c.label;
}

const VerifyCase kCases[] = {
    {"NewerVersionAccepted",
     [](const Keys &k) { return signedBy(k.ours, k.ours, test::ManifestXml(6, {clientEntry(u"3.0.0.0"_s)})); }, 5, 1,
     {u"VelmorFm.zip"_s}, true},
    {"SameSerialFetchedAgain",
     [](const Keys &k) { return signedBy(k.ours, k.ours, test::ManifestXml(5, {clientEntry(u"3.0.0.0"_s)})); }, 5, 1,
     {u"VelmorFm.zip"_s}, true},
    {"FlippedByte",
     [](const Keys &k) {
         // The manifest is altered after signing, so its bytes no longer match the signature.
         Served s = signedBy(k.ours, k.ours, test::ManifestXml(6, {clientEntry(u"3.0.0.0"_s)}));
         s.manifest[s.manifest.indexOf("3.0.0.0")] = '4';
         return s;
     },
     5, 0, {}},
    {"OtherKeysSignature",
     [](const Keys &k) { return signedBy(k.other, k.ours, test::ManifestXml(6, {clientEntry(u"3.0.0.0"_s)})); }, 5, 0,
     {}},
    {"NoSignature",
     [](const Keys &k) {
         Served s = signedBy(k.ours, k.ours, test::ManifestXml(6, {clientEntry(u"3.0.0.0"_s)}));
         s.signature.clear();
         return s;
     },
     5, 0, {}},
    {"EmptyKey",
     [](const Keys &k) {
         Served s = signedBy(k.ours, k.ours, test::ManifestXml(6, {clientEntry(u"3.0.0.0"_s)}));
         // An empty configured key must refuse the manifest, however it is signed.
         s.key.clear();
         return s;
     },
     5, 0, {}},
    {"MalformedKey",
     [](const Keys &k) {
         Served s = signedBy(k.ours, k.ours, test::ManifestXml(6, {clientEntry(u"3.0.0.0"_s)}));
         // Keeps only the first 20 characters of the base64 key, too short to be a key.
         s.key = s.key.left(20);
         return s;
     },
     5, 0, {}},
    {"ReplayedSerial",
     [](const Keys &k) { return signedBy(k.ours, k.ours, test::ManifestXml(4, {clientEntry(u"3.0.0.0"_s)})); }, 5, 0,
     {}},
    {"Downgrade",
     [](const Keys &k) { return signedBy(k.ours, k.ours, test::ManifestXml(6, {clientEntry(u"1.5.0.0"_s)})); }, 5, 0,
     {}, true},
    {"MalformedVersionSkipsOnlyThatEntry",
     [](const Keys &k) { return signedBy(k.ours, k.ours, test::ManifestXml(6, {clientEntry(u"3.x.0"_s), kExtra})); },
     5, 1, {u"extra.zip"_s}, true},
    {"SignedButNotAManifest",
     [](const Keys &k) { return signedBy(k.ours, k.ours, QByteArrayLiteral("<update><file>")); }, 5, -1, {}},
};

class UpdateVerify : public ::testing::TestWithParam<VerifyCase>
{
protected:
    // A fresh temporary install folder per case; `m_server` is a member, so each case also gets
    // its own server and port.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = m_dir.path() + u"/"_s;
        // The installed client carries version 2.0.0.0.
        ASSERT_TRUE(QFile::copy(test::FakeClientGood2(), m_app + u"VelmorFm"_s));
    }

    QTemporaryDir m_dir;
    QString m_app;
    test::LoopbackHttpServer m_server;
};

TEST_P(UpdateVerify, TrustsOnlyWhatIsSignedNewerAndNotReplayed)
{
    const VerifyCase &c = GetParam();
    // `Keys{}` makes new key pairs for every case, so no case can pass on another's key.
    const Served served = c.serve(Keys{});
    // Same as the default reply but with a binary content type instead of JSON.
    const auto binary = [](const QByteArray &body) {
        test::CannedReply reply;
        reply.body = body;
        reply.contentType = "application/octet-stream";
        return reply;
    };
    m_server.setReply("/update/UpdateInfo2.xml", binary(served.manifest));
    m_server.setReply("/update/UpdateInfo2.xml.sig", binary(served.signature));
    m_server.setReply("/update/VelmorFm.zip", binary(kClientDownload));
    m_server.setReply("/update/extra.zip", binary(kExtraDownload));
    const TUpdateFolder folder(m_app);
    // Stores the serial before the run, so the replay rule has something to compare against.
    ASSERT_TRUE(folder.SetLastSerial(c.lastSerial));

    // Two attempts, against the loopback server's manifest URL, with the key the case configures.
    TUpdate update({m_server.baseUrl() + u"/update/UpdateInfo2.xml"_s, m_app + u"update/"_s, m_app, served.key, 2, 10});
    EXPECT_EQ(update.Execute(), c.result);

    // Each of the two archives exists on disk exactly when the case lists it.
    for (const QString &name : {u"VelmorFm.zip"_s, u"extra.zip"_s})
        EXPECT_EQ(QFileInfo::exists(folder.Path(name)), c.downloaded.contains(name)) << name.toStdString();
    // Strips the 8-character "/update/" prefix, so "/update/extra.zip" becomes "extra.zip". Every
    // request must then be a listed archive, the manifest or its signature.
    for (const test::RecordedRequest &r : m_server.requests())
        EXPECT_TRUE(c.downloaded.contains(QString::fromUtf8(r.path().mid(8))) || r.path().contains("UpdateInfo2"))
            << r.target.constData();
    EXPECT_EQ(QFileInfo::exists(folder.ManifestPath()), c.trusted);
    if (c.trusted) {
        EXPECT_EQ(test::ReadBytes(folder.ManifestPath()), served.manifest);
    }
    // The serial moves to 6 only for a trusted manifest that carries serial 6. In
    // SameSerialFetchedAgain it stays at the stored 5, and every refusal leaves it at 5.
    EXPECT_EQ(folder.LastSerial(), c.trusted && served.manifest.contains("<serial>6<") ? 6 : c.lastSerial);
}

// Cases are named by their labels instead of by their index.
INSTANTIATE_TEST_SUITE_P(Manifests, UpdateVerify, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.label); });

// A version the launcher rejected must not be downloaded again, even from a valid, newer, signed
// manifest.
TEST(UpdateVerifyRejected, VersionRolledBackByTheLauncherIsNotFetchedAgain)
{
    QTemporaryDir dir;
    const QString app = dir.path() + u"/"_s;
    const Keys keys;
    const Served served = signedBy(keys.ours, keys.ours, test::ManifestXml(1, {clientEntry(u"3.0.0.0"_s)}));
    test::LoopbackHttpServer server;
    // Both replies keep the default JSON content type; only the bodies matter here.
    test::CannedReply manifest, signature;
    manifest.body = served.manifest;
    signature.body = served.signature;
    server.setReply("/update/UpdateInfo2.xml", manifest);
    server.setReply("/update/UpdateInfo2.xml.sig", signature);
    TUpdateFolder(app).Reject(u"VelmorFm"_s, u"3.0.0.0"_s);

    TUpdate update({server.baseUrl() + u"/update/UpdateInfo2.xml"_s, app + u"update/"_s, app, served.key, 2, 10});
    EXPECT_EQ(update.Execute(), 0);
    // Exactly two requests, the manifest and its signature: the archive is never asked for.
    EXPECT_EQ(server.requests().size(), 2);
}

} // namespace
} // namespace velmor

namespace velmor {
namespace {

// The launcher does not run while the client does: the client puts a newer one in place
// itself, taking only the listed file from the verified archive.
struct LauncherCase
{
    // `entries` are the files in the served archive, and `replaced` is whether VelmorFmBoot must
    // end up as FakeClientGood2.
    const char *label;
    QList<test::ZipEntry> entries;
    bool replaced;
};

// Test names and failure messages show the case by its label.
void PrintTo(const LauncherCase &c, std::ostream *os)
{
    *os << c.label;
}

class UpdateLauncher : public ::testing::TestWithParam<LauncherCase>
{
};

// The installed VelmorFmBoot is FakeClientGood1, and the signed manifest offers 2.0.0.0. Execute
// must return 1 in every case, so only the file on disk shows whether the archive was used.
TEST_P(UpdateLauncher, IsReplacedOnlyFromASafeArchive)
{
    QTemporaryDir dir;
    const QString app = dir.path() + u"/"_s;
    ASSERT_TRUE(QFile::copy(test::FakeClientGood1(), app + u"VelmorFmBoot"_s));
    const Keys keys;
    const QByteArray archive = test::ZipBytes(GetParam().entries);
    const QByteArray manifest =
        test::ManifestXml(1, {{u"VelmorFmBoot"_s, u"2.0.0.0"_s, u"VelmorFmBoot.zip"_s, archive}});
    test::LoopbackHttpServer server;
    const auto reply = [](const QByteArray &body) {
        test::CannedReply r;
        r.body = body;
        return r;
    };
    server.setReply("/update/UpdateInfo2.xml", reply(manifest));
    server.setReply("/update/UpdateInfo2.xml.sig", reply(keys.ours.sign(manifest)));
    server.setReply("/update/VelmorFmBoot.zip", reply(archive));

    TUpdate update({server.baseUrl() + u"/update/UpdateInfo2.xml"_s, app + u"update/"_s, app,
                    keys.ours.publicBase64(), 2, 10});
    EXPECT_EQ(update.Execute(), 1);
    const QString expected = GetParam().replaced ? test::FakeClientGood2() : test::FakeClientGood1();
    EXPECT_EQ(test::ReadBytes(app + u"VelmorFmBoot"_s), test::ReadBytes(expected));
    // An unlisted entry must not be extracted, neither beside the program nor in its temp folder.
    EXPECT_FALSE(QFileInfo::exists(app + u"evil"_s));
    EXPECT_FALSE(QFileInfo::exists(app + u"temp/evil"_s));
}

// NotNewer ships the same program already installed. Unlisted adds a stray file beside a good one.
// Link ships VelmorFmBoot as a symlink to /bin/sh, which must not replace the installed file.
INSTANTIATE_TEST_SUITE_P(
    Archives, UpdateLauncher,
    ::testing::Values(
        LauncherCase{"Newer", {{u"VelmorFmBoot"_s, test::ReadBytes(test::FakeClientGood2())}}, true},
        LauncherCase{"NotNewer", {{u"VelmorFmBoot"_s, test::ReadBytes(test::FakeClientGood1())}}, false},
        LauncherCase{"Unlisted",
                     {{u"VelmorFmBoot"_s, test::ReadBytes(test::FakeClientGood2())}, {u"evil"_s, "x"}}, false},
        LauncherCase{"Link", {{u"VelmorFmBoot"_s, "/bin/sh", test::kSymlinkMode}}, false}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
} // namespace velmor
