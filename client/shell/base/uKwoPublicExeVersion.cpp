/*
 * Pulls a four-part version out of an executable image held in memory, without loading it.
 * ExecutableVersion picks a reader by the leading magic bytes. PeImage walks the DOS and PE
 * headers, the section table and the three-level resource tree down to VS_FIXEDFILEINFO. ElfImage
 * gathers note segments and note sections and searches them for a package-metadata note whose JSON
 * carries the version. Both readers read every field through ImageReader, which throws OutOfImage
 * when a field would lie outside the bytes; the public wrappers catch it, so a truncated or
 * malformed image gives an empty string.
 */
#include "uKwoPublicExeVersion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace velmor {
namespace {

// Thrown by the reader when a field lies outside the image; ends the parse.
struct OutOfImage
{
};

// A bounds-checked view of the image bytes that never copies them, so the bytes must outlive the
// reader. Multi-byte values are built byte by byte in the chosen order, so reads need no
// alignment.
class ImageReader
{
public:
    ImageReader(QByteArrayView image, bool bigEndian = false)
        : m_image(image), m_bigEndian(bigEndian)
    {
    }

    quint64 size() const { return static_cast<quint64>(m_image.size()); }

    // Written as length > size - offset rather than offset + length > size, so a huge offset or
    // length cannot wrap around and pass. An offset equal to the size passes only with length 0.
    void require(quint64 offset, quint64 length) const
    {
        if (offset > size() || length > size() - offset)
            throw OutOfImage{};
    }

    quint64 read(quint64 offset, int bytes) const
    {
        require(offset, static_cast<quint64>(bytes));
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Example: the bytes 34 12 read as 2 bytes give 0x1234 in little-endian order and
            // 0x3412 in big-endian order.
            const int shift = m_bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            value |= quint64(static_cast<uchar>(m_image[static_cast<qsizetype>(offset) + i])) << shift;
        }
        return value;
    }
    quint16 u16(quint64 offset) const { return static_cast<quint16>(read(offset, 2)); }
    quint32 u32(quint64 offset) const { return static_cast<quint32>(read(offset, 4)); }
    quint64 u64(quint64 offset) const { return read(offset, 8); }

    QByteArrayView bytes(quint64 offset, quint64 length) const
    {
        require(offset, length);
        return m_image.sliced(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
    }

private:
    QByteArrayView m_image;
    bool m_bigEndian;
};

QString fourParts(quint32 ms, quint32 ls)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ms >> 16).arg(ms & 0xFFFF).arg(ls >> 16).arg(ls & 0xFFFF);
}

// --- PE -------------------------------------------------------------------------------

constexpr quint32 kRtVersion = 16;
constexpr quint32 kFirstEntry = 0; // names and languages: any will do, take the first
constexpr quint32 kSubdirectoryBit = 0x80000000u;
constexpr quint32 kFixedFileInfoSignature = 0xFEEF04BDu;
constexpr quint16 kPe32Magic = 0x10B;
constexpr quint16 kPe32PlusMagic = 0x20B;

// One section-table row, kept only so that offsetOf can map RVAs to file offsets.
struct Section
{
    quint32 virtualAddress;
    quint32 virtualSize;
    quint32 rawSize;
    quint32 rawOffset;
};

class PeImage
{
public:
    explicit PeImage(QByteArrayView image) : m_r(image) {}

