/*
 * Checks the password cipher in three ways. EncipherPassword must turn a known key and block into
 * a fixed expected output. PasswordKey must build an eight-byte key from a constant and the login
 * name. Passwords of several lengths must round-trip through DecipherPassword. Cipher sizes grow
 * in whole eight-byte blocks, and a torn cipher, a wrong key or an empty password give nothing
 * usable.
 */
#include "uPasswordCipher.h"

#include <gtest/gtest.h>

using namespace velmor;

TEST(PasswordCipher, MatchesThePublishedDesTestVector)
{
    // FIPS 81 / the classic worked example: key 133457799BBCDFF1, block 0123456789ABCDEF.
    const QByteArray key = QByteArray::fromHex("133457799BBCDFF1");
    const QString plain = QString::fromLatin1(QByteArray::fromHex("0123456789ABCDEF"));
    EXPECT_EQ(EncipherPassword(plain, key).toHex().toUpper(), QByteArray("85278D7EC514744A"));
}

TEST(PasswordCipher, KeyIsConstantPlusLoginNameCutOrPaddedToEightBytes)
{
    EXPECT_EQ(PasswordKey(u"abcdef"_qs, u"zhangsan"_qs), QByteArray("abcdefzh"));
    // A one-byte login name leaves the key one byte short, so it is filled with a zero byte up to
    // eight.
    EXPECT_EQ(PasswordKey(u"abcdef"_qs, u"z"_qs), QByteArray("abcdefz\0", 8));
}

struct CipherCase
{
    const char *password;
    int cipherBytes;
};

void PrintTo(const CipherCase &c, std::ostream *out)
{
    *out << "\"" << c.password << "\" enciphers to " << c.cipherBytes << " bytes";
}

class PasswordCipherRoundTrip : public ::testing::TestWithParam<CipherCase>
{
};

TEST_P(PasswordCipherRoundTrip, DeciphersToTheTypedPassword)
{
    const QByteArray key = PasswordKey(u"vfm#k1"_qs, u"listener"_qs);
    const QString password = QString::fromLatin1(GetParam().password);
    const QByteArray cipher = EncipherPassword(password, key);
    EXPECT_EQ(cipher.size(), GetParam().cipherBytes);
    EXPECT_NE(cipher.left(password.size()), password.toLatin1());
    EXPECT_EQ(DecipherPassword(cipher, key), password);
}

// Lengths round up to whole eight-byte blocks: 6 bytes give 8, exactly 8 stay 8, 11 give 16 and 20
// give 24.
INSTANTIATE_TEST_SUITE_P(Lengths, PasswordCipherRoundTrip,
                         ::testing::Values(CipherCase{"secret", 8}, CipherCase{"12345678", 8},
                                           CipherCase{"p@ss w=rd&1", 16},
                                           CipherCase{"twenty-characters-!!", 24}));

TEST(PasswordCipher, WrongKeyOrTornBlockDoesNotGiveThePassword)
{
    const QByteArray key = PasswordKey(u"vfm#k1"_qs, u"listener"_qs);
    const QByteArray cipher = EncipherPassword(u"secret1"_qs, key);
    EXPECT_NE(DecipherPassword(cipher, PasswordKey(u"vfm#k1"_qs, u"other"_qs)), u"secret1"_qs);
    // Five bytes are not a whole block, so deciphering them gives an empty string rather than a
    // partial password.
    EXPECT_TRUE(DecipherPassword(cipher.left(5), key).isEmpty());
    EXPECT_TRUE(EncipherPassword(QString(), key).isEmpty());
}
