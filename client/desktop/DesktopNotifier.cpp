/*
 * Turns handled push records into freedesktop notifications. PushHandled picks a kind per record,
 * and Notice drops it when the bus is down, the client is in sight or the user turned
 * notifications off; otherwise it counts the kind in m_pending. A send shows the counts, clears
 * them and starts the gather timer. Notices that arrive while the timer runs only add to the
 * counts, and the timeout sends them as one update of the same notification id. Server signals for
 * that id either open the latest kind or forget the id.
 */
#include "DesktopNotifier.h"

#include "ChannelProtocol.h"
#include "ClientContext.h"
#include "DesktopOptions.h"
#include "GetPieceVo.h"
#include "KindCodes.h"
#include "ServiceError.h"
#include "uIMProc.h"
#include "uPublicData.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

Q_LOGGING_CATEGORY(lcDesktop, "velmor.desktop")

const QString kInterface = u"org.freedesktop.Notifications"_s;
const QString kDefaultAction = u"default"_s;
// Let the server keep it as long as its own rule says.
constexpr int kServerTimeout = -1;

QString textOf(TPushNotice kind)
{
    switch (kind) {
    case TPushNotice::PrivateMessage: return u"你收到了新的私信"_s;
    case TPushNotice::Mention: return u"有人@了你"_s;
    case TPushNotice::NoteReply: return u"主持人回复了你的小纸条"_s;
    case TPushNotice::NewFan: return u"你有新的粉丝"_s;
    }
    return {};
}

bool windowInSight(const QWidget *window)
{
    return window && window->isVisible() && !window->isMinimized();
}

bool clientInSight(const TDataModule1 &module)
{
    // Whenever BossKeyShown is false, the client counts as in sight whatever its windows show;
    // only when it is true do the two windows decide.
    return !module.BossKeyShown || windowInSight(module.MainFormRef) || windowInSight(module.MiniFormRef);
}

bool userWantsNotifications(const TDataModule1 &module)
{
    return TDesktopOptions().NotificationsOn(module.LoginResponse->data.ui_loginname);
}

// A body the main window drops (not a note reply) announces nothing here either.
bool isNoteReply(const QString &body)
{
    // GetPiece throws ServiceError on a body it cannot read, and only a body it can read counts as
    // a note reply.
    TGetPieceResponse piece;
    try {
        GetPiece(body, piece);
    } catch (const ServiceError &) {
        return false;
    }
    return true;
}

} // namespace

TDesktopNotifier::TDesktopNotifier(const TClientContext &context, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , ClientInSight([&module = context.DataModule] { return clientInSight(module); })
    , Enabled([&module = context.DataModule] { return userWantsNotifications(module); })
    , m_bus(bus)
{
    // The timer is single-shot, and send restarts it, so the gather window is the kGatherMs after
    // the latest send.
    m_gather.setSingleShot(true);
    m_gather.setInterval(kGatherMs);
    connect(&m_gather, &QTimer::timeout, this, [this] {
        if (!m_pending.isEmpty())
            send();
    });
    if (!m_bus.isConnected())
        return;
    m_bus.connect({}, kObjectPath, kInterface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect({}, kObjectPath, kInterface, u"NotificationClosed"_s, this, SLOT(onNotificationClosed(uint, uint)));
}

bool TDesktopNotifier::countChanged(QString &last, const QString &count)
{
    // An unchanged count is no news, and a change to empty or "0" is remembered but announced
    // nothing. For example, "2" after "0" notifies, and a second "2" does not.
    if (count == last)
        return false;
    last = count;
    return !count.isEmpty() && count != u"0"_s;
}

void TDesktopNotifier::PushHandled(const TIMData &data)
{
    if (data.MsgType == PushType::kPrivateMessage)
        Notice(TPushNotice::PrivateMessage);
    else if (data.MsgType == PushType::kNoteReply && isNoteReply(data.Body))
        Notice(TPushNotice::NoteReply);
    else if (data.MsgType == PushType::kUserCount && data.CountType == CountType::kMentions && countChanged(m_lastMentionCount, data.Body))
        Notice(TPushNotice::Mention);
    else if (data.MsgType == PushType::kUserCount && data.CountType == CountType::kNewFans && countChanged(m_lastFanCount, data.Body))
        Notice(TPushNotice::NewFan);
}

void TDesktopNotifier::Notice(TPushNotice kind)
{
    if (!m_bus.isConnected() || ClientInSight() || !Enabled())
        return;
    ++m_pending[kind];
    m_latest = kind;
    // The first notice sends at once, and later ones only count until the timeout. For example,
    // three private messages within 2000 ms show the first immediately, then one line with the
    // count 2.
    if (!m_gather.isActive())
        send();
}

QString TDesktopNotifier::body() const
{
    QStringList lines;
    // The lines always come in this fixed order, whatever order the pushes came in. A kind with a
    // count of 0 gets no line.
    for (const TPushNotice kind : {TPushNotice::PrivateMessage, TPushNotice::Mention, TPushNotice::NoteReply,
                                   TPushNotice::NewFan}) {
        const int count = m_pending.value(kind);
        if (count == 1)
            lines << textOf(kind);
        else if (count > 1)
            lines << u"%1（%2）"_s.arg(textOf(kind)).arg(count);
    }
    return lines.join(u'\n');
}

// Replaces the notification still open, so that a flood shows as one.
void TDesktopNotifier::send()
{
    // Notify takes these arguments in order: app name, the id to replace (0 asks for a new
    // notification), icon, summary, body, action key/label pairs, hints and timeout.
    QDBusMessage call = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterface, u"Notify"_s);
    const QVariantMap hints{{u"desktop-entry"_s, u"velmorfm"_s}, {u"category"_s, u"im.received"_s}};
    call << QGuiApplication::applicationDisplayName() << m_shownId << u"velmorfm"_s
         << QGuiApplication::applicationDisplayName() << body() << QStringList{kDefaultAction, u"查看"_s} << hints
         << kServerTimeout;
    // The counts are cleared and the timer started before the reply arrives, so notices made
    // during the call are gathered for the next send.
    m_pending.clear();
    m_shownKind = m_latest;
    m_gather.start();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The returned id is the one the next send replaces and the one clicks are matched against. A
    // failed call keeps the previous id.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError())
            qCWarning(lcDesktop) << "Notify failed:" << reply.error().message();
        else
            m_shownId = reply.value();
        done->deleteLater();
    });
}

void TDesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    // Only the default action of the notification last shown opens anything, and id 0 never
    // matches because it means none is open.
    if (id != 0 && id == m_shownId && action == kDefaultAction && Open)
        Open(m_shownKind);
}

void TDesktopNotifier::onNotificationClosed(uint id, uint)
{
    // Closing an older notification leaves the current id alone. Once the current id is cleared,
    // the next send asks for a new notification.
    if (id == m_shownId)
        m_shownId = 0;
}

} // namespace velmor