    // Must run before offsetOf, because it fills m_sections from the section table.
    QString fileVersion()
    {
        if (m_r.size() < 0x40 || m_r.u16(0) != 0x5A4D) // "MZ"
            return {};
        // The field at 0x3C (e_lfanew) gives the offset of the PE signature.
        const quint64 pe = m_r.u32(0x3C);
        if (m_r.u32(pe) != 0x00004550) // "PE\0\0"
            return {};
        const quint64 coff = pe + 4;
        // The COFF header holds the section count at +2 and the optional header's size at +16. The
        // section table follows the optional header, whatever that size is.
        const quint16 sectionCount = m_r.u16(coff + 2);
        const quint64 optional = coff + 20;
        const quint64 sectionTable = optional + m_r.u16(coff + 16);
        const quint16 magic = m_r.u16(optional);
        if (magic != kPe32Magic && magic != kPe32PlusMagic)
            return {};
        // NumberOfRvaAndSizes sits 92 bytes into a PE32 optional header and 108 bytes into a PE32+
        // one. The data directories follow it, 8 bytes each.
        const quint64 directoryCount = optional + (magic == kPe32Magic ? 92 : 108);
        const quint64 directories = directoryCount + 4;
        // The resource table is directory 2, so fewer than 3 directories means there is none.
        if (m_r.u32(directoryCount) <= 2)
            return {};
        for (quint16 i = 0; i < sectionCount; ++i) {
            const quint64 s = sectionTable + 40ull * i;
            // Section header fields: VirtualSize at +8, VirtualAddress at +12, SizeOfRawData at
            // +16 and PointerToRawData at +20.
            m_sections.append({m_r.u32(s + 12), m_r.u32(s + 8), m_r.u32(s + 16), m_r.u32(s + 20)});
        }
        const quint32 resourceRva = m_r.u32(directories + 2 * 8);
        return resourceRva ? versionFromResources(offsetOf(resourceRva)) : QString();
    }

private:
    // Finds the section whose virtual span (the larger of its virtual and raw sizes) holds the
    // RVA. Example: a section at RVA 0x2000 with raw offset 0x600 maps RVA 0x2010 to 0x610. An RVA
    // past the section's raw bytes has no file data, so it throws just like an RVA in no section.
    quint64 offsetOf(quint32 rva) const
    {
        for (const Section &s : m_sections) {
            const quint32 span = std::max(s.virtualSize, s.rawSize);
            if (rva >= s.virtualAddress && rva - s.virtualAddress < span) {
                const quint32 delta = rva - s.virtualAddress;
                if (delta >= s.rawSize)
                    break;
                return quint64(s.rawOffset) + delta;
            }
        }
        throw OutOfImage{};
    }

    // The OffsetToData of the entry with `id`, or of the first entry.
    quint32 entryOf(quint64 directory, quint32 id) const
    {
        // Named entries come before ID entries, 8 bytes each, after the 16-byte directory header.
        // The first word of an entry is its name or ID, and the second is its offset.
        const quint32 count = quint32(m_r.u16(directory + 12)) + m_r.u16(directory + 14);
        for (quint32 i = 0; i < count; ++i) {
            const quint64 entry = directory + 16 + 8ull * i;
            // A named entry's first word has its high bit set, so it never equals the small
            // numeric ID sought.
            if (id == kFirstEntry || m_r.u32(entry) == id)
                return m_r.u32(entry + 4);
        }
        // A missing ID or an empty directory throws, which the public wrapper turns into an empty
        // result.
        throw OutOfImage{};
    }

    // Offsets in the resource tree are relative to its root. The high bit marks a subdirectory and
    // is masked off; a leaf where a subdirectory is required throws.
    quint64 subdirectory(quint64 root, quint32 offset) const
    {
        if (!(offset & kSubdirectoryBit))
            throw OutOfImage{};
        return root + (offset & ~kSubdirectoryBit);
    }

    QString versionFromResources(quint64 root) const
    {
        // These are the type, name and language levels. The RT_VERSION type is required, then the
        // first name and the first language are taken.
        const quint64 names = subdirectory(root, entryOf(root, kRtVersion));
        const quint64 languages = subdirectory(root, entryOf(names, kFirstEntry));
        const quint32 leaf = entryOf(languages, kFirstEntry);
        // The third level must end in a data entry, not in yet another subdirectory.
        if (leaf & kSubdirectoryBit)
            return {};
        // The data entry holds an RVA at +0, which is converted to a file offset, and the byte
        // size at +4. The whole block must lie in the image before it is parsed.
        const quint64 dataEntry = root + leaf;
        const quint64 info = offsetOf(m_r.u32(dataEntry));
        const quint32 size = m_r.u32(dataEntry + 4);
        m_r.require(info, size);
        return fromVersionInfo(info, size);
    }

