#pragma once
// Desktop notifications (org.freedesktop.Notifications) for the pushes a user acts on: a
// private message, a mention, the host's reply to a note, a new fan. They show only while
// the client's windows are out of sight (hidden to the tray or minimised, but not hidden by
// the boss key) and the user has not turned them off. A flood is gathered: the first push
// shows at once, the ones that follow within kGatherMs update that same notification once.
// Clicking it opens the window that shows the latest of them.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TIMData;

namespace velmor {

struct TClientContext;

enum class TPushNotice { PrivateMessage, Mention, NoteReply, NewFan };

class TDesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int kGatherMs = 2000;
    static inline const QString kServiceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kObjectPath = QStringLiteral("/org/freedesktop/Notifications");

    // The defaults below read the data module of `context`.
    TDesktopNotifier(const TClientContext &context, const QDBusConnection &bus, QObject *parent = nullptr);

    // Whether the client is in sight; by default: the main or the mini window is visible and
    // not minimised, or the boss key has hidden them (a notification would betray it).
    std::function<bool()> ClientInSight;
    // The user's option; by default the logged-in user's TDesktopOptions value.
    std::function<bool()> Enabled;
    // Opens the window for a clicked notification.
    std::function<void(TPushNotice kind)> Open;

    // A record the main window has handled; the kinds above become notices.
    void PushHandled(const TIMData &data);
    void Notice(TPushNotice kind);

    // The notification last shown, 0 when none is open.
    uint ShownId() const { return m_shownId; }

private Q_SLOTS:
    // Signals of the notification server (connected by name, as QtDBus requires).
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);

private:
    void send();
    QString body() const;
    bool countChanged(QString &last, const QString &count);

    QDBusConnection m_bus;
    QTimer m_gather;
    QHash<TPushNotice, int> m_pending;
    TPushNotice m_latest = TPushNotice::PrivateMessage;
    TPushNotice m_shownKind = TPushNotice::PrivateMessage;
    uint m_shownId = 0;
    QString m_lastMentionCount;
    QString m_lastFanCount;
};

} // namespace velmor
