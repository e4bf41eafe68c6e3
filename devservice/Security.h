#pragma once
// Password hashing and session tokens.

#include <string>

namespace velmor::dev {

struct PasswordHash
{
    std::string salt;   // hexadecimal
    std::string hash;   // hexadecimal
    int iterations = 0;
};

// Salted PBKDF2-HMAC-SHA256; the salt is fresh random bytes.
PasswordHash hashPassword(const std::string &password);
bool verifyPassword(const std::string &password, const PasswordHash &stored);

// Random bytes from the kernel, as lower-case hexadecimal text.
std::string randomHex(std::size_t bytes);

// SHA-256 of a text, hexadecimal; sessions are stored by the digest of their token.
std::string sha256Hex(const std::string &text);

// HMAC-SHA256 of a text under a key, hexadecimal.
std::string hmacSha256Hex(const std::string &key, const std::string &text);

} // namespace velmor::dev
