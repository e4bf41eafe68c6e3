#pragma once
// Deployment values of one install, read once from velmorfm.ini beside the executable.

#include <QString>
#include <QStringList>

namespace velmor {

struct AppSettings
{
    QString UserReadHost;
    QString UserWriteHost;
    QString PasswordHost;
    QString ChannelReadHost;
    QString ChannelWriteHost;
    QString MessageReadHost;
    QString MessageWriteHost;
    QString ImageHost;         // host name of the picture server as it appears in URLs
    QString ImageHostAddress;  // the same server by its numeric address
    QString BrokerAddress;     // "host:port" of the STOMP broker
    QString BrokerPassword;
    QString StreamUrl;
    QStringList VlcOptions;    // extra libVLC arguments, e.g. --aout=dummy on headless machines
    QString UpdateManifestUrl;
    QString UpdatePublicKey;   // base64 Ed25519 key that signs update manifests
    qint64 UpdateCheckIntervalMs = 600000;  // between two update checks of the running client
    qint64 UpdateStartConfirmMs = 60000;   // how long the launcher waits for a new client to start well
    QString PasswordKeyConstant;

    // Limits on what the network may send (a value below 1 in the ini takes the default):
    // far above any answer, picture or call the service makes, far below what would
    // exhaust the machine.
    qint64 MaxAnswerBytes = 16 * 1024 * 1024;  // largest answer body of one call
    qint64 CallDeadlineMs = 60 * 1000;         // longest call, however steadily data arrives
    qint64 MaxPictureBytes = 8 * 1024 * 1024;  // largest picture download
    qint64 MaxPicturePixels = 25'000'000;      // largest width x height a picture may declare

    // The values in force: the first call reads the ini file named by VELMOR_INI, or else
    // velmorfm.ini in the application folder; missing keys take the local-stack defaults.
    // Safe from any thread; the values referred to never change and stay valid after a
    // later `set` or `load`.
    static const AppSettings &get();

    // Reads another file and makes it the values in force (tests, and the stack script's
    // generated file). Call from the UI thread before workers that read settings start.
    static void load(const QString &iniPath);

    // Replaces the values in force as a whole (tests); callers of `get` see the new ones.
    static void set(const AppSettings &settings);

    static AppSettings defaults();
    static AppSettings readFile(const QString &iniPath);
    static void writeFile(const AppSettings &settings, const QString &iniPath);
};

} // namespace velmor
