/*
 * Parses and authenticates the update manifest. CheckUpdateManifest runs in a fixed order: decode
 * the public key, verify the Ed25519 signature over the exact bytes with nettle, then parse and
 * compare the serial with the last accepted one. Text with a bad signature is never parsed.
 * ParseUpdateManifest streams through the document, takes the first serial that reads as a number
 * and turns each file element's text children into a TUpdateFile. Entries that fail the checks are
 * skipped and counted.
 */
#include "uUpdateManifest.h"

#include "uKwoPublicVersions.h"
#include "uUpdateFolder.h"

#include <QLoggingCategory>
#include <QXmlStreamReader>

#include <nettle/eddsa.h>

#include <map>

// The category is defined here and declared by the download code, which logs under it too.
Q_LOGGING_CATEGORY(lcManifest, "velmor.update")

namespace velmor {
namespace {

// The hex text of a digest has twice this many characters, 64.
constexpr qsizetype kSha256Bytes = 32;

// Element names are compared after lower-casing, so "File" and "SERIAL" count as well.
const QString kFileElement = QStringLiteral("file");
const QString kSerialElement = QStringLiteral("serial");

// The text children of one element, by lower-case name; nested elements are skipped.
std::map<QString, QString> readChildren(QXmlStreamReader &xml)
{
    std::map<QString, QString> children;
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString().toLower();
        children[name] = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    }
    return children;
}

// Comparing a version with itself serves only as a format check: CompareVersion throws
// EVersionFormatError for text it cannot read.
bool usableVersion(const QString &version)
{
    try {
        return !version.isEmpty() && CompareVersion(version, version) == 0;
    } catch (const EVersionFormatError &) {
        return false;
    }
}

// Every child must be present. Of the empty values, only an empty modifytime gets through the
// checks below.
std::optional<TUpdateFile> fileFrom(const std::map<QString, QString> &children)
{
    const auto value = [&](const char16_t *key) -> std::optional<QString> {
        const auto it = children.find(QString::fromUtf16(key));
        return it == children.end() ? std::nullopt : std::optional(it->second);
    };
    const auto name = value(u"name"), version = value(u"version"), modifytime = value(u"modifytime"),
               url = value(u"url"), size = value(u"size"), sha = value(u"sha256");
    if (!name || !version || !modifytime || !url || !size || !sha)
        return std::nullopt;
    // QByteArray::fromHex skips characters that are not hex. A text of 64 characters with two
    // stray ones therefore decodes to 31 bytes and is refused by the length tests below.
    TUpdateFile file{*name, *version, *modifytime, *url, 0, QByteArray::fromHex(sha->toLatin1())};
    bool sizeOk = false;
    file.size = size->toLongLong(&sizeOk);
    // Both names must be plain. For example, a url of ".../a/b.zip" stores "b.zip", while a url
    // ending in "/" gives an empty name, and the entry is skipped.
    if (!sizeOk || file.size <= 0 || file.sha256.size() != kSha256Bytes || sha->size() != 2 * kSha256Bytes
        || !usableVersion(file.version) || !IsInstallableName(file.name) || !IsInstallableName(file.DownloadName()))
        return std::nullopt;
    return file;
}

} // namespace

QString TUpdateFile::DownloadName() const
{
    // Without a slash, lastIndexOf returns -1, so the whole url becomes the name.
    return url.mid(url.lastIndexOf(u'/') + 1);
}

// readNext visits every element, so file and serial elements are found at any depth. If the text
// of a serial does not read as a number, haveSerial stays false and a later serial element can
// still set it.
std::optional<TUpdateManifest> ParseUpdateManifest(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    TUpdateManifest manifest;
    bool haveSerial = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString element = reader.name().toString().toLower();
        if (element == kSerialElement && !haveSerial) {
            manifest.serial = reader.readElementText().trimmed().toLongLong(&haveSerial);
        } else if (element == kFileElement) {
            if (auto file = fileFrom(readChildren(reader)))
                manifest.files.append(*file);
            else
                ++manifest.skippedEntries;
        }
    }
    // An XML error anywhere discards the whole manifest, even after entries were read. When only
    // the serial is missing, errorString is empty.
    if (reader.hasError() || !haveSerial || manifest.serial < 0) {
        qCWarning(lcManifest) << "update manifest unreadable:" << reader.errorString();
        return std::nullopt;
    }
    if (manifest.skippedEntries > 0)
        qCWarning(lcManifest) << "update manifest:" << manifest.skippedEntries << "malformed entries skipped";
    return manifest;
}

// AbortOnBase64DecodingErrors fails on any non-base64 character. An empty text decodes to 0 bytes
// and fails the size test, as does any key whose length is not ED25519_KEY_SIZE.
QByteArray DecodeUpdatePublicKey(const QString &base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != ED25519_KEY_SIZE)
        return {};
    return decoded.decoded;
}

bool VerifyManifestSignature(const QByteArray &publicKey, const QByteArray &manifest,
                             const QByteArray &signatureBase64)
{
    const auto signature = QByteArray::fromBase64Encoding(signatureBase64.trimmed(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    // nettle's verify returns 1 only for a valid signature over the manifest bytes exactly as
    // received.
    if (publicKey.size() != ED25519_KEY_SIZE || !signature || signature.decoded.size() != ED25519_SIGNATURE_SIZE)
        return false;
    return ed25519_sha512_verify(reinterpret_cast<const uint8_t *>(publicKey.constData()),
                                 static_cast<size_t>(manifest.size()),
                                 reinterpret_cast<const uint8_t *>(manifest.constData()),
                                 reinterpret_cast<const uint8_t *>(signature.decoded.constData()))
        == 1;
}

TCheckedManifest CheckUpdateManifest(const QString &publicKeyBase64, const QByteArray &manifest,
                                     const QByteArray &signatureBase64, qint64 lastSerial)
{
    const QByteArray key = DecodeUpdatePublicKey(publicKeyBase64);
    if (key.isEmpty())
        return {TManifestVerdict::UpdatesOff, {}};
    if (!VerifyManifestSignature(key, manifest, signatureBase64))
        return {TManifestVerdict::BadSignature, {}};
    auto parsed = ParseUpdateManifest(manifest);
    if (!parsed)
        return {TManifestVerdict::Unreadable, {}};
    // With a last serial of 7, a manifest with serial 7 is Accepted and one with serial 6 is
    // Replayed.
    if (parsed->serial < lastSerial)
        return {TManifestVerdict::Replayed, {}};
    return {TManifestVerdict::Accepted, std::move(*parsed)};
}

} // namespace velmor
