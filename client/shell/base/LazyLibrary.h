#pragma once
// A shared library opened on the first call of one of its functions instead of at program
// start (start-up time: every library the program is linked with is loaded and relocated
// before main). A forwarding file per library defines each function the program calls, with
// the signature of the library's own header, and hands the call on (VELMOR_LAZY_FORWARD).

#include <initializer_list>

namespace velmor {

class LazyLibrary
{
public:
    // Opens the first of `sonames` that loads; none loading ends the program with a message
    // naming them, as does a missing function.
    LazyLibrary(std::initializer_list<const char *> sonames);

    template <typename Function>
    Function function(const char *name) const
    {
        return reinterpret_cast<Function>(address(name));
    }

private:
    void *address(const char *name) const;

    const char *m_soname = nullptr;
    void *m_handle = nullptr;
};

} // namespace velmor

// The name after macro expansion: headers rename some functions (nettle's des_set_key is
// nettle_des_set_key, mpg123_param is mpg123_param2), and the loaded library has the new name.
#define VELMOR_LAZY_NAME(name) VELMOR_LAZY_TEXT(name)
#define VELMOR_LAZY_TEXT(name) #name

// Defines `name` to call the function of that name in `library()`, found on the first call.
// A signature that differs from the header's does not compile (decltype of an overload set).
#define VELMOR_LAZY_FORWARD(library, returns, name, parameters, arguments)                       \
    returns name parameters                                                                       \
    {                                                                                             \
        static const auto loaded = library().function<decltype(&name)>(VELMOR_LAZY_NAME(name));   \
        return loaded arguments;                                                                  \
    }
