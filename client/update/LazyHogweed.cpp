// libhogweed (with libgmp) is loaded when the first update manifest's signature is checked,
// not at program start. libnettle stays linked: the home window deciphers a remembered
// password with its DES before it is shown.

#include <nettle/eddsa.h>

#include "LazyLibrary.h"

namespace {

const velmor::LazyLibrary &libhogweed()
{
    static const velmor::LazyLibrary library({"libhogweed.so.6"});
    return library;
}

} // namespace

VELMOR_LAZY_FORWARD(libhogweed, int, ed25519_sha512_verify,
                    (const uint8_t *publicKey, size_t length, const uint8_t *message, const uint8_t *signature),
                    (publicKey, length, message, signature))
