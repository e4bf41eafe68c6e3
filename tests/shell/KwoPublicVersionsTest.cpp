// File versions from PE resources and ELF package notes, version comparison, unzipping.

#include "QtTestPrinters.h"
#include "uKwoPublicExeVersion.h"
#include "uKwoPublicVersions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

#include <vector>

using namespace velmor;

namespace {

// Growing byte buffer that writes integers at given offsets in the chosen byte order; bytes not
// written stay zero.
class Bytes
{
public:
    explicit Bytes(bool bigEndian = false) : m_bigEndian(bigEndian) {}

    // Grows the buffer to reach offset+size, then writes the value's low size bytes. For example,
    // put(0, 0x1234, 2) gives 34 12 in little endian and 12 34 in big endian.
    void put(qsizetype offset, quint64 value, int size)
    {
        if (m_data.size() < offset + size)
            m_data.resize(offset + size, '\0');
        for (int i = 0; i < size; ++i) {
            const int shift = m_bigEndian ? 8 * (size - 1 - i) : 8 * i;
            m_data[offset + i] = static_cast<char>((value >> shift) & 0xFF);
        }
    }
    void put16(qsizetype offset, quint64 v) { put(offset, v, 2); }
    void put32(qsizetype offset, quint64 v) { put(offset, v, 4); }
    void put64(qsizetype offset, quint64 v) { put(offset, v, 8); }
    // Copies raw bytes as they are, growing the buffer first; byte order plays no part.
    void putBytes(qsizetype offset, const QByteArray &bytes)
    {
        if (m_data.size() < offset + bytes.size())
            m_data.resize(offset + bytes.size(), '\0');
        m_data.replace(offset, bytes.size(), bytes);
    }
    QByteArray data() const { return m_data; }

private:
    QByteArray m_data;
    bool m_bigEndian;
};

// A PE image with one .rsrc section holding an icon entry and a VS_VERSIONINFO resource.
QByteArray buildPe(bool pe32Plus, quint32 versionMs, quint32 versionLs, bool withVersion = true)
{
    Bytes b;
    // DOS header: the offset at 0x3C points to the PE signature at 0x80, and the COFF header
    // follows at 0x84.
    b.putBytes(0, "MZ");
    b.put32(0x3C, 0x80);
    b.putBytes(0x80, QByteArray("PE\0\0", 4));
    const int coff = 0x84;
    const int optionalSize = pe32Plus ? 240 : 224;
    // COFF header: machine type chosen by pe32Plus, one section, and the size of the optional
    // header that follows.
    b.put16(coff, pe32Plus ? 0x8664 : 0x14C);
    b.put16(coff + 2, 1);
    b.put16(coff + 16, optionalSize);
    const int optional = coff + 20;
    // The optional header's magic tells PE32 from PE32+, which moves the data directories from
    // offset 96 to 112.
    b.put16(optional, pe32Plus ? 0x20B : 0x10B);
    const int directories = optional + (pe32Plus ? 112 : 96);
    // The count of data directories sits just before them.
    b.put32(directories - 4, 16);
    const quint32 rsrcRva = 0x1000;
    const int rsrcFile = 0x200;
    const int rsrcSize = 0x100;
    // Data directory 2, 8 bytes per entry (RVA, size), points at the resources; left at zero when
    // withVersion is false, so no resources are declared.
    if (withVersion) {
        b.put32(directories + 2 * 8, rsrcRva);
        b.put32(directories + 2 * 8 + 4, rsrcSize);
    }
    // The one section header follows the optional header; it maps RVA 0x1000 to file offset 0x200,
    // so the data entry's RVA rsrcRva+info lands at file offset r+info.
    const int section = optional + optionalSize;
    b.putBytes(section, ".rsrc");
    b.put32(section + 8, rsrcSize);
    b.put32(section + 12, rsrcRva);
    b.put32(section + 16, rsrcSize);
    b.put32(section + 20, rsrcFile);

    // Resource tree at file offset r: the count of id entries sits at +14 of each directory, and
    // offsets with the high bit set point to subdirectories relative to r (0x18, 0x28, 0x40).
    const int r = rsrcFile;
    b.put16(r + 14, 2);                      // two id entries: RT_ICON, RT_VERSION
    b.put32(r + 16, 3);
    b.put32(r + 20, 0x80000000u | 0x18);
    b.put32(r + 24, 16);
    b.put32(r + 28, 0x80000000u | 0x28);
    b.put16(r + 0x18 + 14, 0);               // the icon type: an empty directory
    b.put16(r + 0x28 + 14, 1);               // names: id 1
    b.put32(r + 0x28 + 16, 1);
    b.put32(r + 0x28 + 20, 0x80000000u | 0x40);
    b.put16(r + 0x40 + 14, 1);               // languages: 0x0409
    b.put32(r + 0x40 + 16, 0x0409);
    b.put32(r + 0x40 + 20, 0x58);
    // The version resource starts 0x68 into the section; the data entry at 0x58 gives its RVA and
    // its size of 92.
    const int info = 0x68;
    b.put32(r + 0x58, rsrcRva + info);       // data entry
    b.put32(r + 0x58 + 4, 92);
    // Length 92 and value length 52, then the UTF-16 key from +6; 6 + 15*2 bytes plus its
    // terminator reach 38, so the fixed info starts at the next 4-byte boundary, +40.
    b.put16(r + info, 92);                   // VS_VERSIONINFO
    b.put16(r + info + 2, 52);
    const QString key = QStringLiteral("VS_VERSION_INFO");
    for (int i = 0; i < key.size(); ++i)
        b.put16(r + info + 6 + 2 * i, key[i].unicode());
    const int fixed = r + info + 40;
    b.put32(fixed, 0xFEEF04BD);
    b.put32(fixed + 4, 0x00010000);
    // File version as two 32-bit words; e.g. 0x0001000A and 0x00030004 read as 1.10.3.4.
    b.put32(fixed + 8, versionMs);
    b.put32(fixed + 12, versionLs);
    b.put32(fixed + 16, 0x00090009);         // product version: must not be the answer
    b.put32(fixed + 20, 0x00090009);
    // Writing the last byte makes the image exactly r + rsrcSize = 0x300 bytes, the full section.
    b.put(r + rsrcSize - 1, 0, 1);
    return b.data();
}

// An ELF image whose only PT_NOTE carries a package note with `json`.
QByteArray buildElf(bool is64, bool bigEndian, const QByteArray &json, quint32 noteType = 0xcafe1a7e)
{
    Bytes b(bigEndian);
    // Identification bytes: class at 4 (2 for 64-bit, 1 for 32-bit), byte order at 5 (2 big, 1
    // little), version at 6.
    b.putBytes(0, "\x7f" "ELF");
    b.put(4, is64 ? 2 : 1, 1);
    b.put(5, bigEndian ? 2 : 1, 1);
    b.put(6, 1, 1);
    const int headerSize = is64 ? 64 : 52;
    const int phSize = is64 ? 56 : 32;
    // The note comes right after the ELF header and the single program header.
    const int note = headerSize + phSize;
    // The description is the JSON with its terminating NUL, padded to a multiple of 4; the note's
    // size is 12 header bytes, the 4-byte name and the padded description.
    QByteArray desc = json + '\0';
    while (desc.size() % 4)
        desc += '\0';
    const int noteSize = 16 + int(desc.size());
    // The program-header table's offset, entry size and count, then the one entry: type 4, the
    // note's file offset, its size and an alignment of 4. Field offsets differ between the 64-bit
    // and 32-bit layouts.
    if (is64) {
        b.put64(0x20, headerSize);
        b.put16(0x36, phSize);
        b.put16(0x38, 1);
        b.put32(headerSize, 4);
        b.put64(headerSize + 8, note);
        b.put64(headerSize + 32, noteSize);
        b.put64(headerSize + 48, 4);
    } else {
        b.put32(0x1C, headerSize);
        b.put16(0x2A, phSize);
        b.put16(0x2C, 1);
        b.put32(headerSize, 4);
        b.put32(headerSize + 4, note);
        b.put32(headerSize + 16, noteSize);
        b.put32(headerSize + 28, 4);
    }
    // Note header: name size 4, description size without padding, then the type; the default type
    // is the one the readers accept, as the type-1 case below shows.
    b.put32(note, 4);
    b.put32(note + 4, json.size() + 1);
    b.put32(note + 8, noteType);
    b.putBytes(note + 12, QByteArray("FDO\0", 4));
    b.putBytes(note + 16, desc);
    return b.data();
}

class VersionFileTest : public ::testing::Test
{
protected:
    // Writes bytes to a file in the temporary folder and returns its path; the same name is
    // overwritten each call, and the file is closed when QFile goes out of scope.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("file.exe"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(VersionFileTest, Pe32AndPe32PlusGiveTheFileVersionWords)
{
    EXPECT_EQ(GetFileVersionStr(write(buildPe(false, 0x0001000A, 0x00030004))), QStringLiteral("1.10.3.4"));
    EXPECT_EQ(GetFileVersionStr(write(buildPe(true, 0xFFFF0002, 0x00000000))), QStringLiteral("65535.2.0.0"));
}

TEST_F(VersionFileTest, PeWithoutVersionOrDamagedGivesZeros)
{
    const QString none = QStringLiteral("0.0.0.0");
    EXPECT_EQ(GetFileVersionStr(write(buildPe(false, 1, 2, false))), none);
    const QByteArray pe = buildPe(false, 0x00010000, 0);
    // Cuts inside the DOS header, inside the COFF header, inside the resource tree and inside the
    // fixed info; each must give zeros.
    for (qsizetype cut : {qsizetype(0x40), qsizetype(0x90), qsizetype(0x220), qsizetype(0x200 + 0x68 + 50)})
        EXPECT_EQ(GetFileVersionStr(write(pe.left(cut))), none) << cut;
    QByteArray badSignature = pe;
    // Zeroing the first byte of the fixed info's signature makes the block unreadable as a
    // version.
    badSignature[0x200 + 0x68 + 40] = 0;
    EXPECT_EQ(GetFileVersionStr(write(badSignature)), none);
}

TEST_F(VersionFileTest, ElfPackageNoteInEitherClassAndByteOrder)
{
    const QByteArray json = R"({"type":"velmor","name":"VelmorFm","version":"2.5.0.17"})";
    EXPECT_EQ(GetFileVersionStr(write(buildElf(true, false, json))), QStringLiteral("2.5.0.17"));
    EXPECT_EQ(GetFileVersionStr(write(buildElf(false, true, json))), QStringLiteral("2.5.0.17"));
    // A version with two parts is padded with zeros to four.
    EXPECT_EQ(GetFileVersionStr(write(buildElf(true, false, R"({"version":"3.1"})"))), QStringLiteral("3.1.0.0"));
}

TEST_F(VersionFileTest, ElfWithoutUsableNoteGivesZeros)
{
    const QString none = QStringLiteral("0.0.0.0");
    // In turn: a note type other than the expected one, a part that is not a number, no version
    // key, and an image cut at 100 bytes, inside the 120 bytes of header and program header.
    EXPECT_EQ(GetFileVersionStr(write(buildElf(true, false, R"({"version":"1.2.3"})", 1))), none);
    EXPECT_EQ(GetFileVersionStr(write(buildElf(true, false, R"({"version":"1.2-rc1"})"))), none);
    EXPECT_EQ(GetFileVersionStr(write(buildElf(true, false, R"({"name":"x"})"))), none);
    EXPECT_EQ(GetFileVersionStr(write(buildElf(true, false, R"({"version":"1.2.3"})").left(100))), none);
}

// Entries smaller than their structure overlap; with a size of 0 the one note would be read
// 65535 times. Such a table is malformed, whatever it seems to hold.
TEST(ExecutableVersionTest, ElfTableOfOverlappingEntriesIsMalformed)
{
    QByteArray elf = buildElf(true, false, R"({"version":"1.2.3.4"})");
    // ExecutableVersion reads an image already in memory and returns an empty string rather than
    // zeros when it finds no version.
    ASSERT_EQ(ExecutableVersion(elf), QStringLiteral("1.2.3.4"));
    // In a 64-bit little-endian header, e_phentsize is at 0x36 and e_phnum at 0x38.
    elf[0x36] = elf[0x37] = 0;                        // e_phentsize 0
    elf[0x38] = elf[0x39] = static_cast<char>(0xFF);  // e_phnum 65535
    EXPECT_TRUE(ExecutableVersion(elf).isEmpty());
}

TEST_F(VersionFileTest, OurOwnBinaryCarriesTheProjectVersion)
{
    // The test program itself must carry the version the build supplies in VELMOR_VERSION_TEXT.
    EXPECT_EQ(GetFileVersionStr(QCoreApplication::applicationFilePath()), QStringLiteral(VELMOR_VERSION_TEXT));
}

// Run under AddressSanitizer, this shows that no damaged header makes a reader step
// outside the image.
TEST(ExecutableVersionTest, DamagedImagesGiveNoneOrAVersionAndStayInBounds)
{
    // The only acceptable results are empty or four dot-separated numbers.
    const QRegularExpression version(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    const QList<QByteArray> images = {buildPe(false, 0x00010002, 0x00030004), buildPe(true, 0x00010002, 0),
                                      buildElf(true, false, R"({"version":"1.2.3.4"})"),
                                      buildElf(false, true, R"({"version":"1.2.3.4"})")};
    // A fixed seed makes every run damage the images the same way, so a failure can be repeated.
    QRandomGenerator random(20240229);
    for (const QByteArray &image : images) {
        for (int round = 0; round < 3000; ++round) {
            QByteArray damaged = image;
            // One to five bytes are overwritten at random positions, then the image is cut to
            // between half and all of its length.
            for (int n = random.bounded(1, 6); n > 0; --n)
                damaged[random.bounded(damaged.size())] = static_cast<char>(random.bounded(256));
            damaged.truncate(random.bounded(damaged.size() / 2, damaged.size() + 1));
            // An allocation of exactly the image's size, so that a read past it is caught.
            const std::vector<char> exact(damaged.begin(), damaged.end());
            const QString result = ExecutableVersion(QByteArrayView(exact.data(), qsizetype(exact.size())));
            ASSERT_TRUE(result.isEmpty() || version.match(result).hasMatch()) << result.toStdString();
        }
    }
}

TEST_F(VersionFileTest, MissingEmptyOrOtherFilesGiveZeros)
{
    const QString none = QStringLiteral("0.0.0.0");
    // A missing file, an empty file, plain text and a folder all give zeros.
    EXPECT_EQ(GetFileVersionStr(m_dir.filePath(QStringLiteral("missing.exe"))), none);
    EXPECT_EQ(GetFileVersionStr(write({})), none);
    EXPECT_EQ(GetFileVersionStr(write("just some text, not a program")), none);
    EXPECT_EQ(GetFileVersionStr(m_dir.path()), none);
}

// One comparison case: two versions and the expected result.
struct CompareCase
{
    const char16_t *a;
    const char16_t *b;
    int expected;
    friend void PrintTo(const CompareCase &c, std::ostream *os)
    {
        *os << QString::fromUtf16(c.a).toStdString() << "_vs_" << QString::fromUtf16(c.b).toStdString();
    }
};

class CompareVersionTest : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(CompareVersionTest, ComparesPartsAsNumbers)
{
    // Parts compare as numbers, so 10 beats 9 and 0.10 beats 0.9; the table fixes the results when
    // part counts differ and when a later part is not a number.
    EXPECT_EQ(CompareVersion(QString::fromUtf16(GetParam().a), QString::fromUtf16(GetParam().b)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Versions, CompareVersionTest,
                         ::testing::Values(CompareCase{u"1.2.10.0", u"1.2.9.0", 1},
                                           CompareCase{u"1.2.9.0", u"1.2.10.0", -1},
                                           CompareCase{u"1.0.0.0", u"1.0.0.0", 0},
                                           CompareCase{u"1.0", u"1.0.5", 0},
                                           CompareCase{u"2.0.0.1", u"1.0", 1},
                                           CompareCase{u"1.x", u"2.0", -1},
                                           CompareCase{u"0.9.0.0", u"0.10.0.0", -1}));

TEST(CompareVersionErrorTest, MalformedInputRaisesTheTypedError)
{
    // Malformed input throws EVersionFormatError; the empty-part case is only checked to throw
    // std::invalid_argument.
    EXPECT_THROW(CompareVersion(QStringLiteral("1.0.0.1"), QStringLiteral("1.0")), EVersionFormatError);
    EXPECT_THROW(CompareVersion(QStringLiteral("1.a"), QStringLiteral("1.0")), EVersionFormatError);
    EXPECT_THROW(CompareVersion(QStringLiteral("1.0"), QStringLiteral("1.b")), EVersionFormatError);
    EXPECT_THROW(CompareVersion(QString(), QStringLiteral("1")), EVersionFormatError);
    EXPECT_THROW(CompareVersion(QStringLiteral("1..2"), QStringLiteral("1.0.2")), std::invalid_argument);
}

namespace {

// POSIX file-type bits of a mode, masked with 0170000; makeZip stores the mode in the high 16 bits
// of the external attributes.
constexpr quint32 kUnixRegular = 0100000;
constexpr quint32 kUnixSymlink = 0120000;
constexpr quint32 kUnixDir = 0040000;

class UnZipTest : public ::testing::Test
{
protected:
    // The destination folder "out" does not exist beforehand unless a test creates it.
    QString dest() const { return m_dir.filePath(QStringLiteral("out")); }
    QString outFile(const QString &name) const { return dest() + u'/' + name; }

    // Entries: name, content, unix mode (type and permission bits).
    struct Entry
    {
        QByteArray name;
        QByteArray content;
        quint32 mode = kUnixRegular | 0644;
    };

    // Builds the archive with raw names, so bytes such as a GBK name are stored as given. Folders
    // are added as folder entries; files get the Unix mode and a fixed modification time of
    // 1600000000.
    QString makeZip(const QList<Entry> &entries)
    {
        const QString path = m_dir.filePath(QStringLiteral("test.zip"));
        QFile::remove(path);
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const Entry &e : entries) {
            if ((e.mode & 0170000) == kUnixDir) {
                const zip_int64_t i = zip_dir_add(archive, e.name.constData(), ZIP_FL_ENC_RAW);
                EXPECT_GE(i, 0);
                continue;
            }
            // The buffer is not freed by the source and is read only at zip_close; the entries
            // list outlives that call.
            zip_source_t *source = zip_source_buffer(archive, e.content.constData(), e.content.size(), 0);
            const zip_int64_t i = zip_file_add(archive, e.name.constData(), source, ZIP_FL_ENC_RAW);
            EXPECT_GE(i, 0) << e.name.constData();
            zip_file_set_external_attributes(archive, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, e.mode << 16);
            zip_file_set_mtime(archive, zip_uint64_t(i), 1600000000, 0);
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    // Returns "<missing>" for a file that cannot be opened, so a failed comparison shows what
    // happened.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UnZipTest, EveryFileLandsDirectlyInTheDestination)
{
    const QString zip = makeZip({{"top.txt", "top"},
                                 {"sub/", {}, kUnixDir | 0755},
                                 {"sub/deeper/inner.bin", "inner"},
                                 {"win\\style\\path.txt", "backslashes"},
                                 {"\xd6\xd0\xce\xc4.txt", "gbk name"}});
    // Only each entry's last name part is used: folders are dropped, backslashes split the path
    // too, and the GBK name comes out as 中文.txt. Folder entries create nothing, leaving exactly 4
    // files.
    ASSERT_TRUE(UnZipFile(zip, dest()));
    EXPECT_EQ(read(outFile(QStringLiteral("top.txt"))), "top");
    EXPECT_EQ(read(outFile(QStringLiteral("inner.bin"))), "inner");
    EXPECT_EQ(read(outFile(QStringLiteral("path.txt"))), "backslashes");
    EXPECT_EQ(read(outFile(QStringLiteral("中文.txt"))), "gbk name");
    EXPECT_EQ(QDir(dest()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4);
}

TEST_F(UnZipTest, NothingEscapesTheDestination)
{
    QFile outside(m_dir.filePath(QStringLiteral("outside.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("precious");
    outside.close();
    QDir().mkpath(dest());
    // A link planted in the destination under an entry's name.
    ASSERT_TRUE(QFile::link(outside.fileName(), outFile(QStringLiteral("planted.txt"))));

    // ../outside.txt must land inside as outside.txt; "..", "a/.." and "a/." create nothing; the
    // symlink entry is not created; planted.txt must replace the planted link instead of writing
    // through it.
    const QString zip = makeZip({{"../outside.txt", "overwritten"},
                                 {"..", "dots"},
                                 {"a/..", "dots"},
                                 {"a/.", "dot"},
                                 {"evil-link", "/etc/passwd", kUnixSymlink | 0777},
                                 {"planted.txt", "new content"}});
    ASSERT_TRUE(UnZipFile(zip, dest()));
    EXPECT_EQ(read(outside.fileName()), "precious");
    EXPECT_EQ(read(outFile(QStringLiteral("outside.txt"))), "overwritten");
    EXPECT_FALSE(QFileInfo(outFile(QStringLiteral("planted.txt"))).isSymLink());
    EXPECT_EQ(read(outFile(QStringLiteral("planted.txt"))), "new content");
    EXPECT_FALSE(QFileInfo(outFile(QStringLiteral("evil-link"))).exists());
    // QDir::System also counts symlinks whose target is missing, so only outside.txt and
    // planted.txt are there.
    EXPECT_EQ(QDir(dest()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 2);
}

TEST_F(UnZipTest, OverwritesAndKeepsModeAndTime)
{
    QDir().mkpath(dest());
    QFile old(outFile(QStringLiteral("tool")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old and longer content");
    old.close();
    // The new, shorter content must replace the old file completely, and its mode 0755 and time
    // must be applied.
    ASSERT_TRUE(UnZipFile(makeZip({{"bin/tool", "new", kUnixRegular | 0755}}), dest()));
    const QFileInfo info(outFile(QStringLiteral("tool")));
    EXPECT_EQ(read(info.filePath()), "new");
    EXPECT_TRUE(info.permissions() & QFileDevice::ExeOwner);
    EXPECT_FALSE(info.permissions() & QFileDevice::WriteOther);
    EXPECT_EQ(info.lastModified().toSecsSinceEpoch(), 1600000000);
}

TEST_F(UnZipTest, MissingOrDamagedArchiveFails)
{
    EXPECT_FALSE(UnZipFile(m_dir.filePath(QStringLiteral("none.zip")), dest()));
    QFile junk(m_dir.filePath(QStringLiteral("junk.zip")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Starts with the zip signature but is not a real archive; opening must still fail.
    junk.write("PK\x03\x04 this is not an archive");
    junk.close();
    EXPECT_FALSE(UnZipFile(junk.fileName(), dest()));
}
