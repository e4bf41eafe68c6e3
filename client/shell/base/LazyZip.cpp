// libzip (with libbz2 and libcrypto) is loaded when the first archive is opened, not at
// program start: archives are read only for updates.

#include <zip.h>

#include "LazyLibrary.h"

namespace {

const velmor::LazyLibrary &libzip()
{
    // Opened once, on the first call of any forwarder below, as a function-local static that C++
    // initialises thread-safely. Only libzip.so.4 is tried, so a machine without that soname ends
    // the program at the first archive opened.
    static const velmor::LazyLibrary library({"libzip.so.4"});
    return library;
}

} // namespace

// Each line defines the libzip function itself, so callers link against these definitions and not
// the library. The first call of each function resolves its address once into a static; every
// later call goes straight through that pointer.
VELMOR_LAZY_FORWARD(libzip, zip_t *, zip_open, (const char *path, int flags, int *error), (path, flags, error))
VELMOR_LAZY_FORWARD(libzip, void, zip_discard, (zip_t * archive), (archive))
VELMOR_LAZY_FORWARD(libzip, zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags), (archive, flags))
VELMOR_LAZY_FORWARD(libzip, int, zip_stat_index,
                    (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t *stat),
                    (archive, index, flags, stat))
VELMOR_LAZY_FORWARD(libzip, int, zip_file_get_external_attributes,
                    (zip_t * archive, zip_uint64_t index,
                     zip_flags_t flags, zip_uint8_t *system, zip_uint32_t *attributes),
                    (archive, index, flags, system, attributes))
VELMOR_LAZY_FORWARD(libzip, zip_file_t *, zip_fopen_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
                    (archive, index, flags))
VELMOR_LAZY_FORWARD(libzip, zip_int64_t, zip_fread, (zip_file_t * file, void *buffer, zip_uint64_t size),
                    (file, buffer, size))
VELMOR_LAZY_FORWARD(libzip, int, zip_fclose, (zip_file_t * file), (file))
