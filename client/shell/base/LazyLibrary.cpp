/*
 * Opens a shared library by trying each given soname in turn, then looks up its functions by name;
 * a library that will not open or a missing function ends the program.
 */
#include "LazyLibrary.h"

#include <QtGlobal>

#include <string>

#include <dlfcn.h>

namespace velmor {

LazyLibrary::LazyLibrary(std::initializer_list<const char *> sonames)
{
    std::string tried;
    for (const char *soname : sonames) {
        m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (m_handle) {
            m_soname = soname;
            return;
        }
        // Collects the names tried, joined by " or ", for the fatal message.
        tried += (tried.empty() ? "" : " or ") + std::string(soname);
    }
    qFatal("%s could not be loaded: %s", tried.c_str(), dlerror());
}

void *LazyLibrary::address(const char *name) const
{
    void *found = dlsym(m_handle, name);
    if (!found)
        qFatal("%s has no %s", m_soname, name);
    return found;
}

} // namespace velmor