    // VS_VERSIONINFO: wLength, wValueLength, wType, L"VS_VERSION_INFO\0", padding to a
    // 32-bit boundary, then VS_FIXEDFILEINFO.
    QString fromVersionInfo(quint64 info, quint32 size) const
    {
        static const QString key = QStringLiteral("VS_VERSION_INFO");
        // Checks the UTF-16 key after the 6-byte header one unit at a time, including its
        // terminating zero.
        for (qsizetype i = 0; i <= key.size(); ++i) {
            const quint16 expected = i < key.size() ? key[i].unicode() : 0;
            if (m_r.u16(info + 6 + 2ull * i) != expected)
                return {};
        }
        // The 6-byte header plus 16 UTF-16 units (15 characters and the zero) is 38 bytes, rounded
        // up to 40, so the fixed structure starts 40 bytes into the block.
        const quint64 fixed = info + ((6 + 2 * (key.size() + 1) + 3) & ~3);
        // wValueLength at +2 and the block size must both leave room for the 52-byte fixed
        // structure, whose first word is the signature.
        if (m_r.u16(info + 2) < 52 || fixed + 52 > info + size || m_r.u32(fixed) != kFixedFileInfoSignature)
            return {};
        // dwFileVersionMS and dwFileVersionLS sit at +8 and +12 of the fixed structure.
        return fourParts(m_r.u32(fixed + 8), m_r.u32(fixed + 12));
    }

    ImageReader m_r;
    QList<Section> m_sections;
};

// --- ELF ------------------------------------------------------------------------------

constexpr quint32 kPtNote = 4;
constexpr quint32 kShtNote = 7;
constexpr quint32 kNtPackageMetadata = 0xcafe1a7e;
constexpr qsizetype kMaxVersionParts = 4;

// The file offset, byte size and alignment of one PT_NOTE segment or SHT_NOTE section.
struct NoteArea
{
    quint64 offset;
    quint64 size;
    quint64 align;
};

// Strips every trailing zero byte, so the descriptor's NUL padding is not handed to the JSON
// parser.
QByteArrayView withoutTrailingNul(QByteArrayView text)
{
    while (text.endsWith('\0'))
        text.chop(1);
    return text;
}

QString versionFromJson(QByteArrayView json)
{
    const QJsonObject object = QJsonDocument::fromJson(json.toByteArray()).object();
    const QStringList parts = object.value(QStringLiteral("version")).toString().split(u'.');
    if (parts.size() > kMaxVersionParts)
        return {};
    quint32 numbers[kMaxVersionParts] = {};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toUShort(&ok);
        if (!ok)
            return {};
    }
    return fourParts(numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]);
}

class ElfImage
{
public:
    // Byte 5 of e_ident equal to 2 selects big-endian reads, and byte 4 equal to 2 selects the
    // 64-bit layout. Both are fixed here, before the magic is checked.
    explicit ElfImage(QByteArrayView image)
        : m_r(image, image.size() > 5 && image[5] == 2), m_is64(image.size() > 4 && image[4] == 2)
    {
    }

    QString packageVersion() const
    {
        // 52 bytes is the size of the 32-bit ELF header. The later fields of a 64-bit header are
        // still bounds-checked by the reader.
        if (m_r.size() < 52 || m_r.bytes(0, 4) != QByteArrayView("\x7f" "ELF"))
            return {};
        // Program-header areas are tried before section areas, and the first non-empty version
        // wins.
        for (const NoteArea &area : noteAreas()) {
            const QString version = versionIn(area);
            if (!version.isEmpty())
                return version;
        }
        return {};
    }

private:
    quint64 word(quint64 offset) const { return m_is64 ? m_r.u64(offset) : m_r.u32(offset); }

    // Table entries smaller than their structure overlap: with a size of 0 one entry would
    // be read up to 65535 times (and its note parsed as often).
    static void requireEntrySize(quint16 count, quint16 size, quint16 structureSize)
    {
        if (count > 0 && size < structureSize)
            throw OutOfImage{};
    }

