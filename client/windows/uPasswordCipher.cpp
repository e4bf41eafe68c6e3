#include "uPasswordCipher.h"

#include "AppSettings.h"

#include <nettle/des.h>

namespace velmor {
namespace {

constexpr qsizetype kBlock = DES_BLOCK_SIZE;

// Weak DES keys cannot be set; nettle refuses them and a record could then never be read,
// so the parity-adjusted key is used as it is only when nettle accepts it.
bool setKey(des_ctx &ctx, const QByteArray &key)
{
    // A key longer than 8 bytes is cut, and a shorter one is padded with NULs.
    QByteArray block = key.left(kBlock);
    block.append(QByteArray(kBlock - block.size(), '\0'));
    return des_set_key(&ctx, reinterpret_cast<const uint8_t *>(block.constData())) == 1;
}

} // namespace

QByteArray PasswordKey(const QString &constant, const QString &loginName)
{
    // The cut is made on UTF-8 bytes: a 3-byte constant with a 10-byte name keeps 5 bytes of the
    // name, and a 2-byte total gets 6 NULs.
    QByteArray key = (constant + loginName).toUtf8().left(kBlock);
    key.append(QByteArray(kBlock - key.size(), '\0'));
    return key;
}

QByteArray StoredPasswordKey(const QString &loginName)
{
    return PasswordKey(AppSettings::get().PasswordKeyConstant, loginName);
}

QByteArray EncipherPassword(const QString &password, const QByteArray &key)
{
    // toLatin1 turns characters outside Latin-1 into '?', so such passwords do not come back as
    // typed.
    QByteArray plain = password.toLatin1();
    if (plain.isEmpty())
        return {};
    // The padding reaches the next multiple of 8: 5 bytes get 3 NULs, and 8 bytes get none because
    // of the outer modulo.
    plain.append(QByteArray((kBlock - plain.size() % kBlock) % kBlock, '\0'));
    des_ctx ctx;
    if (!setKey(ctx, key))
        return {};
    QByteArray cipher(plain.size(), '\0');
    des_encrypt(&ctx, plain.size(), reinterpret_cast<uint8_t *>(cipher.data()),
                reinterpret_cast<const uint8_t *>(plain.constData()));
    return cipher;
}

QString DecipherPassword(const QByteArray &cipher, const QByteArray &key)
{
    if (cipher.isEmpty() || cipher.size() % kBlock != 0)
        return {};
    des_ctx ctx;
    if (!setKey(ctx, key))
        return {};
    QByteArray plain(cipher.size(), '\0');
    des_decrypt(&ctx, cipher.size(), reinterpret_cast<uint8_t *>(plain.data()),
                reinterpret_cast<const uint8_t *>(cipher.constData()));
    // Every trailing NUL is removed, so a password that itself ends in NUL bytes comes back
    // shorter.
    while (plain.endsWith('\0'))
        plain.chop(1);
    return QString::fromLatin1(plain);
}

} // namespace velmor
