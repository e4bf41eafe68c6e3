/*
 * Bridges the STOMP client to push handling. A single TDMIMProc, made by StartPush, owns a
 * StompClient and subscribes to a public and a per-user topic on each CONNECTED. It turns each
 * MESSAGE not sent by its own session into a TIMData for the current receiver. Without a receiver,
 * or once the receiver's lifetime object is gone, items go to PushQueue(), a process-wide list
 * guarded by a mutex and bounded to kMaxQueued. The helpers at the end build
 * "host:port:login:passcode" connection strings.
 */
#include "uIMProc.h"

#include "AppSettings.h"
#include "KindCodes.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {

const QByteArray kMessageId = QByteArrayLiteral("message-id");
const QByteArray kSession = QByteArrayLiteral("session");
const QByteArray kReceiptId = QByteArrayLiteral("receipt-id");
const QByteArray kType = QByteArrayLiteral("velmor.type");
const QByteArray kCountType = QByteArrayLiteral("velmor.user_count_type");
const QString kAutoAck = QStringLiteral("auto");

QPointer<TDMIMProc> g_dmIMProc;

QString brokerAddress()
{
    QString address = velmor::AppSettings::get().BrokerAddress;
    if (!address.contains(u':'))
        address += u':';  // an empty port field stands for the STOMP default
    return address;
}

} // namespace

void TIMDataQueue::QueueIMData(TIMData data)
{
    const QMutexLocker locker(&m_lock);
    // A newer user count replaces any queued one of the same count type and goes to the end of the
    // queue.
    if (data.MsgType == velmor::PushType::kUserCount) {
        m_items.removeIf([&data](const TIMData &queued) {
            return queued.MsgType == velmor::PushType::kUserCount && queued.CountType == data.CountType;
        });
    }
    m_items.append(std::move(data));
    // Over the bound, the oldest chat-room line is dropped, or the oldest item when there is none;
    // this can be the item just added.
    if (m_items.size() <= kMaxQueued)
        return;
    const auto chatLine = std::find_if(m_items.cbegin(), m_items.cend(),
                                       [](const TIMData &queued) { return queued.MsgType == velmor::PushType::kChatRoomLine; });
    m_items.erase(chatLine != m_items.cend() ? chatLine : m_items.cbegin());
}

std::optional<TIMData> TIMDataQueue::takeFirst()
{
    const QMutexLocker locker(&m_lock);
    if (m_items.isEmpty())
        return std::nullopt;
    return m_items.takeFirst();
}

QList<TIMData> TIMDataQueue::takeAll()
{
    const QMutexLocker locker(&m_lock);
    return std::exchange(m_items, {});
}

qsizetype TIMDataQueue::count() const
{
    const QMutexLocker locker(&m_lock);
    return m_items.size();
}

TIMDataQueue &PushQueue()
{
    static TIMDataQueue queue;
    return queue;
}

TDMIMProc::TDMIMProc(QObject *parent)
    : QObject(parent)
    , StompClient1(new velmor::StompClient(this))
{
    StompClient1->setConnectionTest(true);
    StompClient1->setConnectionTestInterval(velmor::StompClient::kConnectionTestInterval);
    // ERROR needs nothing here: the client stops the keep-alive and reconnects by itself,
    // and every CONNECTED subscribes again.
    connect(StompClient1, &velmor::StompClient::connected, this, &TDMIMProc::StompClient1Connect);
    connect(StompClient1, &velmor::StompClient::message, this, &TDMIMProc::StompClient1Message);
    connect(StompClient1, &velmor::StompClient::receipt, this, &TDMIMProc::StompClient1Receipt);
    connect(StompClient1, &velmor::StompClient::disconnected, this, [this] { m_subscribedSession.clear(); });
}

void TDMIMProc::setReceiver(TIMDataReceiver *receiver, QObject *lifetime)
{
    m_receiver = receiver;
    m_receiverLifetime = lifetime;
    // Only a receiver given with a lifetime object is checked for being gone; without one the
    // pointer is used as it stands until replaced.
    m_receiverGuarded = lifetime != nullptr;
}

TIMDataReceiver *TDMIMProc::currentReceiver() const
{
    const bool gone = m_receiverGuarded && !m_receiverLifetime;
    return m_receiver && !gone ? m_receiver : &PushQueue();
}

bool TDMIMProc::Start(const QString &connectionString, const QString &userId)
{
    m_connectionString = connectionString;
    m_userId = userId;
    m_subscribedSession.clear();
    // A rejected list returns false without deactivating the client; a valid one restarts it from
    // the first address.
    if (!StompClient1->setAddressList(connectionString))
        return false;
    StompClient1->deactivate();
    return StompClient1->activate();
}

void TDMIMProc::StompClient1Connect(const velmor::StompFrame &frame)
{
    // The session id tags the user subscription's receipt and identifies this connection's own
    // messages in isOwnMessage().
    m_sessionId = QString::fromUtf8(frame.header(kSession));
    StompClient1->subscribe(kPublicTopic, kAutoAck);
    // The broker handles a connection's frames in order, so the receipt of the second
    // subscription confirms both.
    StompClient1->subscribe(kUserTopicPrefix + m_userId, kAutoAck, m_sessionId);
    StompClient1->startKeepAlive();
}

void TDMIMProc::StompClient1Receipt(const velmor::StompFrame &frame)
{
    const QString receiptId = QString::fromUtf8(frame.header(kReceiptId));
    if (receiptId == m_sessionId)
        m_subscribedSession = receiptId;
}

void TDMIMProc::StompClient1Message(const velmor::StompFrame &frame)
{
    if (isOwnMessage(QString::fromUtf8(frame.header(kMessageId))))
        return;
    TIMData data;
    data.MsgType = QString::fromUtf8(frame.header(kType));
    // Only user-count messages read the count type, which the queue uses to keep one item per
    // count type.
    if (data.MsgType == velmor::PushType::kUserCount)
        data.CountType = QString::fromUtf8(frame.header(kCountType));
    data.Body = QString::fromUtf8(frame.body);
    currentReceiver()->QueueIMData(std::move(data));
}

// Broker message ids are the sending connection's id followed by ":" and sequence numbers,
// so a prefix test tells our own messages apart from those of a session whose id merely
// begins with ours ("…:2" against "…:20:-1:1:1").
bool TDMIMProc::isOwnMessage(const QString &messageId) const
{
    return !m_sessionId.isEmpty() && messageId.startsWith(m_sessionId + u':');
}

bool StartPush(const QString &connectionString, const QString &userId)
{
    // Made once and parented to the application object; later calls restart the same instance with
    // the new connection string and user.
    if (!g_dmIMProc)
        g_dmIMProc = new TDMIMProc(QCoreApplication::instance());
    return g_dmIMProc->Start(connectionString, userId);
}

TDMIMProc *DMIMProc()
{
    // Null until StartPush() has made the instance, or after it is destroyed.
    return g_dmIMProc;
}

QString BrokerConnectionString()
{
    // "h" becomes "h::user:" plus the configured password: an empty port field, then the shared
    // login.
    return brokerAddress() + QStringLiteral(":user:") + velmor::AppSettings::get().BrokerPassword;
}

QString UserBrokerConnectionString(const QString &userId, const QString &pushToken)
{
    if (pushToken.isEmpty())
        return BrokerConnectionString();
    // With a token, the user's own id is the login and the token the passcode.
    return brokerAddress() + u':' + userId + u':' + pushToken;
}
