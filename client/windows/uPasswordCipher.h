#pragma once
// The stored password of a remembered login: DES in ECB mode over the NUL-padded password.
// This only obscures the password on disk (the key is built from a constant the program
// carries and the login name, both readable by anyone who has the file).

#include <QByteArray>
#include <QString>

namespace velmor {

// The 8-byte key: constant followed by the login name, first 8 bytes, NUL-padded.
QByteArray PasswordKey(const QString &constant, const QString &loginName);

// The key of the stored password of `loginName`: PasswordKey with the program's constant.
QByteArray StoredPasswordKey(const QString &loginName);

// Raw cipher bytes of the password (ASCII), NUL-padded to a multiple of 8.
QByteArray EncipherPassword(const QString &password, const QByteArray &key);

// The password back, trailing NULs removed; empty when the bytes are not whole blocks.
QString DecipherPassword(const QByteArray &cipher, const QByteArray &key);

} // namespace velmor
