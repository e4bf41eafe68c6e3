// The base services every layer relies on: settings, the in-flight request registry and
// the release manager.

#include "AppSettings.h"
#include "QtTestPrinters.h"
#include "TestEnv.h"
#include "uNetRequests.h"
#include "uReleaseManager.h"

#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace velmor;

TEST(AppSettingsTest, MissingFileGivesTheLocalStackDefaults)
{
    // The temporary directory is empty, so the file does not exist. readFile must then give the
    // same hosts as defaults(), which point at loopback and carry a non-empty password key
    // constant.
    QTemporaryDir dir;
    const AppSettings s = AppSettings::readFile(dir.filePath(QStringLiteral("none.ini")));
    const AppSettings d = AppSettings::defaults();
    EXPECT_EQ(s.UserReadHost, d.UserReadHost);
    EXPECT_EQ(s.BrokerAddress, d.BrokerAddress);
    EXPECT_TRUE(d.UserReadHost.startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_FALSE(d.PasswordKeyConstant.isEmpty());
}

TEST(AppSettingsTest, FileValuesOverrideKeyByKeyAndLoadPutsThemInForce)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("velmorfm.ini"));
    {
        // The QSettings object sits in its own block so it writes the file out when destroyed,
        // before load reads it.
        QSettings file(ini, QSettings::IniFormat);
        file.setValue(QStringLiteral("Service/ImageHost"), QStringLiteral("img.example"));
        file.setValue(QStringLiteral("Player/VlcOptions"), QStringList{QStringLiteral("--aout=dummy"), QStringLiteral("-q")});
    }
    // The values in force are saved and put back with set at the end so that later tests see them
    // unchanged.
    const AppSettings saved = AppSettings::get();
    AppSettings::load(ini);
    EXPECT_EQ(AppSettings::get().ImageHost, QStringLiteral("img.example"));
    EXPECT_EQ(AppSettings::get().VlcOptions, QStringList({QStringLiteral("--aout=dummy"), QStringLiteral("-q")}));
    EXPECT_EQ(AppSettings::get().StreamUrl, AppSettings::defaults().StreamUrl);
    AppSettings::set(saved);
}

// A worker in the middle of a call (or the client context) keeps the reference that `get`
// gave it while the UI thread puts other values in force: the reference must go on showing
// the values it was given, not freed memory.
TEST(AppSettingsTest, ValuesReplacedBySetStayReadableThroughAnEarlierReference)
{
    // `held` is taken between the two set calls. The second set must leave the first values
    // readable through `held` while get() shows the new ones.
    const AppSettings saved = AppSettings::get();
    AppSettings first = saved;
    first.ImageHost = QStringLiteral("first.example");
    AppSettings::set(first);
    const AppSettings &held = AppSettings::get();
    AppSettings second = saved;
    second.ImageHost = QStringLiteral("second.example");
    AppSettings::set(second);
    EXPECT_EQ(held.ImageHost, QStringLiteral("first.example"));
    EXPECT_EQ(AppSettings::get().ImageHost, QStringLiteral("second.example"));
    AppSettings::set(saved);
}

TEST(AppSettingsTest, WriteThenReadKeepsEveryValue)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("out.ini"));
    AppSettings s = AppSettings::defaults();
    s.UserReadHost = QStringLiteral("http://u.example/read");
    s.MessageWriteHost = QStringLiteral("http://m.example/write");
    s.ImageHostAddress = QStringLiteral("10.1.2.3");
    // The password and key hold characters that an ini file treats specially (',', '=', ';', '#',
    // '+', '/'). MaxPicturePixels is 5e9, above the 32-bit range of about 4.29e9, so the round
    // trip also checks that it is not truncated.
    s.BrokerPassword = QStringLiteral("p,w=d;#x");
    s.UpdatePublicKey = QStringLiteral("AAAA+/==");
    s.VlcOptions = {QStringLiteral("--no-video")};
    s.CallDeadlineMs = 1234;
    s.MaxPicturePixels = 5'000'000'000;
    AppSettings::writeFile(s, ini);
    const AppSettings r = AppSettings::readFile(ini);
    EXPECT_EQ(r.UserReadHost, s.UserReadHost);
    EXPECT_EQ(r.MessageWriteHost, s.MessageWriteHost);
    EXPECT_EQ(r.ImageHostAddress, s.ImageHostAddress);
    EXPECT_EQ(r.BrokerPassword, s.BrokerPassword);
    EXPECT_EQ(r.UpdatePublicKey, s.UpdatePublicKey);
    EXPECT_EQ(r.VlcOptions, s.VlcOptions);
    EXPECT_EQ(r.CallDeadlineMs, 1234);
    EXPECT_EQ(r.MaxPicturePixels, 5'000'000'000);
}

