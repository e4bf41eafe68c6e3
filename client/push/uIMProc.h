#pragma once
// The push session: one STOMP connection to the service's broker for the whole run, the
// two topics it subscribes to, and the TIMData record each pushed frame becomes.

#include "StompClient.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>

#include <optional>

// One pushed event.
class TIMData
{
public:
    QString MsgType;    // header "velmor.type"
    QString Body;       // the frame body as received
    QString CountType;  // header "velmor.user_count_type", for "user_count" only
};

// Where the session hands every record; the receiver takes the record over.
class TIMDataReceiver
{
public:
    virtual ~TIMDataReceiver() = default;
    virtual void QueueIMData(TIMData data) = 0;
};

// A locked, bounded queue of records. The lock is recursive so that a holder draining the
// queue may queue again from inside (see lock()). Under a flood a new count replaces the
// queued count of its kind (only the latest one is ever shown), and beyond kMaxQueued
// records the oldest chat-room line goes first, else the oldest record.
class TIMDataQueue : public TIMDataReceiver
{
public:
    static constexpr qsizetype kMaxQueued = 500;

    void QueueIMData(TIMData data) override;
    QList<TIMData> takeAll();
    std::optional<TIMData> takeFirst();
    qsizetype count() const;
    QRecursiveMutex &lock() { return m_lock; }

private:
    mutable QRecursiveMutex m_lock;
    QList<TIMData> m_items;
};

// The queue the session fills until a receiver is set; created on first use.
TIMDataQueue &PushQueue();

class TDMIMProc : public QObject
{
    Q_OBJECT

public:
    static inline const QString kPublicTopic = QStringLiteral("/topic/VELMOR.PUBLIC");
    static inline const QString kUserTopicPrefix = QStringLiteral("/topic/VELMOR.USER_");

    explicit TDMIMProc(QObject *parent = nullptr);

    // nullptr hands records to PushQueue(). With a lifetime object (usually the receiver
    // itself), records go to PushQueue() again once that object is destroyed.
    void setReceiver(TIMDataReceiver *receiver, QObject *lifetime = nullptr);

    // Stores both values, hands the connection string to the client and activates it.
    // False (with StompClient1->errorString()) when the string is empty or malformed.
    bool Start(const QString &connectionString, const QString &userId);

    QString SessionId() const { return m_sessionId; }
    // True once the broker confirmed both subscriptions of the current connection: from
    // then on nothing published to the user's topics is missed.
    bool IsSubscribed() const { return !m_sessionId.isEmpty() && m_subscribedSession == m_sessionId; }
    QString UserId() const { return m_userId; }
    QString ConnectionString() const { return m_connectionString; }

    velmor::StompClient *const StompClient1;

private:
    void StompClient1Connect(const velmor::StompFrame &frame);
    void StompClient1Message(const velmor::StompFrame &frame);
    void StompClient1Receipt(const velmor::StompFrame &frame);
    bool isOwnMessage(const QString &messageId) const;

    TIMDataReceiver *currentReceiver() const;

    TIMDataReceiver *m_receiver = nullptr;
    QPointer<QObject> m_receiverLifetime;
    bool m_receiverGuarded = false;
    QString m_connectionString;
    QString m_userId;
    QString m_sessionId;
    QString m_subscribedSession;
};

// The run's single session, created on the first call and kept until the application
// object goes; later calls store the new values and activate again. False when the
// connection string is empty or malformed.
bool StartPush(const QString &connectionString, const QString &userId);

// The session of StartPush, nullptr before the first call.
TDMIMProc *DMIMProc();

// The broker address of the settings with login "user" and the broker password. The broker
// lets that shared login read the public topic only.
QString BrokerConnectionString();

// The broker address of the settings with the user's own login (its id) and the push token of
// its login answer; BrokerConnectionString() when the answer carried no token.
QString UserBrokerConnectionString(const QString &userId, const QString &pushToken);
