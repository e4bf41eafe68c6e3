#pragma once
// Picture downloads and the picture cache shared by the network images and message views.

#include "HttpClient.h"
#include "uKwoPublicPicture.h"

#include <memory>

namespace velmor {

class TImage;

// An HTTP client for pictures: the 15000 ms read timeout of every download (the transport's
// default) and the picture byte limit (AppSettings MaxPictureBytes).
std::unique_ptr<HttpClient> NewHttpClient();

// The picture at a URL, or in a file when useLocal is set and source names an existing
// file. A 302 answer is tried once more with ImageHost replaced by ImageHostAddress. Any
// other failure, a download beyond the byte limit (abandoned as soon as it is known), or
// data that is no BMP, JPEG, GIF or PNG within the pixel limit, gives a null graphic.
// Blocks; safe on worker threads.
TGraphic LoadNetGraphic(const QString &source, bool useLocal);

// LoadNetGraphic, then shows the picture in the control; 0, or -1 when there was none.
// UI thread; meant for local files (a URL would block until the download ends).
int LoadNetImage(TImage &image, const QString &source, bool useLocal);

// The picture cache: "cache/" beside the executable.
QString PictureCacheFolder();
// The cache file name of a URL: on the picture server of the settings (ImageHost or
// ImageHostAddress) its last segment when that is a plain file name; otherwise (another
// host, or a segment that is empty, ".", "..", or carries path, query or other unsafe
// characters) a hash of the whole URL, host included, with the extension of its path, so
// that no URL can leave the folder or take another URL's file.
QString PictureCacheFileName(const QString &url);
QString PictureCachePath(const QString &url);

} // namespace velmor