TEST(AppSettingsTest, LimitsComeFromTheFileAndNonsenseKeepsTheDefaults)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("velmorfm.ini"));
    {
        QSettings file(ini, QSettings::IniFormat);
        // Valid numbers are taken from the file, while a word, a negative number and zero each
        // fall back to the default. The defaults are 16 MiB (16777216 bytes) and 60000 ms.
        file.setValue(QStringLiteral("Transport/MaxAnswerBytes"), 1048576);
        file.setValue(QStringLiteral("Transport/CallDeadlineMs"), QStringLiteral("soon"));
        file.setValue(QStringLiteral("Pictures/MaxBytes"), -5);
        file.setValue(QStringLiteral("Pictures/MaxPixels"), 0);
    }
    const AppSettings s = AppSettings::readFile(ini);
    const AppSettings d = AppSettings::defaults();
    EXPECT_EQ(s.MaxAnswerBytes, 1048576);
    EXPECT_EQ(s.CallDeadlineMs, d.CallDeadlineMs);
    EXPECT_EQ(s.MaxPictureBytes, d.MaxPictureBytes);
    EXPECT_EQ(s.MaxPicturePixels, d.MaxPicturePixels);
    EXPECT_EQ(d.MaxAnswerBytes, 16 * 1024 * 1024);
    EXPECT_EQ(d.CallDeadlineMs, 60000);
}

namespace {

// Counts Disconnect calls. The counter is atomic because the concurrent test reads it while aborts
// come from another thread.
class CountingClient : public TAbortableClient
{
public:
    void Disconnect() override { ++disconnects; }
    std::atomic<int> disconnects{0};
};

} // namespace

TEST(NetRequestRegistryTest, FirstEntryOfAnIdWinsAndAbortsOnce)
{
    TNetRequestRegistry registry;
    CountingClient first, second;
    registry.RegisterNetRequest(QStringLiteral("r1"), &first);
    // A second registration under the same id keeps the first client. An abort disconnects that
    // client once and removes the entry, and aborting it again or aborting an unknown id does
    // nothing.
    registry.RegisterNetRequest(QStringLiteral("r1"), &second);
    registry.AbortNetRequest(QStringLiteral("r1"));
    EXPECT_EQ(first.disconnects, 1);
    EXPECT_EQ(second.disconnects, 0);
    EXPECT_FALSE(registry.IsRegistered(QStringLiteral("r1")));
    registry.AbortNetRequest(QStringLiteral("r1"));
    registry.AbortNetRequest(QStringLiteral("unknown"));
    EXPECT_EQ(first.disconnects, 1);
}

TEST(NetRequestRegistryTest, UnregisteredCallCannotBeAborted)
{
    TNetRequestRegistry registry;
    CountingClient client;
    registry.RegisterNetRequest(QStringLiteral("r1"), &client);
    // One client is registered under two ids. Unregistering one id must not touch the other, and
    // an unregistered id can no longer disconnect the client.
    registry.RegisterNetRequest(QStringLiteral("r2"), &client);
    registry.UnregisterNetRequest(QStringLiteral("r1"));
    registry.AbortNetRequest(QStringLiteral("r1"));
    EXPECT_EQ(client.disconnects, 0);
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("r2")));
}

