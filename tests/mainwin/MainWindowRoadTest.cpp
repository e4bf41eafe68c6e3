// The road a user takes, on a real X server: the home window logs in against the local
// stack, the boot form opens the main window with the stream playing and the chat room
// shown, then the mini window. Screenshots of both land in <build>/mainwin-shots/, and the
// client's resident memory is compared with a minimal Qt Widgets program.

#include "KwoEdit.h"
#include "KwoScrollBoxNew.h"
#include "uBlogA.h"
#include "uBootFrm.h"
#include "uClientConfig.h"
#include "uHomeFrm.h"
#include "uKwoNetImage.h"
#include "uMainFrm.h"
#include "uMainSmallFrm.h"
#include "uMusicPlayFrm.h"
#include "uPlayerStrip.h"
#include "uPublicData.h"
#include "uKwoThreadObj.h"
#include "uSysConfig.h"
#include "VelmorFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "MainWinTestSupport.h"
#include "TestEnv.h"

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

qint64 residentKb(const QString &statusFile)
{
    QFile status(statusFile);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Runs a program to its end while this process keeps painting; its standard output.
QString runWhilePainting(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool screenshot(const QString &file)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile::remove(file);
    runWhilePainting(test::binaryDir() + u"/tools/screenshot/velmor-shot"_s, {file});
    return QFileInfo(file).size() > 0;
}

class MainFrmRoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        test::UseStackSettings();
        RegisterVelmorFonts(); // the client's fonts, as its entry registers them
    }

    QTemporaryDir configDir;
    TClientConfigOpt clientConfig{configDir.path() + u"/"_s};
    TSysConfigOpt sysConfig{configDir.path() + u"/"_s};
    TDataModule1 dataModule;
};

TEST_F(MainFrmRoad, LoginOpensTheMainWindowPlayingWithTheChatRoomThenTheMiniWindow)
{
    TfrmBoot boot(TBootWindowFactories{
        .NewHome = [this] { return new TfrmHome(&clientConfig, &sysConfig); },
        .NewMain = [this] { return new TfrmMain(&clientConfig); },
        .NewMini = [this] { return new TfrmMainSmall(&clientConfig); },
        .NewPrograms = {},
    });
    boot.FormCreate();
    auto *home = qobject_cast<TfrmHome *>(boot.Home());
    ASSERT_TRUE(home);
    home->KwoEditUser->setText(test::kLoginName);
    home->KwoEditUser->SetInputLook(true);
    home->KwoEditPwd->setText(test::kPassword);
    home->KwoEditPwd->SetInputLook(true);
    home->imgLoginClick();

    ASSERT_TRUE(test::waitUntil([&] { return boot.Main() != nullptr; }, 15000));
    auto *main = qobject_cast<TfrmMain *>(boot.Main());
    ASSERT_TRUE(main);
    EXPECT_TRUE(test::waitUntil([&] { return main->sbxMyInfo->GetCount(1) > 0; }, 15000));
    EXPECT_TRUE(test::waitUntil([] { return frmPlayMusic().GetPlayState(false) == PlayState::kPlaying; }, 20000));
    EXPECT_TRUE(test::waitUntil([&] { return main->Strip->lblItemName->text() != u"读取中..."_s; }, 15000));
    EXPECT_TRUE(DataModule1().CurrentItemInfo != nullptr);
    // The pictures of the panels and of the programme arrive before the screenshot.
    test::waitUntil([&] { return main->Strip->netImgItemPic->LoadStatus() == lsLoadSucc; }, 15000);
    test::waitUntil([] { return RunningWorkerCount() == 0; }, 15000);
    QCoreApplication::processEvents();

    const QString shots = test::binaryDir() + u"/mainwin-shots/"_s;
    EXPECT_TRUE(screenshot(shots + u"main.png"_s));

    const qint64 clientKb = residentKb(u"/proc/self/status"_s);
    const QString minimalOut = runWhilePainting(test::binaryDir() + u"/tests/mainwin/velmor-minimal-window"_s,
                                                {u"--rss-after-ms"_s, u"1500"_s});
    const qint64 minimalKb = minimalOut.split(u' ').value(0).toLongLong();
    ASSERT_GT(clientKb, 0);
    ASSERT_GT(minimalKb, 0);
    std::printf("resident memory after login, chat room shown, stream playing: client %lld kB, "
                "minimal Qt Widgets window %lld kB, ratio %.2f\n",
                static_cast<long long>(clientKb), static_cast<long long>(minimalKb), double(clientKb) / double(minimalKb));
    RecordProperty("client_rss_kb", std::to_string(clientKb));
    RecordProperty("minimal_rss_kb", std::to_string(minimalKb));

    main->imgSimpleClick();
    auto *mini = qobject_cast<TfrmMainSmall *>(boot.Mini());
    ASSERT_TRUE(mini);
    EXPECT_TRUE(test::waitUntil([&] { return mini->isVisible() && !main->isVisible(); }));
    test::waitUntil([] { return false; }, 1000);
    EXPECT_TRUE(screenshot(shots + u"mini.png"_s));
}

} // namespace