    QList<NoteArea> noteAreas() const
    {
        QList<NoteArea> areas;
        // The header offsets of e_phoff, e_phentsize and e_phnum, for the 64-bit and then the
        // 32-bit layout.
        const quint64 phOff = word(m_is64 ? 0x20 : 0x1C);
        const quint16 phSize = m_r.u16(m_is64 ? 0x36 : 0x2A);
        const quint16 phCount = m_r.u16(m_is64 ? 0x38 : 0x2C);
        requireEntrySize(phCount, phSize, m_is64 ? 56 : 32);
        for (quint16 i = 0; i < phCount; ++i) {
            const quint64 ph = phOff + quint64(phSize) * i;
            if (m_r.u32(ph) == kPtNote) {
                // p_offset, p_filesz and p_align in each layout.
                areas.append(m_is64 ? NoteArea{m_r.u64(ph + 8), m_r.u64(ph + 32), m_r.u64(ph + 48)}
                                    : NoteArea{m_r.u32(ph + 4), m_r.u32(ph + 16), m_r.u32(ph + 28)});
            }
        }
        // Sections too: a note outside any segment is still the file's note.
        const quint64 shOff = word(m_is64 ? 0x28 : 0x20);
        const quint16 shSize = m_r.u16(m_is64 ? 0x3A : 0x2E);
        // An e_shoff of 0 means there is no section table, so its count is not read.
        const quint16 shCount = shOff ? m_r.u16(m_is64 ? 0x3C : 0x30) : 0;
        requireEntrySize(shCount, shSize, m_is64 ? 64 : 40);
        for (quint16 i = 0; i < shCount; ++i) {
            const quint64 sh = shOff + quint64(shSize) * i;
            if (m_r.u32(sh + 4) == kShtNote) {
                // sh_offset, sh_size and sh_addralign in each layout.
                areas.append(m_is64 ? NoteArea{m_r.u64(sh + 24), m_r.u64(sh + 32), m_r.u64(sh + 48)}
                                    : NoteArea{m_r.u32(sh + 16), m_r.u32(sh + 20), m_r.u32(sh + 32)});
            }
        }
        return areas;
    }

    QString versionIn(const NoteArea &area) const
    {
        // An area that reaches past the image throws and ends the whole search, not just the
        // search of this area.
        m_r.require(area.offset, area.size);
        // Any alignment other than 8 is treated as 4.
        const quint64 align = area.align == 8 ? 8 : 4;
        // Rounds up to the alignment: with 4, a 5-byte name pads to 8.
        const auto padded = [align](quint64 n) { return (n + align - 1) & ~(align - 1); };
        const quint64 end = area.offset + area.size;
        // Each note is a 12-byte header (name size, descriptor size, type) followed by the padded
        // name and the padded descriptor. Every step advances at least 12 bytes, so the loop ends.
        for (quint64 note = area.offset; note + 12 <= end;) {
            const quint32 nameSize = m_r.u32(note);
            const quint32 descSize = m_r.u32(note + 4);
            const quint32 type = m_r.u32(note + 8);
            const quint64 name = note + 12;
            const quint64 desc = name + padded(nameSize);
            // A note that runs past its area ends the search of this area with no version.
            if (desc + descSize > end)
                return {};
            // The name is compared as exactly 4 bytes including its zero terminator, so its size
            // must be 4 as well.
            if (type == kNtPackageMetadata && m_r.bytes(name, nameSize) == QByteArrayView("FDO\0", 4))
                return versionFromJson(withoutTrailingNul(m_r.bytes(desc, descSize)));
            note = desc + padded(descSize);
        }
        return {};
    }

    ImageReader m_r;
    bool m_is64;
};

} // namespace

QString PeFileVersion(QByteArrayView image)
{
    try {
        return PeImage(image).fileVersion();
    } catch (const OutOfImage &) {
        return {};
    }
}

QString ElfPackageVersion(QByteArrayView image)
{
    try {
        return ElfImage(image).packageVersion();
    } catch (const OutOfImage &) {
        return {};
    }
}

QString ExecutableVersion(QByteArrayView image)
{
    if (image.startsWith("MZ"))
        return PeFileVersion(image);
    if (image.startsWith("\x7f" "ELF"))
        return ElfPackageVersion(image);
    return {};
}

} // namespace velmor
