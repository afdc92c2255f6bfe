#pragma once
// The decision of the start-up login, apart from where the secrets are kept.
#include <QString>

namespace pel::core {

struct LoginSecrets {
    // Digest of the user password; empty when none is set (the default password then stands).
    QString userDigest;
    // Digest of the view-only password; empty when none is set (it is then zero, "00000").
    QString viewDigest;
    // The installation's default user password, shown pre-filled in the prompt.
    QString defaultPassword;
    // Digest of the installation's master code, accepted in place of the user password.
    QString masterDigest;
};

enum class LoginResult { Full, ViewOnly, Refused };

LoginResult checkLogin(const LoginSecrets& s, const QString& typed);

}  // namespace pel::core
