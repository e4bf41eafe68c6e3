/*
 * Serves the client's self-update folder over HTTP and implements the two operator commands that
 * fill it. update-keygen writes a base64 Ed25519 seed, readable by the owner only, and its public
 * key beside it. publish-update zips each regular file of a folder, reads each archive back for
 * its size and SHA-256, writes a manifest whose serial is one above the last, and signs the exact
 * manifest bytes with the seed. Files are written under temporary names and renamed, and the route
 * refuses those names. serveUpdate tags each file by its digest and answers single byte ranges
 * itself, honouring If-Range.
 */
#include "UpdatePublisher.h"

#include "Security.h"
#include "Service.h"

#include <nettle/eddsa.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace velmor::dev {
namespace {

namespace fs = std::filesystem;

const char kManifestName[] = "UpdateInfo2.xml";
const char kSignatureSuffix[] = ".sig";

// Throws invalid_argument when the file cannot be opened, so a missing key file or manifest stops
// publish before anything is written.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::invalid_argument("cannot read " + path.string());
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Through a temporary file and a rename: a client reading at the same moment sees the old
// or the new file whole.
void writeFileAtomically(const fs::path &path, const std::string &bytes, fs::perms perms = fs::perms::unknown)
{
    // The temporary name sits in the same folder, so the rename stays on one filesystem and
    // replaces the target in one step.
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            throw std::runtime_error("cannot write " + tmp.string());
    }
    // Permissions are set on the temporary file before the rename, so the final name only ever
    // appears with these bits; unknown leaves the default mode.
    if (perms != fs::perms::unknown)
        fs::permissions(tmp, perms);
    fs::rename(tmp, path);
}

// Standard padded base64: every 3 bytes give 4 characters. A 32-byte seed gives 44 characters
// ending in one '=', and a 64-byte signature gives 88 ending in "==".
std::string base64(const uint8_t *data, std::size_t size)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < size; i += 3) {
        // Missing trailing bytes count as zero; the two lines below then emit '=' in place of the
        // characters they would have filled.
        const uint32_t n = (uint32_t(data[i]) << 16) | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0)
                         | (i + 2 < size ? uint32_t(data[i + 2]) : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < size ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? alphabet[n & 63] : '=';
    }
    return out;
}

// Lenient decoder: any character outside the alphabet, including '=', spaces and line ends, is
// skipped, and leftover bits under a full byte are dropped.
std::string fromBase64(const std::string &text)
{
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr would find the terminator for a NUL character and return a bogus position, so NUL
        // is treated as not in the alphabet.
        const char *at = c ? std::strchr(alphabet, c) : nullptr;
        if (!at)
            continue;
        bits = (bits << 6) | uint32_t(at - alphabet);
        // Each character adds 6 bits; once at least 8 are pending, the top 8 of them form a byte.
        // Only the low bits of `bits` are ever read, so older bits shifted out do no harm.
        if ((count += 6) >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xff);
        }
    }
    return out;
}

// The private key file holds the base64 seed on its first line.
std::string readPrivateKey(const fs::path &path)
{
    // Only the first line counts; anything after it is ignored.
    std::istringstream lines(readFile(path));
    std::string line;
    std::getline(lines, line);
    const std::string seed = fromBase64(line);
    // A wrong length, such as a public key file passed by mistake or a damaged line, is refused
    // here instead of reaching the signing call.
    if (seed.size() != ED25519_KEY_SIZE)
        throw std::invalid_argument(path.string() + " holds no update signing key");
    return seed;
}

// Derives the 32-byte Ed25519 public key from the seed; sign recomputes it on every call because
// the signing function takes both keys.
std::string publicKeyOf(const std::string &seed)
{
    uint8_t pub[ED25519_KEY_SIZE];
    ed25519_sha512_public_key(pub, reinterpret_cast<const uint8_t *>(seed.data()));
    return std::string(reinterpret_cast<char *>(pub), sizeof pub);
}

// Returns the signature as base64 text, which publish writes as the manifest's .sig file.
std::string sign(const std::string &seed, const std::string &message)
{
    const std::string pub = publicKeyOf(seed);
    uint8_t signature[ED25519_SIGNATURE_SIZE];
    ed25519_sha512_sign(reinterpret_cast<const uint8_t *>(pub.data()), reinterpret_cast<const uint8_t *>(seed.data()),
                        message.size(), reinterpret_cast<const uint8_t *>(message.data()), signature);
    return base64(signature, sizeof signature);
}

void makeKeyPair(const fs::path &keyFile)
{
    uint8_t seed[ED25519_KEY_SIZE];
    // Any error or short read throws before a file is written, so no key is ever made from partial
    // randomness.
    if (getrandom(seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed))
        throw std::runtime_error("no random bytes for the key");
    const std::string seedText(reinterpret_cast<char *>(seed), sizeof seed);
    // The seed file is written first and is readable and writable by its owner only; the .pub file
    // gets the default mode.
    writeFileAtomically(keyFile, base64(seed, sizeof seed) + "\n", fs::perms::owner_read | fs::perms::owner_write);
    const std::string pub = publicKeyOf(seedText);
    const std::string pubText = base64(reinterpret_cast<const uint8_t *>(pub.data()), pub.size());
    writeFileAtomically(keyFile.string() + ".pub", pubText + "\n");
    // The public key is also printed so the operator can copy it for the clients.
    std::printf("%s\n", pubText.c_str());
}

