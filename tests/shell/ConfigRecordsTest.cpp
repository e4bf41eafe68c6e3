// The 82- and 102-byte configuration records, byte for byte, and their files in ccfs/.

#include "QtTestPrinters.h"
#include "uClientConfig.h"
#include "uSysConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Turns spaced hex text such as "01 02 f8" into raw bytes, so the expected records below read as
// byte layouts.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// The record the golden test spells out byte by byte: both flags set, an eight-byte name, an
// eight-byte password, and a boss key of 0x4051, which the record stores low byte first as 51 40.
TClientConfigRec sampleClient()
{
    TClientConfigRec rec;
    rec.AutoLogin = 1;
    rec.SavePassword = 1;
    rec.LoginName = QStringLiteral("user.one");
    rec.Password = hex("01 02 03 04 05 06 07 f8");
    rec.BossKey = 0x4000 | 0x51; // Ctrl+Q
    rec.CloseAction = caClose;
    return rec;
}

} // namespace

TEST(ClientRecordTest, GoldenBytes)
{
    // Layout of the 82 bytes: two flag bytes, then a length byte plus 50 name bytes (2 + 1 + 8 +
    // 42 = 53), then a length byte plus 25 password bytes (1 + 8 + 17 = 26, reaching 79), then two
    // boss-key bytes and one close-action byte.
    const QByteArray expected = hex("01 01") + hex("08") + QByteArray("user.one") + zeros(42) + hex("08 01 02 03 04 05 06 07 f8")
        + zeros(17) + hex("51 40") + hex("02");
    ASSERT_EQ(expected.size(), 82);
    EXPECT_EQ(sampleClient().toBytes(), expected);
    EXPECT_EQ(TClientConfigRec::fromBytes(expected), sampleClient());
}

TEST(ClientRecordTest, DefaultRecordBytes)
{
    // The default record keeps the given name ("ab", length 02) and leaves the password area all
    // zero; the boss key is zero and the close-action byte is 01.
    const QByteArray expected = hex("00 00 02") + QByteArray("ab") + zeros(48) + zeros(26) + hex("00 00 01");
    EXPECT_EQ(TClientConfigRec::defaults(QStringLiteral("ab")).toBytes(), expected);
}

TEST(ClientRecordTest, ChineseNameIsGbkAndCutWithoutSplittingACharacter)
{
    TClientConfigRec rec;
    rec.LoginName = QStringLiteral("语博user");
    // Two Chinese characters take four bytes and "user" takes four more, so the length byte is 08
    // and the name fills the next eight bytes.
    EXPECT_EQ(rec.toBytes().mid(2, 9), hex("08 d3 ef b2 a9 75 73 65 72"));

    // 1 + 30 × 2 = 61 bytes do not fit the 50-byte field, and a cut at 50 would split the 25th
    // character. The expected cut is 1 + 24 × 2 = 49 bytes, with length byte 49, and the field's
    // last byte at offset 52 stays zero.
    rec.LoginName = QStringLiteral("a") + QString(30, QChar(0x8BED)); // 61 GBK bytes
    const QByteArray bytes = rec.toBytes();
    EXPECT_EQ(bytes.size(), 82);
    EXPECT_EQ(static_cast<uchar>(bytes[2]), 49);
    EXPECT_EQ(bytes[2 + 50], '\0');
    EXPECT_EQ(TClientConfigRec::fromBytes(bytes).LoginName, QStringLiteral("a") + QString(24, QChar(0x8BED)));
}

TEST(ClientRecordTest, PasswordIsCutTo25BytesAndOverlongLengthsAreClamped)
{
    TClientConfigRec rec;
    rec.Password = QByteArray(40, 'p');
    // Forty password bytes are cut to the 25 that the field holds.
    EXPECT_EQ(TClientConfigRec::fromBytes(rec.toBytes()).Password, QByteArray(25, 'p'));

    QByteArray bytes = rec.toBytes();
    // A length byte of 200 points past the 50-byte name field; the expected read clamps it to 50
    // and takes all fifty 'n' bytes.
    bytes[2] = char(200); // damaged length byte
    bytes.replace(3, 50, QByteArray(50, 'n'));
    EXPECT_EQ(TClientConfigRec::fromBytes(bytes).LoginName, QString(50, u'n'));
    // Input shorter than a record, here empty input, reads like an all-zero record.
    EXPECT_EQ(TClientConfigRec::fromBytes(QByteArray()), TClientConfigRec::fromBytes(zeros(82)));
}

