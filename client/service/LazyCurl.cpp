// libcurl is loaded on the first transfer, not at program start: with its TLS, Kerberos,
// LDAP and SSH libraries it is some thirty shared objects, whose loading and relocation
// cost about as much CPU as starting Qt and showing a window. The home window needs none
// of them until the user logs in. Each function the client uses is defined here and
// forwards to the loaded library; the header stays libcurl's own.

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "LazyLibrary.h"

#include <cstdarg>

namespace {

// The OpenSSL build the project installs, else the GnuTLS build some systems carry.
const velmor::LazyLibrary &libcurl()
{
    static const velmor::LazyLibrary library({"libcurl.so.4", "libcurl-gnutls.so.4"});
    return library;
}

} // namespace

VELMOR_LAZY_FORWARD(libcurl, CURLcode, curl_global_init, (long flags), (flags))
VELMOR_LAZY_FORWARD(libcurl, CURLSH *, curl_share_init, (), ())
VELMOR_LAZY_FORWARD(libcurl, CURL *, curl_easy_init, (), ())
VELMOR_LAZY_FORWARD(libcurl, CURLcode, curl_easy_perform, (CURL * curl), (curl))
VELMOR_LAZY_FORWARD(libcurl, void, curl_easy_cleanup, (CURL * curl), (curl))
VELMOR_LAZY_FORWARD(libcurl, const char *, curl_easy_strerror, (CURLcode code), (code))
VELMOR_LAZY_FORWARD(libcurl, curl_mime *, curl_mime_init, (CURL * easy), (easy))
VELMOR_LAZY_FORWARD(libcurl, curl_mimepart *, curl_mime_addpart, (curl_mime * mime), (mime))
VELMOR_LAZY_FORWARD(libcurl, CURLcode, curl_mime_data, (curl_mimepart * part, const char *data, size_t size),
                    (part, data, size))
VELMOR_LAZY_FORWARD(libcurl, CURLcode, curl_mime_filedata, (curl_mimepart * part, const char *file), (part, file))
VELMOR_LAZY_FORWARD(libcurl, CURLcode, curl_mime_name, (curl_mimepart * part, const char *name), (part, name))
VELMOR_LAZY_FORWARD(libcurl, CURLcode, curl_mime_type, (curl_mimepart * part, const char *type), (part, type))
VELMOR_LAZY_FORWARD(libcurl, void, curl_mime_free, (curl_mime * mime), (mime))
VELMOR_LAZY_FORWARD(libcurl, CURLM *, curl_multi_init, (), ())
VELMOR_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL *easy), (multi, easy))
VELMOR_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL *easy), (multi, easy))
VELMOR_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_perform, (CURLM * multi, int *running), (multi, running))
VELMOR_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_poll,
                    (CURLM * multi, struct curl_waitfd *fds, unsigned int count, int timeoutMs, int *ready),
                    (multi, fds, count, timeoutMs, ready))
VELMOR_LAZY_FORWARD(libcurl, CURLMsg *, curl_multi_info_read, (CURLM * multi, int *queued), (multi, queued))
VELMOR_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi))
VELMOR_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi))
VELMOR_LAZY_FORWARD(libcurl, struct curl_slist *, curl_slist_append, (struct curl_slist * list, const char *text),
                    (list, text))
VELMOR_LAZY_FORWARD(libcurl, void, curl_slist_free_all, (struct curl_slist * list), (list))

// The options' argument types are told by their number ranges (curl.h, CURLOPTTYPE_*).
CURLcode curl_easy_setopt(CURL *curl, CURLoption option, ...)
{
    static const auto loaded = libcurl().function<decltype(&curl_easy_setopt)>("curl_easy_setopt");
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = loaded(curl, option, va_arg(arguments, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        result = loaded(curl, option, va_arg(arguments, curl_off_t));
    else
        result = loaded(curl, option, va_arg(arguments, void *)); // data, callback or blob
    va_end(arguments);
    return result;
}

CURLcode curl_easy_getinfo(CURL *curl, CURLINFO info, ...)
{
    static const auto loaded = libcurl().function<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
    va_list arguments;
    va_start(arguments, info);
    void *answer = va_arg(arguments, void *);
    va_end(arguments);
    return loaded(curl, info, answer);
}

// Sharing takes a lock-data kind (an int); the lock functions and user data are pointers.
CURLSHcode curl_share_setopt(CURLSH *share, CURLSHoption option, ...)
{
    static const auto loaded = libcurl().function<decltype(&curl_share_setopt)>("curl_share_setopt");
    va_list arguments;
    va_start(arguments, option);
    CURLSHcode result;
    if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)
        result = loaded(share, option, va_arg(arguments, int));
    else
        result = loaded(share, option, va_arg(arguments, void *));
    va_end(arguments);
    return result;
}
