#pragma once
// The start of a user's session once the service accepted the login: the login is stored
// for the next start, the stored boss key is registered, the push session for the user is
// started and the logged-in menu items are enabled. The login window runs it and then
// orders the main windows.

#include <QString>

namespace velmor {

class TUserLoginData;
struct TClientContext;

// What the user left in the login window.
struct TLoginChoices
{
    QString TypedLogin;  // the login text as typed (e-mail or nickname), trimmed
    QString Password;    // as typed; stored only enciphered
    bool AutoLogin = false;
    bool SavePassword = false;
};

// Runs every step for `user`, in order, with the services of `context`; a step that fails
// is shown or logged and the others still run.
void StartUserSession(const TUserLoginData &user, const TLoginChoices &choices, const TClientContext &context);

} // namespace velmor
