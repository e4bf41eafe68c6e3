// VelmorFm: the client. Start-up order matters: the data module and the release manager
// exist before any window, and the boot form opens the home window.

#include "ClientContext.h"
#include "DesktopIntegration.h"
#include "VelmorFonts.h"
#include "uBootFrm.h"
#include "uChannelLists.h"
#include "uHomeFrm.h"
#include "uKwoPublicSystem.h"
#include "uMainFrm.h"
#include "uMainFrmLinks.h"
#include "uMainSmallFrm.h"
#include "uMusicPlayFrm.h"
#include "uPersonalInfoFrm.h"
#include "uSysSettings.h"
#include "uPrivateMessageFrm.h"
#include "uProgramsFrm.h"
#include "uPublicData.h"
#include "uReleaseManager.h"
#include "uResPicturePreload.h"
#include "uStartConfirm.h"
#include "uUpdate.h"
#include "uKwoPublicFiles.h"
#include "uKwoPublicInstall.h"

#include <QApplication>

#include <memory>

using namespace velmor;

int main(int argc, char **argv)
{
    const std::jthread fontConfiguration = PreloadFontConfiguration();
    QApplication app(argc, argv);
    // Decoded on the other core while this thread sets up the data module and the home
    // window's controls.
    auto homePictures = std::make_unique<TResPicturePreload>(TfrmHome::FirstPictures());
    const std::jthread sessionBus = ConnectSessionBusAhead();
    RefreshTrayArea();
    QApplication::setApplicationDisplayName(QStringLiteral("Velmor社交电台"));
    // Closing a window never ends the program by itself: the windows decide when it ends.
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterVelmorFonts();

    TDataModule1 dataModule;
    dataModule.MuteNotices = [](bool muted) { frmPlayMusic().SetNoticeMuted(muted); };
    ReleaseManager();
    const TClientContext context = GlobalClientContext();
    InstallComposerLinks(context);
    InstallPersonalInfoLinks(context);
    InstallSettingsLinks(context);
    InstallPrivateMessageLinks(context);
    InstallChannelLinks(context);
    // The session-bus services come with the first main window: connecting to the bus and
    // adding its match rules are waits the home window does not need.
    std::unique_ptr<TDesktopIntegration> desktop;
    TfrmBoot boot(TBootWindowFactories{
        .NewHome = [&context] {
            auto *home = new TfrmHome(context);
            ConfirmGoodStartWhenShown(home, GetAppPath());
            return home;
        },
        .NewMain =
            [&desktop, &context] {
                // A packaged client is updated by the distribution, never by itself.
                auto *main = new TfrmMain(context, SelfUpdateAllowed() ? std::make_shared<TUpdate>() : nullptr);
                if (!desktop)
                    desktop = std::make_unique<TDesktopIntegration>(context);
                desktop->AttachMainWindow(main);
                return main;
            },
        .NewMini = [&context] { return new TfrmMainSmall(context); },
        .NewPrograms = [&context] { return new TfrmPrograms(context); },
    });
    boot.FormCreate();
    homePictures.reset();

    const int result = app.exec();
    RefreshTrayArea();
    return result;
}
