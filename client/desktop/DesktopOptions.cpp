#include "DesktopOptions.h"

#include "uConfigFile.h"

#include <QSettings>

namespace velmor {
namespace {

const QString kNotificationsKey = QStringLiteral("/DesktopNotifications");

// A slash would open a sub-group in the file; the records' file names replace it too.
QString groupOf(const QString &loginName)
{
    return QString(loginName).replace(u'/', u'_').replace(u'\\', u'_');
}

} // namespace

TDesktopOptions::TDesktopOptions(const QString &folder)
    : m_file(config::recordFolder(folder) + QStringLiteral("desktop.ini"))
{
}

bool TDesktopOptions::NotificationsOn(const QString &loginName) const
{
    return QSettings(m_file, QSettings::IniFormat).value(groupOf(loginName) + kNotificationsKey, true).toBool();
}

void TDesktopOptions::SetNotificationsOn(const QString &loginName, bool on)
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(groupOf(loginName) + kNotificationsKey, on);
}

} // namespace velmor