TEST(SysRecordTest, GoldenBytes)
{
    TSysConfigRec rec{QStringLiteral("语博"), QStringLiteral("u.1")};
    // The system record is two fields, each one length byte plus 50 bytes: 1 + 4 + 46 and 1 + 3 +
    // 47 make 102. The empty record is all zeros.
    const QByteArray expected = hex("04 d3 ef b2 a9") + zeros(46) + hex("03") + QByteArray("u.1") + zeros(47);
    ASSERT_EQ(expected.size(), 102);
    EXPECT_EQ(rec.toBytes(), expected);
    EXPECT_EQ(TSysConfigRec::fromBytes(expected), rec);
    EXPECT_EQ(TSysConfigRec().toBytes(), zeros(102));
}

namespace {

class ConfigFileTest : public ::testing::Test
{
protected:
    // The record folder the two option objects were given; file() joins a file name onto it.
    QString folder() const { return m_dir.filePath(QStringLiteral("ccfs")); }
    QString file(const QString &name) const { return folder() + u'/' + name; }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Creates missing parent folders first. Under gtest, a failed open ends only this helper, not
    // the calling test.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Must stay declared before m_client and m_sys. Members initialise in declaration order, and
    // both of those take their folder from m_dir.
    QTemporaryDir m_dir;
    TClientConfigOpt m_client{m_dir.filePath(QStringLiteral("ccfs"))};
    TSysConfigOpt m_sys{m_dir.filePath(QStringLiteral("ccfs"))};
};

} // namespace

// The file is named after the login name with '.' replaced by '_', and no file appears under the
// raw name.
TEST_F(ConfigFileTest, FirstReadCreatesFolderAndDefaultFile)
{
    TClientConfigRec rec;
    ASSERT_TRUE(m_client.ReadConfig(QStringLiteral("user.one"), rec));
    EXPECT_EQ(rec.CloseAction, caHideToTray);
    EXPECT_EQ(rec.AutoLogin, 0);
    EXPECT_EQ(rec.LoginName, QStringLiteral("user.one"));
    EXPECT_EQ(read(file(QStringLiteral("user_one"))), TClientConfigRec::defaults(QStringLiteral("user.one")).toBytes());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("user.one"))));
}

TEST_F(ConfigFileTest, WriteReplacesTheFileWithOneRecord)
{
    // Three records' worth of old content must be replaced, not appended to, so that exactly one
    // record remains.
    write(file(QStringLiteral("user_one")), zeros(82 * 3));
    ASSERT_TRUE(m_client.WriteConfig(sampleClient()));
    EXPECT_EQ(read(file(QStringLiteral("user_one"))), sampleClient().toBytes());
    TClientConfigRec rec;
    ASSERT_TRUE(m_client.ReadConfig(QStringLiteral("user.one"), rec));
    EXPECT_EQ(rec, sampleClient());
}

TEST_F(ConfigFileTest, ReadGivesTheLastWholeRecord)
{
    TClientConfigRec first = sampleClient();
    first.CloseAction = caAsk;
    const QByteArray second = sampleClient().toBytes();
    // With two whole records the later one wins. Then a whole record followed by 30 stray bytes
    // still gives that record, with the incomplete tail ignored.
    write(file(QStringLiteral("user_one")), first.toBytes() + second);
    TClientConfigRec rec;
    ASSERT_TRUE(m_client.ReadConfig(QStringLiteral("user.one"), rec));
    EXPECT_EQ(rec, sampleClient());

    write(file(QStringLiteral("user_one")), second + QByteArray(30, 'x'));
    ASSERT_TRUE(m_client.ReadConfig(QStringLiteral("user.one"), rec));
    EXPECT_EQ(rec, sampleClient());
}

