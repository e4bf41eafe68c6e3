#include "AppSettings.h"

#include "SettingsKeys.h"
#include "uKwoPublicInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <mutex>

namespace velmor {
namespace {

struct Entry
{
    const QString &key;
    QString AppSettings::*text = nullptr;
};

const Entry kTextEntries[] = {
    {keys::kUserReadHost, &AppSettings::UserReadHost},
    {keys::kUserWriteHost, &AppSettings::UserWriteHost},
    {keys::kPasswordHost, &AppSettings::PasswordHost},
    {keys::kChannelReadHost, &AppSettings::ChannelReadHost},
    {keys::kChannelWriteHost, &AppSettings::ChannelWriteHost},
    {keys::kMessageReadHost, &AppSettings::MessageReadHost},
    {keys::kMessageWriteHost, &AppSettings::MessageWriteHost},
    {keys::kImageHost, &AppSettings::ImageHost},
    {keys::kImageHostAddress, &AppSettings::ImageHostAddress},
    {keys::kBrokerAddress, &AppSettings::BrokerAddress},
    {keys::kBrokerPassword, &AppSettings::BrokerPassword},
    {keys::kStreamUrl, &AppSettings::StreamUrl},
    {keys::kUpdateManifestUrl, &AppSettings::UpdateManifestUrl},
    {keys::kUpdatePublicKey, &AppSettings::UpdatePublicKey},
    {keys::kPasswordKeyConstant, &AppSettings::PasswordKeyConstant},
};

// Whole numbers above zero; anything else keeps the default.
struct NumberEntry
{
    const QString &key;
    qint64 AppSettings::*number = nullptr;
};

const NumberEntry kNumberEntries[] = {
    {keys::kUpdateCheckIntervalMs, &AppSettings::UpdateCheckIntervalMs},
    {keys::kUpdateStartConfirmMs, &AppSettings::UpdateStartConfirmMs},
    {keys::kMaxAnswerBytes, &AppSettings::MaxAnswerBytes},
    {keys::kCallDeadlineMs, &AppSettings::CallDeadlineMs},
    {keys::kMaxPictureBytes, &AppSettings::MaxPictureBytes},
    {keys::kMaxPicturePixels, &AppSettings::MaxPicturePixels},
};

std::mutex g_mutex;
std::unique_ptr<AppSettings> g_current;

QString defaultIniPath()
{
    const QString fromEnv = qEnvironmentVariable("VELMOR_INI");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // A packaged install is read-only: a user's own file overrides the shipped one.
    const QString userFile = GetUserDataPath() + QStringLiteral("velmorfm.ini");
    if (IsPackagedBuild() && QFileInfo::exists(userFile))
        return userFile;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/velmorfm.ini");
}

} // namespace

AppSettings AppSettings::defaults()
{
    // The development values: the local stack that scripts/stack starts.
    const QString service = QStringLiteral("http://127.0.0.1:18080");
    AppSettings s;
    s.UserReadHost = s.UserWriteHost = s.PasswordHost = service;
    s.ChannelReadHost = s.ChannelWriteHost = service;
    s.MessageReadHost = s.MessageWriteHost = service;
    s.ImageHost = QStringLiteral("localhost");
    s.ImageHostAddress = QStringLiteral("127.0.0.1");
    s.BrokerAddress = QStringLiteral("127.0.0.1:61613");
    s.BrokerPassword = QStringLiteral("kestrel_pq_*^~");
    s.StreamUrl = QStringLiteral("http://127.0.0.1:18000/live.mp3");
    s.UpdateManifestUrl = service + QStringLiteral("/update/UpdateInfo2.xml");
    s.PasswordKeyConstant = QStringLiteral("vfm#k1");
    return s;
}

AppSettings AppSettings::readFile(const QString &iniPath)
{
    AppSettings s = defaults();
    QSettings ini(iniPath, QSettings::IniFormat);
    for (const Entry &e : kTextEntries)
        s.*e.text = ini.value(e.key, s.*e.text).toString();
    s.VlcOptions = ini.value(keys::kVlcOptions, s.VlcOptions).toStringList();
    for (const NumberEntry &e : kNumberEntries) {
        bool ok = false;
        const qint64 value = ini.value(e.key).toLongLong(&ok);
        if (ok && value > 0)
            s.*e.number = value;
    }
    return s;
}

void AppSettings::writeFile(const AppSettings &settings, const QString &iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    for (const Entry &e : kTextEntries)
        ini.setValue(e.key, settings.*e.text);
    ini.setValue(keys::kVlcOptions, settings.VlcOptions);
    for (const NumberEntry &e : kNumberEntries)
        ini.setValue(e.key, settings.*e.number);
    ini.sync();
}

const AppSettings &AppSettings::get()
{
    std::lock_guard lock(g_mutex);
    if (!g_current)
        g_current = std::make_unique<AppSettings>(readFile(defaultIniPath()));
    return *g_current;
}

void AppSettings::load(const QString &iniPath)
{
    set(readFile(iniPath));
}

void AppSettings::set(const AppSettings &settings)
{
    std::lock_guard lock(g_mutex);
    g_current = std::make_unique<AppSettings>(settings);
}

} // namespace velmor
