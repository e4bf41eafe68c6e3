// libmpg123 is loaded when the first MP3's length is asked for, not at program start: the
// home window measures no recording, and loading it would only delay that window.

#include <mpg123.h>

#include "LazyLibrary.h"

namespace {

const velmor::LazyLibrary &libmpg123()
{
    static const velmor::LazyLibrary library({"libmpg123.so.0"});
    return library;
}

} // namespace

// Some names are macros of the header (mpg123_param is mpg123_param2); the forward follows them.
VELMOR_LAZY_FORWARD(libmpg123, int, mpg123_init, (), ())
VELMOR_LAZY_FORWARD(libmpg123, mpg123_handle *, mpg123_new, (const char *decoder, int *error), (decoder, error))
VELMOR_LAZY_FORWARD(libmpg123, void, mpg123_delete, (mpg123_handle * handle), (handle))
VELMOR_LAZY_FORWARD(libmpg123, int, mpg123_param, (mpg123_handle * handle, int type, long value, double fvalue),
                    (handle, type, value, fvalue))
VELMOR_LAZY_FORWARD(libmpg123, int, mpg123_open, (mpg123_handle * handle, const char *path), (handle, path))
VELMOR_LAZY_FORWARD(libmpg123, int, mpg123_close, (mpg123_handle * handle), (handle))
VELMOR_LAZY_FORWARD(libmpg123, int, mpg123_scan, (mpg123_handle * handle), (handle))
VELMOR_LAZY_FORWARD(libmpg123, off_t, mpg123_length, (mpg123_handle * handle), (handle))
VELMOR_LAZY_FORWARD(libmpg123, int, mpg123_getformat,
                    (mpg123_handle * handle, long *rate, int *channels, int *encoding),
                    (handle, rate, channels, encoding))
