/*
 * Holds one frame as a command, ordered header pairs and a body. Lookups scan the pairs and take
 * the first match, encode() writes the wire form, and the factories build the CONNECT, SUBSCRIBE
 * and SEND frames.
 */
#include "StompFrame.h"

namespace velmor {

namespace {

QByteArray headerText(QByteArray text, bool isName)
{
    // Also applied to the command, as a name, so a command never carries ':'.
    text.removeIf([isName](char c) { return c == '\n' || c == '\r' || c == '\0' || (isName && c == ':'); });
    return text;
}

} // namespace

QByteArray StompFrame::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

bool StompFrame::hasHeader(QByteArrayView name) const
{
    // Tells an absent header from one present with an empty value, which header() cannot.
    for (const auto &entry : headers) {
        if (entry.first == name)
            return true;
    }
    return false;
}

void StompFrame::addHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
}

QByteArray StompFrame::encode() const
{
    QByteArray wire = headerText(command, true);
    wire += '\n';
    for (const auto &[name, value] : headers) {
        if (name == "content-length")
            continue;  // always derived from the body below, never trusted from the caller
        wire += headerText(name, true) + ':' + headerText(value, false) + '\n';
    }
    // Only a body holding a NUL needs the length: "a\0b" gets content-length:3, and any other body
    // is ended by its NUL.
    if (body.contains('\0'))
        wire += "content-length:" + QByteArray::number(body.size()) + '\n';
    wire += '\n';
    wire += body;
    wire += '\0';
    return wire;
}

StompFrame StompFrame::connect(const QByteArray &login, const QByteArray &passcode)
{
    StompFrame frame{QByteArrayLiteral("CONNECT"), {}, {}};
    if (!login.isEmpty()) {
        frame.addHeader(QByteArrayLiteral("login"), login);
        frame.addHeader(QByteArrayLiteral("passcode"), passcode);
    }
    return frame;
}

StompFrame StompFrame::subscribe(const QByteArray &destination, const QByteArray &ack,
                                 const QByteArray &receipt)
{
    StompFrame frame{QByteArrayLiteral("SUBSCRIBE"), {}, {}};
    frame.addHeader(QByteArrayLiteral("destination"), destination);
    frame.addHeader(QByteArrayLiteral("ack"), ack);
    if (!receipt.isEmpty())
        frame.addHeader(QByteArrayLiteral("receipt"), receipt);
    return frame;
}

StompFrame StompFrame::send(const QByteArray &destination, const QByteArray &body,
                            const StompHeaders &extraHeaders)
{
    StompFrame frame{QByteArrayLiteral("SEND"), {}, body};
    frame.addHeader(QByteArrayLiteral("destination"), destination);
    // Caller headers follow destination, so header() lookups never see a second destination among
    // them, and encode() drops any content-length among them.
    frame.headers += extraHeaders;
    return frame;
}

} // namespace velmor
