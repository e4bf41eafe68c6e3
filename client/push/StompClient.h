#pragma once
// A STOMP 1.0 client on one TCP connection, driven by the event loop of the thread it lives in
// (the UI thread): it connects round an address list, repairs broken connections by itself
// and raises one signal per received frame.

#include "StompDecoder.h"
#include "StompFrame.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace velmor {

class TcpConnection;

struct StompAddress
{
    QString host;
    quint16 port = 61613;
    QString login;     // empty: CONNECT carries neither login nor passcode
    QString passcode;
};

// "host[:port[:login[:passcode]]]" entries separated by ';'; a missing or empty port means
// 61613. Returns nothing for an empty or malformed list and says why in *error (never
// quoting a passcode).
std::optional<QList<StompAddress>> parseStompAddressList(const QString &list, QString *error);

class StompClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kConnectionTestInterval = 1000;
    static constexpr int kKeepAliveInterval = 10000;
    // A connect attempt that has not reached CONNECTED after this long is given up.
    static constexpr int kAttemptTimeout = 5000;

    explicit StompClient(QObject *parent = nullptr);
    ~StompClient() override;

    // False (and errorString()) for an empty or malformed list; the old list stays.
    bool setAddressList(const QString &list);
    QString errorString() const { return m_error; }

    // On by default; switching it on while active starts the reconnect timer at once.
    void setConnectionTest(bool on);
    void setConnectionTestInterval(int ms) { m_testTimer.setInterval(ms); }
    void setKeepAliveInterval(int ms) { m_keepAliveTimer.setInterval(ms); }

    // Connects to the first address and, with the connection test on, keeps reconnecting
    // round the list every interval while not connected. False without an address list.
    bool activate();
    void deactivate();
    bool isActive() const { return m_active; }
    // True between CONNECTED and the loss of the connection.
    bool isConnected() const { return m_connected; }

    // Both return false when not connected (nothing is queued for later).
    bool subscribe(const QString &destination, const QString &ack, const QString &receiptId = {});
    bool send(const QString &destination, const QByteArray &body, const StompHeaders &headers = {});

    // Every keep-alive interval while connected, a bare line feed: STOMP's own heart-beat,
    // which brokers skip between frames. Stops by itself when the connection drops.
    void startKeepAlive();
    void stopKeepAlive() { m_keepAliveTimer.stop(); }

Q_SIGNALS:
    void connected(const velmor::StompFrame &frame);
    void message(const velmor::StompFrame &frame);
    void error(const velmor::StompFrame &frame);
    void receipt(const velmor::StompFrame &frame);
    void disconnected();

private:
    void connectCurrent();
    void connectionTest();
    void onSocketConnected();
    void onSocketDisconnected();
    void onReadyRead();
    void dispatch(const StompFrame &frame);
    bool write(const StompFrame &frame);

    TcpConnection *m_socket;
    QTimer m_testTimer;
    QTimer m_keepAliveTimer;
    QElapsedTimer m_attempt;
    StompDecoder m_decoder;
    QList<StompAddress> m_addresses;
    qsizetype m_current = 0;
    QString m_error;
    bool m_connectionTest = true;
    bool m_active = false;
    bool m_connected = false;
};

} // namespace velmor
