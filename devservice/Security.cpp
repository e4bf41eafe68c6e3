/*
 * Implements password hashing and hexadecimal digests with nettle, over random bytes from
 * getrandom. Salts and hashes are kept as lower-case hex text. hashPassword stores a 16-byte salt
 * and a 32-byte PBKDF2-HMAC-SHA256 result together with the iteration count. verifyPassword redoes
 * the derivation with the stored salt and count and compares the resulting hex texts.
 */
#include "Security.h"

#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha2.h>

#include <sys/random.h>

#include <stdexcept>

namespace velmor::dev {
namespace {

// Count written into each new hash; verification uses each record's stored count, so changing this
// constant leaves older records verifiable.
constexpr int kIterations = 100000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Loops because getrandom may return fewer bytes than asked; any error, an interruption included,
// throws runtime_error.
std::string randomBytes(std::size_t n)
{
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = getrandom(out.data() + got, n - got, 0);
        if (r < 0)
            throw std::runtime_error("getrandom failed");
        got += static_cast<std::size_t>(r);
    }
    return out;
}

std::string derive(const std::string &password, const std::string &salt, int iterations)
{
    std::string out(kHashBytes, '\0');
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t *>(password.data()),
                       static_cast<unsigned>(iterations), salt.size(),
                       reinterpret_cast<const uint8_t *>(salt.data()), out.size(),
                       reinterpret_cast<uint8_t *>(out.data()));
    return out;
}

// Two lower-case digits per byte, high nibble first; e.g. byte 0xA7 gives "a7".
std::string toHex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Turns each pair of hex digits back into one byte; a trailing odd digit is ignored.
std::string fromHex(const std::string &hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

} // namespace

PasswordHash hashPassword(const std::string &password)
{
    PasswordHash h;
    const std::string salt = randomBytes(kSaltBytes);
    h.salt = toHex(salt);
    h.iterations = kIterations;
    h.hash = toHex(derive(password, salt, h.iterations));
    return h;
}

bool verifyPassword(const std::string &password, const PasswordHash &stored)
{
    if (stored.iterations <= 0)
        return false;
    const std::string candidate = toHex(derive(password, fromHex(stored.salt), stored.iterations));
    if (candidate.size() != stored.hash.size())
        return false;
    // The differences of all characters are ORed together, so the loop always runs over the whole
    // text, wherever the first difference lies.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < candidate.size(); ++i)
        diff |= static_cast<unsigned char>(candidate[i] ^ stored.hash[i]);
    return diff == 0;
}

std::string randomHex(std::size_t bytes)
{
    return toHex(randomBytes(bytes));
}

// The 32-byte digest comes out as 64 hex characters.
std::string sha256Hex(const std::string &text)
{
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, text.size(), reinterpret_cast<const uint8_t *>(text.data()));
    std::string digest(SHA256_DIGEST_SIZE, '\0');
    sha256_digest(&ctx, digest.size(), reinterpret_cast<uint8_t *>(digest.data()));
    return toHex(digest);
}

std::string hmacSha256Hex(const std::string &key, const std::string &text)
{
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, key.size(), reinterpret_cast<const uint8_t *>(key.data()));
    hmac_sha256_update(&ctx, text.size(), reinterpret_cast<const uint8_t *>(text.data()));
    std::string digest(SHA256_DIGEST_SIZE, '\0');
    hmac_sha256_digest(&ctx, digest.size(), reinterpret_cast<uint8_t *>(digest.data()));
    return toHex(digest);
}

} // namespace velmor::dev
