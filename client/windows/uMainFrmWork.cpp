// The main window's periodic work on workers: the heartbeat and the update check.

#include "uMainFrm.h"

#include "HeartbeatVo.h"
#include "KwoTimer.h"
#include "RunCall.h"
#include "UserProtocol.h"
#include "uKwoMsgBox.h"
#include "uKwoPublicFiles.h"
#include "uKwoPublicProcesses.h"

#include <QCoreApplication>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr int kUpdateHandBackMs = 10;
const QString kHeartbeatFlag = u"3"_s;
const QString kLauncherName = u"VelmorFmBoot"_s;
const QString kShortcutName = u"Velmor社交电台"_s;

} // namespace

// The answer is of no interest: the call only tells the service the user is still here.
void TfrmMain::tmrSendHeartBeatTimer()
{
    THeartbeatRequest request;
    request.ui_id = m_ownId;
    request.flag = kHeartbeatFlag;
    PostCall("heartbeat", std::move(request), &SendHeartbeat);
}

void TfrmMain::tmrUpdateTimer()
{
    startUpdateCheck();
}

// One check at a time: a tick while a check runs starts nothing and asks nothing.
void TfrmMain::startUpdateCheck()
{
    if (m_updateRunning)
        return;
    m_updateRunning = true;
    RunWorkThrough(
        tmrUpdateExec, [updater = m_updater] { return updater->CheckForUpdates(); },
        [this](int files) { tmrUpdateExecTimer(files); }, kUpdateHandBackMs);
}

// The running mark stays set while the question is open, so no second check and no second
// question start before the user answered.
void TfrmMain::tmrUpdateExecTimer(int files)
{
    if (files <= 0) {
        m_updateRunning = false;
        return;
    }
    const QString launcher = GetAppPath() + kLauncherName;
    DeleteShortcut(launcher, kShortcutName, sfDesktop);
    CreateShortcut(launcher, kShortcutName, sfDesktop);
    AskRestartForUpdateBox(this, [this, launcher](QMessageBox::StandardButton answer) {
        m_updateRunning = false;
        if (answer != QMessageBox::Yes)
            return;
        // The launcher waits for this very process to end, never for a name.
        QProcess::startDetached(launcher, {u"1"_s, QString::number(QCoreApplication::applicationPid())});
        QCoreApplication::quit();
    });
}

} // namespace velmor