// One archive holding one file under its plain name, with its mode bits, so the launcher
// installs it executable when it was.
void zipOneFile(const fs::path &file, const fs::path &archivePath)
{
    // Built under a temporary name; a stale temporary left by an earlier failed run is removed
    // first, because ZIP_EXCL refuses to open an existing file.
    const fs::path tmp = archivePath.string() + ".tmp";
    fs::remove(tmp);
    int error = 0;
    zip_t *archive = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        throw std::runtime_error("cannot create " + tmp.string());
    // Length -1 takes the file from the start to its end.
    zip_source_t *source = zip_source_file(archive, file.c_str(), 0, -1);
    // The entry is stored under the file name alone, with no folder part.
    const zip_int64_t index = source ? zip_file_add(archive, file.filename().c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    struct stat st {};
    // The Unix mode goes in the high 16 bits of the external attributes together with the
    // regular-file type, e.g. mode 0755 becomes (S_IFREG | 0755) << 16.
    const bool ok = index >= 0 && ::stat(file.c_str(), &st) == 0
                 && zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                     static_cast<zip_uint32_t>(S_IFREG | (st.st_mode & 0777)) << 16) == 0;
    if (!ok) {
        // The archive owns the source only after a successful zip_file_add, so the source is freed
        // here only when adding failed.
        if (index < 0 && source)
            zip_source_free(source);
        zip_discard(archive);
        throw std::runtime_error("cannot archive " + file.string());
    }
    // The archive is written to disk only at close; on failure it stays open and is discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, archivePath);
}

// Returns 0 when there is no manifest yet or it holds no serial tag, so the first publish gets
// serial 1.
long long lastSerial(const fs::path &manifest)
{
    std::error_code ec;
    if (!fs::exists(manifest, ec))
        return 0;
    std::smatch m;
    const std::string text = readFile(manifest);
    // At most 18 digits, so stoll cannot overflow.
    static const std::regex serial("<serial>\\s*([0-9]{1,18})\\s*</serial>");
    return std::regex_search(text, m, serial) ? std::stoll(m[1]) : 0;
}

// Time of the publishing machine in its local zone, written into each file entry.
std::string nowText()
{
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return text;
}

bool plainVersion(const std::string &version)
{
    static const std::regex dotted("[0-9]{1,9}(\\.[0-9]{1,9}){0,3}");
    return std::regex_match(version, dotted);
}

// Every regular file of the folder becomes one entry; the serial rises by one, and the
// signature is written before the manifest it belongs to.
void publish(const Options &o, const fs::path &folder, const std::string &version, const fs::path &keyFile)
{
    if (!plainVersion(version))
        throw std::invalid_argument("version must be dotted numbers: " + version);
    // The key is read before anything is archived, so a bad key leaves the served folder
    // unchanged.
    const std::string seed = readPrivateKey(keyFile);
    const fs::path served = o.updateFolder();
    fs::create_directories(served);
    std::ostringstream xml;
    // The serial is read from the served manifest, not the source folder, so each publish counts
    // up from the last one served.
    const long long serial = lastSerial(served / kManifestName) + 1;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n  <serial>" << serial << "</serial>\n  <files>\n";
    int count = 0;
    for (const auto &entry : fs::directory_iterator(folder)) {
        // is_regular_file follows links, so the symlink test is what keeps linked files out.
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        const std::string name = entry.path().filename().string();
        const std::string archiveName = name + "-" + version + ".zip";
        zipOneFile(entry.path(), served / archiveName);
        // The archive is read back because the manifest describes the zip bytes the client
        // downloads, not the original file.
        const std::string archive = readFile(served / archiveName);
        xml << "    <file>\n      <name>" << name << "</name>\n      <version>" << version
            << "</version>\n      <modifytime>" << nowText() << "</modifytime>\n      <url>" << archiveName
            << "</url>\n      <size>" << archive.size() << "</size>\n      <sha256>" << sha256Hex(archive)
            << "</sha256>\n    </file>\n";
        ++count;
    }
    xml << "  </files>\n</update>\n";
    const std::string manifest = xml.str();
    // The manifest text is signed byte for byte, so the file written next must be exactly this
    // string.
    writeFileAtomically(served / (std::string(kManifestName) + kSignatureSuffix), sign(seed, manifest) + "\n");
    writeFileAtomically(served / kManifestName, manifest);
    std::printf("published %d files as version %s, serial %lld\n", count, version.c_str(), serial);
}

// A strong tag: the digest of the bytes, so it changes whenever they do.
std::string strongEtag(const std::string &content)
{
    // 32 hex digits, the first 128 bits of the SHA-256, in the quotes an entity tag requires.
    return "\"" + sha256Hex(content).substr(0, 32) + "\"";
}