TEST(NetRequestRegistryTest, WorkersAndAbortsRunConcurrently)
{
    TNetRequestRegistry registry;
    constexpr int kWorkers = 8;
    constexpr int kRounds = 500;
    std::vector<std::unique_ptr<CountingClient>> clients;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < kWorkers; ++w) {
        clients.push_back(std::make_unique<CountingClient>());
        CountingClient *client = clients.back().get();
        // Each worker registers and then unregisters 500 ids of its own, while the main thread
        // aborts the same ids. Whether an abort reaches a live entry depends on timing, so the
        // checks only require that the last ids are gone and that disconnects stay at or below one
        // per round.
        threads.emplace_back(QThread::create([&registry, client, w] {
            for (int i = 0; i < kRounds; ++i) {
                const QString id = QStringLiteral("w%1-%2").arg(w).arg(i);
                registry.RegisterNetRequest(id, client);
                registry.UnregisterNetRequest(id);
            }
        }));
        threads.back()->start();
    }
    for (int i = 0; i < kRounds; ++i) {
        for (int w = 0; w < kWorkers; ++w)
            registry.AbortNetRequest(QStringLiteral("w%1-%2").arg(w).arg(i));
    }
    for (auto &thread : threads)
        ASSERT_TRUE(thread->wait(10000));
    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_FALSE(registry.IsRegistered(QStringLiteral("w%1-%2").arg(w).arg(kRounds - 1)));
        EXPECT_LE(clients[w]->disconnects, kRounds);
    }
}

namespace {

QObject *releasable(QObject *parent = nullptr)
{
    auto *object = new QObject(parent);
    // Tag 0 marks the object as still busy. The manager frees it only after its Tag is set to
    // kReleaseTagDone.
    object->setProperty("Tag", 0);
    return object;
}

} // namespace

TEST(ReleaseManagerTest, SweepFreesOnlyObjectsWhoseTagIsOne)
{
    TDMReleaseManager manager;
    QPointer<QObject> done = releasable();
    QPointer<QObject> busy = releasable();
    manager.Release(done);
    manager.Release(busy);
    done->setProperty("Tag", kReleaseTagDone);
    // The sweep runs on its own, so the test polls for up to 2500 ms. The busy object stays
    // pending and gives a count of 1.
    EXPECT_TRUE(test::waitUntil([&] { return done.isNull(); }, 2500));
    EXPECT_FALSE(busy.isNull());
    EXPECT_EQ(manager.PendingCount(), 1);
}

TEST(ReleaseManagerTest, ReleaseFromAWorkerThenSweepOnTheOwningThread)
{
    TDMReleaseManager manager;
    QPointer<QObject> object = releasable();
    QObject *raw = object.data();
    // Release is called on a worker thread. tmr1Timer is then called directly on this thread, so
    // the sweep frees the object at once with no waiting.
    std::unique_ptr<QThread> worker(QThread::create([&manager, raw] { manager.Release(raw); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    object->setProperty("Tag", kReleaseTagDone);
    manager.tmr1Timer();
    EXPECT_TRUE(object.isNull());
}

TEST(ReleaseManagerTest, ReleaseByParentFreesThatParentsChildrenAtOnce)
{
    TDMReleaseManager manager;
    QObject window, other;
    QPointer<QObject> child = releasable(&window);
    QPointer<QObject> stranger = releasable(&other);
    manager.Release(child);
    manager.Release(stranger);
    // The child is freed at once even though its Tag is still 0. An object with a different parent
    // stays.
    manager.ReleaseByParent(&window);
    EXPECT_TRUE(child.isNull());
    EXPECT_FALSE(stranger.isNull());
}

TEST(ReleaseManagerTest, ObjectGoneWithItsParentIsDroppedAndTheRestFreedAtTheEnd)
{
    QPointer<QObject> pending = releasable();
    {
        TDMReleaseManager manager;
        auto parent = std::make_unique<QObject>();
        QObject *child = releasable(parent.get());
        manager.Release(child);
        manager.Release(pending);
        // The child dies with its parent. The sweep drops it from the list without freeing it
        // again, leaving only `pending`. The manager's destructor then frees `pending` even though
        // its Tag was never set to done.
        parent.reset();
        child = nullptr;
        manager.tmr1Timer();
        EXPECT_EQ(manager.PendingCount(), 1);
    }
    EXPECT_TRUE(pending.isNull());
}
