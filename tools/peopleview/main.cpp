// velmor-peopleview: logs in to the service as a user and opens the personal-info window of
// a user, or the settings window on one of its tabs, so that a person can look at them.
//
//   velmor-peopleview [--ini velmorfm.ini] [--user LOGIN] [--password PW]
//                     [--of USERID | --settings 1..4] [--screenshot out.png]

#include "AppSettings.h"
#include "RunCall.h"
#include "UserProtocol.h"
#include "VelmorFonts.h"
#include "uPersonalInfoFrm.h"
#include "uPublicData.h"
#include "uSysSettings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// Pictures load after the profile: the shot waits this long once the window has its data.
constexpr int kPicturesMs = 2500;

void shootLater(QWidget *window, const QString &file)
{
    if (file.isEmpty())
        return;
    QTimer::singleShot(kPicturesMs, window, [window, file] {
        window->grab().save(file);
        QApplication::quit();
    });
}

void open(const QCommandLineParser &args)
{
    const QString ownId = DataModule1().LoginResponse->data.ui_id;
    const QString shot = args.value(u"screenshot"_s);
    if (args.isSet(u"settings"_s)) {
        TfrmSettings &settings = GetSettingsWindow(GlobalClientContext());
        settings.show();
        TImage *const tabs[] = {settings.imgP1, settings.imgP2, settings.imgP3, settings.imgP4};
        settings.imgP1Click(tabs[qBound(1, args.value(u"settings"_s).toInt(), 4) - 1]);
        shootLater(&settings, shot);
        return;
    }
    TfrmPersonalInfo *window = OpenPersonalInfo(GlobalClientContext(), args.value(u"of"_s).isEmpty() ? ownId : args.value(u"of"_s), ownId);
    QObject::connect(window, &TfrmPersonalInfo::ProfileAnswered, window, [window, shot] { shootLater(window, shot); });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOptions({
        {u"ini"_s, u"Settings file (default: velmorfm.ini beside the program)."_s, u"file"_s},
        {u"user"_s, u"Login name or e-mail."_s, u"login"_s, u"xiaoming@velmor.local"_s},
        {u"password"_s, u"Password."_s, u"password"_s, u"velmor123"_s},
        {u"of"_s, u"User whose personal information to show (default: the own)."_s, u"id"_s},
        {u"settings"_s, u"Open the settings window on this tab (1 profile, 2 password, 3 avatar, 4 options)."_s,
         u"tab"_s},
        {u"screenshot"_s, u"Save the window to this PNG once it has its data, then quit."_s, u"file"_s},
    });
    args.process(app);
    if (args.isSet(u"ini"_s))
        AppSettings::load(args.value(u"ini"_s));
    RegisterVelmorFonts();
    TDataModule1 dataModule;

    TUserLoginRequest request;
    request.loginname = args.value(u"user"_s);
    request.password = args.value(u"password"_s);
    RunCall<TUserLoginRequest, TUserLoginResponse>(
        &app, std::move(request), &UserLogin, [&args](const TUserLoginRequest &, TUserLoginResponse &answer) {
            if (answer.status != kStatusSuccess) {
                std::fprintf(stderr, "login failed: %s %s\n", qPrintable(answer.status), qPrintable(answer.error));
                QApplication::exit(1);
                return;
            }
            DataModule1().LoginResponse = std::make_unique<TUserLoginResponse>(std::move(answer));
            open(args);
        });
    return app.exec();
}