// "bytes=N-" or "bytes=N-M"; false for anything else (several ranges, suffix ranges).
bool parseRange(const std::string &header, std::size_t size, std::size_t &from, std::size_t &to)
{
    // Examples with size 1000: "bytes=100-" gives 100..999, "bytes=100-5000" is clipped to
    // 100..999, "bytes=2000-" and "bytes=5-3" give false.
    static const std::regex range("bytes=([0-9]{1,18})-([0-9]{0,18})");
    std::smatch m;
    if (!std::regex_match(header, m, range))
        return false;
    from = std::stoull(m[1]);
    // The caller only calls this for non-empty content, so size - 1 does not wrap.
    to = m[2].length() ? std::min<std::size_t>(std::stoull(m[2]), size - 1) : size - 1;
    return from <= to && from < size;
}

void serveUpdate(Service &s, const httplib::Request &req, httplib::Response &res)
{
    // The route pattern allows no slash and no leading dot, so the name always stays inside the
    // update folder.
    const std::string name = req.matches[1];
    const fs::path path = fs::path(s.options().updateFolder()) / name;
    std::error_code ec;
    // The ".tmp" test hides files that writeFileAtomically or zipOneFile are still writing.
    if (!fs::is_regular_file(path, ec) || name.ends_with(".tmp")) {
        res.status = 404;
        return;
    }
    auto content = std::make_shared<std::string>(readFile(path));
    const std::string etag = strongEtag(*content);
    // The ranges are answered here, not by the library, which knows nothing of If-Range.
    const std::string rangeHeader = req.get_header_value("Range");
    // Emptied so the library treats the response as whole and does not slice the body a second
    // time.
    const_cast<httplib::Request &>(req).ranges.clear();
    res.set_header("ETag", etag);
    res.set_header("Accept-Ranges", "bytes");
    std::size_t from = 0, to = content->empty() ? 0 : content->size() - 1;
    // An If-Range that does not equal the current tag, including a date, means the client's copy
    // is stale, so the full file is sent with status 200 instead.
    const bool sameFile = !req.has_header("If-Range") || req.get_header_value("If-Range") == etag;
    if (!rangeHeader.empty() && sameFile && !content->empty()) {
        // A Range header this code cannot parse, or one past the end, gets 416 with the full size.
        if (!parseRange(rangeHeader, content->size(), from, to)) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(content->size()));
            return;
        }
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/"
                                            + std::to_string(content->size()));
    }
    // Example: from 100, to 999 gives 900 bytes; empty content gives 0 and a 200 with no body.
    const std::size_t length = content->empty() ? 0 : to - from + 1;
    // A full download cut short on purpose, so that clients must resume; the manifest and its
    // signature are never cut.
    const bool download = name.ends_with(".zip");
    // Only whole-file downloads of archives are cut; a range starting past 0 is a resume and gets
    // everything it asked for. Example: cut after 1000 of a 5000-byte zip sends 1000 bytes.
    const std::size_t cut = download && from == 0 && s.options().updateCutAfter > 0
                              ? std::min(s.options().updateCutAfter, length) : length;
    const std::string type = name.ends_with(".xml") ? "text/xml; charset=utf-8" : "application/octet-stream";
    // The declared length stays the full length even when cut, so the client sees a short body and
    // not a smaller file.
    res.set_content_provider(length, type, [content, from, cut, length](std::size_t offset, std::size_t size,
                                                                        httplib::DataSink &sink) {
        // The provider's offset counts from the start of the range, so `from` is added when
        // reading the content.
        if (offset >= cut)
            return false;
        const std::size_t n = std::min(size, cut - offset);
        sink.write(content->data() + from + offset, n);
        // Returning false after the cut point stops the transfer; an uncut response keeps
        // returning true until the library has its declared length.
        return cut == length || offset + n < cut;
    });
}

} // namespace

void addUpdateRoutes(httplib::Server &server, Service &service)
{
    // First character a letter, digit or underscore, then up to 127 more including dots and
    // hyphens.
    server.Get(R"(/update/([A-Za-z0-9_][A-Za-z0-9_.-]{0,127}))",
               [&service](const httplib::Request &q, httplib::Response &r) { serveUpdate(service, q, r); });
}

bool isUpdateCommand(const std::string &name)
{
    // Only these two names are run by runUpdateCommand.
    return name == "update-keygen" || name == "publish-update";
}

int runUpdateCommand(const Options &options)
{
    // The command name counts as an argument: "update-keygen KEY" has 2, "publish-update FOLDER
    // VERSION KEY" has 4.
    const auto &a = options.positional;
    if (a[0] == "update-keygen" && a.size() == 2) {
        makeKeyPair(a[1]);
        return 0;
    }
    if (a[0] == "publish-update" && a.size() == 4) {
        publish(options, a[1], a[2], a[3]);
        return 0;
    }
    // Any other command or argument count prints the usage text and exits with code 2.
    std::fprintf(stderr, "%s", usage().c_str());
    return 2;
}

} // namespace velmor::dev
