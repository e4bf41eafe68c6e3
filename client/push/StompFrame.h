#pragma once
// One STOMP 1.0 frame and its wire form.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <utility>

namespace velmor {

using StompHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct StompFrame
{
    QByteArray command;
    StompHeaders headers;  // in wire order; a repeated name keeps its first value for lookups
    QByteArray body;

    // The first value of the header, empty when the frame has none.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    void addHeader(const QByteArray &name, const QByteArray &value);

    // COMMAND LF, name:value LF each, LF, body, NUL. STOMP 1.0 has no escaping, so bytes that
    // would end a line or a frame are dropped from names and values, and ':' from names.
    // A body that holds a NUL gets a content-length header so that it survives the trip.
    QByteArray encode() const;

    // Without a login the frame carries neither login nor passcode.
    static StompFrame connect(const QByteArray &login, const QByteArray &passcode);
    static StompFrame subscribe(const QByteArray &destination,
                                const QByteArray &ack = QByteArrayLiteral("auto"),
                                const QByteArray &receipt = {});
    static StompFrame send(const QByteArray &destination, const QByteArray &body,
                           const StompHeaders &extraHeaders = {});
};

} // namespace velmor
