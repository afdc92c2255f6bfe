/*
 * Decides the login level from the typed text: the user password or master code gives Full, the
 * view-only password gives ViewOnly, anything else Refused.
 */
#include "core/startup/LoginRules.h"

#include "core/startup/Passwords.h"

namespace pel::core {

LoginResult checkLogin(const LoginSecrets& s, const QString& typed) {
    // Without a user digest only a non-empty default password matches, so an empty default never
    // lets empty input in.
    const bool userOk = s.userDigest.isEmpty()
                            ? (!s.defaultPassword.isEmpty() && typed == s.defaultPassword)
                            : verifyPassword(typed, s.userDigest);
    if (userOk) return LoginResult::Full;
    if (!s.masterDigest.isEmpty() && verifyPassword(typed, s.masterDigest)) return LoginResult::Full;
    // Without a view digest, only "00000" is accepted.
    const bool viewOk = s.viewDigest.isEmpty() ? typed == viewPasswordText(0)
                                               : verifyPassword(typed, s.viewDigest);
    return viewOk ? LoginResult::ViewOnly : LoginResult::Refused;
}

}  // namespace pel::core