TEST_F(ConfigFileTest, EmptyOrTooShortFileIsRewrittenWithTheDefault)
{
    // An empty file and a file one byte short of a record both fall back to the default and are
    // rewritten as a single 82-byte record.
    for (const QByteArray &content : {QByteArray(), QByteArray(81, 'x')}) {
        write(file(QStringLiteral("bob")), content);
        TClientConfigRec rec;
        ASSERT_TRUE(m_client.ReadConfig(QStringLiteral("bob"), rec));
        EXPECT_EQ(rec, TClientConfigRec::defaults(QStringLiteral("bob")));
        EXPECT_EQ(read(file(QStringLiteral("bob"))).size(), 82);
    }
}

TEST_F(ConfigFileTest, CreateDefaultKeepsAnExistingFileUnlessForced)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(m_client.WriteConfig(sampleClient()));
    // Without force an existing file is kept as written; with force it is overwritten by the
    // default record.
    EXPECT_TRUE(m_client.CreateDefault(QStringLiteral("user.one"), false));
    EXPECT_EQ(read(file(QStringLiteral("user_one"))), sampleClient().toBytes());
    EXPECT_TRUE(m_client.CreateDefault(QStringLiteral("user.one"), true));
    EXPECT_EQ(read(file(QStringLiteral("user_one"))), TClientConfigRec::defaults(QStringLiteral("user.one")).toBytes());
}

TEST_F(ConfigFileTest, ASlashInTheNameStaysInTheFolder)
{
    // Each '.' and '/' becomes '_', so "../x/y" maps to "___x_y" inside the folder and nothing is
    // created above it.
    EXPECT_EQ(m_client.FileOf(QStringLiteral("../x/y")), file(QStringLiteral("___x_y")));
    TClientConfigRec rec;
    ASSERT_TRUE(m_client.ReadConfig(QStringLiteral("../evil"), rec));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("___evil"))));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("evil"))));
}

TEST_F(ConfigFileTest, UnwritableFolderIsReportedAndReadGivesTheDefault)
{
    // A plain file at the folder path keeps the folder from being created, so every call reports
    // failure. ReadConfig still hands back the default client record and an empty system record.
    write(m_dir.filePath(QStringLiteral("blocked")), "a file where the folder should be");
    TClientConfigOpt blocked(m_dir.filePath(QStringLiteral("blocked")));
    EXPECT_FALSE(blocked.CreateDefault(QStringLiteral("bob"), false));
    EXPECT_FALSE(blocked.WriteConfig(sampleClient()));
    TClientConfigRec rec = sampleClient();
    EXPECT_FALSE(blocked.ReadConfig(QStringLiteral("bob"), rec));
    EXPECT_EQ(rec, TClientConfigRec::defaults(QStringLiteral("bob")));
    TSysConfigOpt blockedSys(m_dir.filePath(QStringLiteral("blocked")));
    TSysConfigRec sys{QStringLiteral("x"), QStringLiteral("y")};
    EXPECT_FALSE(blockedSys.ReadConfig(sys));
    EXPECT_EQ(sys, TSysConfigRec());
}

TEST_F(ConfigFileTest, SystemRecordFile)
{
    TSysConfigRec rec{QStringLiteral("x"), QStringLiteral("y")};
    // The system record lives in a file named "ccf". The first read creates it as 102 zero bytes
    // and gives the empty record.
    ASSERT_TRUE(m_sys.ReadConfig(rec));
    EXPECT_EQ(rec, TSysConfigRec());
    EXPECT_EQ(read(file(QStringLiteral("ccf"))), zeros(102));

    const TSysConfigRec last{QStringLiteral("语博"), QStringLiteral("user.one")};
    ASSERT_TRUE(m_sys.WriteConfig(last));
    EXPECT_EQ(read(m_sys.FilePath()).size(), 102);
    // As with client records, the last whole record in the file is the one read.
    write(m_sys.FilePath(), TSysConfigRec{QStringLiteral("a"), QStringLiteral("b")}.toBytes() + last.toBytes());
    ASSERT_TRUE(m_sys.ReadConfig(rec));
    EXPECT_EQ(rec, last);

    // An empty file is rewritten with the empty record.
    write(m_sys.FilePath(), {});
    ASSERT_TRUE(m_sys.ReadConfig(rec));
    EXPECT_EQ(read(m_sys.FilePath()), zeros(102));
}
