/*
 * Measures an MP3 file's length with libmpg123 by opening a quiet decoder handle, reading its
 * sample rate, scanning every frame and dividing the sample count by the rate. A unique_ptr owns
 * the handle, and its deleter closes the file before freeing the handle, so every early return
 * releases it.
 */
#include "uMp3Duration.h"

#include <QFile>

#include <memory>
#include <mutex>

#include <mpg123.h>

namespace velmor {
namespace {

struct HandleDeleter
{
    void operator()(mpg123_handle *handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

Handle openQuiet(const QString &fileName)
{
    static std::once_flag initOnce;
    // The library is set up once per process, and call_once makes concurrent first calls wait for
    // it.
    std::call_once(initOnce, [] { mpg123_init(); });
    Handle handle(mpg123_new(nullptr, nullptr));
    if (!handle)
        return {};
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(handle.get(), QFile::encodeName(fileName).constData()) != MPG123_OK)
        return {};
    return handle;
}

} // namespace

std::optional<double> GetMp3Duration(const QString &fileName)
{
    Handle handle = openQuiet(fileName);
    if (!handle)
        return std::nullopt;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        return std::nullopt;
    if (mpg123_scan(handle.get()) != MPG123_OK)
        return std::nullopt;
    const off_t samples = mpg123_length(handle.get());
    if (samples <= 0)
        return std::nullopt;
    // Example: 1,323,000 samples at 44100 Hz give 30.0 seconds.
    return static_cast<double>(samples) / static_cast<double>(rate);
}

} // namespace velmor
