#include "AppSettings.h"

#include "SettingsKeys.h"
#include "uKwoPublicInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <mutex>
#include <vector>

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

// Every set of values ever in force, the last one current. A caller keeps the reference that
// `get` returned (a worker in the middle of a call, the client context), so values that a
// later `set` replaced stay alive to the end of the program; `set` happens a few times at
// most (tests, the stack script's file).
std::mutex g_mutex;
std::vector<std::unique_ptr<const AppSettings>> g_inForce;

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
    if (g_inForce.empty())
        g_inForce.push_back(std::make_unique<const AppSettings>(readFile(defaultIniPath())));
    return *g_inForce.back();
}

void AppSettings::load(const QString &iniPath)
{
    set(readFile(iniPath));
}

void AppSettings::set(const AppSettings &settings)
{
    auto values = std::make_unique<const AppSettings>(settings);
    std::lock_guard lock(g_mutex);
    g_inForce.push_back(std::move(values));
}

} // namespace velmor
