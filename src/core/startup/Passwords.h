#pragma once
// Login secrets. The user and view-only passwords are kept as salted PBKDF2-SHA256 digests,
// never as the numbers themselves; a digest is written as
//   pbkdf2-sha256$<iterations>$<salt hex>$<key hex>
// so that the iteration count can be raised later without invalidating stored digests.
#include <QByteArray>
#include <QString>

namespace pel::core {

// The canonical text of a password number: the user password is four digits with leading zeros,
// the view-only password five ("12" is typed "0012" at the login).
QString userPasswordText(qint64 number);
QString viewPasswordText(qint64 number);

// A new digest of `text` with a fresh random salt.
QString hashPassword(const QString& text);
// True when `text` matches the digest. A malformed digest matches nothing.
bool verifyPassword(const QString& text, const QString& digest);
// True when `value` has the form written by hashPassword.
bool isPasswordDigest(const QString& value);

}  // namespace pel::core
