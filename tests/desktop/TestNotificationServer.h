#pragma once
// What a desktop's notification daemon offers on the bus, recording every Notify call; a
// click is the ActionInvoked signal a daemon sends.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace velmor::test {

struct ShownNotification
{
    QString app;
    uint replaces;
    QString body;
    QStringList actions;
};

class TestNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit TestNotificationServer(QDBusConnection bus);

    QList<ShownNotification> Calls;

    void Click(uint id);

public Q_SLOTS:
    // An id of its own for a new notification, the same one when it replaces one.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout);
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    void CloseNotification(uint) {}

private:
    QDBusConnection m_bus;
};

} // namespace velmor::test
