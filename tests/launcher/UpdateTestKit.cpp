/*
 * Builds the inputs the update tests give the launcher and updater: an Ed25519 key pair from a
 * random seed, base64 detached signatures, a manifest whose per-file size and SHA-256 come from
 * the download bytes, and zip archives with unix mode bits per entry. ZipBytes writes its archive
 * in a temporary folder and reads it back through ReadBytes, so the file lasts only for the call.
 */
#include "UpdateTestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <nettle/eddsa.h>
#include <nettle/sha2.h>
#include <zip.h>

namespace velmor::test {
namespace {

// Lowercase hex of the SHA-256 digest, so 32 digest bytes become the 64 characters the manifest's
// sha256 element holds.
QByteArray sha256Hex(const QByteArray &bytes)
{
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, static_cast<size_t>(bytes.size()), reinterpret_cast<const uint8_t *>(bytes.constData()));
    QByteArray digest(SHA256_DIGEST_SIZE, Qt::Uninitialized);
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t *>(digest.data()));
    return digest.toHex();
}

} // namespace

TestSigningKey TestSigningKey::make()
{
    TestSigningKey key;
    key.seed.resize(ED25519_KEY_SIZE);
    // Eight 32-bit words from the system generator fill the 32-byte seed; the public key is
    // derived from that seed, so the two halves always belong together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.seed.data()), ED25519_KEY_SIZE / 4);
    key.publicKey.resize(ED25519_KEY_SIZE);
    ed25519_sha512_public_key(reinterpret_cast<uint8_t *>(key.publicKey.data()),
                              reinterpret_cast<const uint8_t *>(key.seed.constData()));
    return key;
}

QByteArray TestSigningKey::sign(const QByteArray &message) const
{
    QByteArray signature(ED25519_SIGNATURE_SIZE, Qt::Uninitialized);
    ed25519_sha512_sign(reinterpret_cast<const uint8_t *>(publicKey.constData()),
                        reinterpret_cast<const uint8_t *>(seed.constData()), static_cast<size_t>(message.size()),
                        reinterpret_cast<const uint8_t *>(message.constData()), reinterpret_cast<uint8_t *>(signature.data()));
    // The 64-byte signature becomes 88 base64 characters plus a newline.
    return signature.toBase64() + '\n';
}

QByteArray ManifestXml(qint64 serial, const QList<ManifestEntry> &entries)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n<serial>" + QByteArray::number(serial)
                   + "</serial>\n<files>\n";
    for (const ManifestEntry &e : entries) {
        // Size and sha256 are computed from the download bytes, so an entry with a 3-byte download
        // reads <size>3</size>; the modify time is the same for every entry.
        xml += "<file><name>" + e.name.toUtf8() + "</name><version>" + e.version.toUtf8()
             + "</version><modifytime>2026-12-12 20:00:00</modifytime><url>" + e.url.toUtf8() + "</url><size>"
             + QByteArray::number(e.download.size()) + "</size><sha256>" + sha256Hex(e.download) + "</sha256></file>\n";
    }
    return xml + "</files>\n</update>\n";
}

QByteArray ZipBytes(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    for (const ZipEntry &e : entries) {
        zip_source_t *source = zip_source_buffer(archive, e.content.constData(), static_cast<zip_uint64_t>(e.content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // Unix mode bits go in the high half of the external attributes: the default 0100755
        // becomes 0x81ED0000, and kSymlinkMode makes the entry a link whose content is its target.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, e.mode << 16);
    }
    zip_close(archive);
    // Read while the QTemporaryDir is still in scope, since its destruction removes the archive.
    return ReadBytes(path);
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only when every byte was written; an existing file is cut to the new content first.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace velmor::test
