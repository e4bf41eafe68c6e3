// VelmorFmBoot: the program the user starts. Without arguments it starts the client; with
// "1" and the client's process id (the client hands over after downloading an update) it
// waits for that client to end first. Either way it installs a downloaded update, starts the
// client, and keeps the previous version ready until the new client confirms a good start.
// Before all that it checks that the parts the client cannot run without are there.

#include "AppSettings.h"
#include "uBootClient.h"
#include "uBootControls.h"
#include "uBootInstall.h"
#include "uKwoPublicFiles.h"
#include "uKwoPublicSystem.h"

#include <QApplication>
#include <QMessageBox>

using namespace velmor;

namespace {

// The only window the launcher ever shows; the client is not started after it.
int ReportControlFault(int argc, char **argv, ControlFault fault)
{
    QApplication app(argc, argv);
    const ControlFaultBox box = FaultBox(fault);
    QMessageBox::critical(nullptr, box.caption, box.text);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const ControlFault fault = CheckControls(InstalledControls());
    if (fault != ControlFault::None)
        return ReportControlFault(argc, argv, fault);

    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString appDir = GetAppPath();
    if (args.value(0) == QStringLiteral("1")) {
        WaitForClientToEnd(appDir, args.value(1).toLongLong());
        // An ended client may leave its tray icon behind.
        RefreshTrayArea();
    }

    const AppSettings &settings = AppSettings::get();
    TBootInstall install(appDir, settings.UpdatePublicKey);
    install.Recover();
    const bool switched = install.Install();
    const qint64 client = StartClient(appDir);
    if (!switched)
        return client > 0 ? 0 : 1;
    if (client > 0 && AwaitGoodStart(TUpdateFolder(appDir), client, settings.UpdateStartConfirmMs)) {
        install.Finish();
        return 0;
    }
    install.RollBack(true);
    return StartClient(appDir) > 0 ? 0 : 1;
}
