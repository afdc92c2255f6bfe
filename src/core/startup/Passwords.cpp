/*
 * Turns numeric passwords into zero-padded text and stores passwords as salted PBKDF2-SHA256
 * digests of the form "pbkdf2-sha256$iterations$salthex$keyhex". Verification reads the iteration
 * count and salt back out of the digest and compares the derived keys.
 */
#include "core/startup/Passwords.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace pel::core {
namespace {

// Written into each digest, so changing it affects only new digests; old ones still verify with
// their own count.
constexpr int kIterations = 20000;
// A 32-byte key gives 64 hex digits, which isPasswordDigest requires.
constexpr int kKeyLength = 32;
// Sixteen bytes, filled as four 32-bit words.
constexpr int kSaltLength = 16;
const QLatin1String kScheme("pbkdf2-sha256");

QByteArray derive(const QString& text, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, text.toUtf8(), salt,
                                              iterations, kKeyLength);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    // OR-ing the XORs keeps the time from depending on where the first difference lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QString userPasswordText(qint64 number) {
    // Zero-padded to at least four digits: 42 gives "0042", and 12345 stays "12345".
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString viewPasswordText(qint64 number) {
    // At least five digits: 0 gives "00000".
    return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

QString hashPassword(const QString& text) {
    // A fresh salt on each call gives the same password a different digest each time, so digests
    // are compared only through verifyPassword.
    QByteArray salt(kSaltLength, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    const QByteArray key = derive(text, salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

bool isPasswordDigest(const QString& value) {
    const QStringList parts = value.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The salt need only be non-empty; the key must be exactly 64 hex characters.
    return ok && iterations > 0 && !parts[2].isEmpty() && parts[3].size() == kKeyLength * 2;
}

bool verifyPassword(const QString& text, const QString& digest) {
    // Any malformed digest, including an empty one, refuses every text.
    if (!isPasswordDigest(digest)) return false;
    const QStringList parts = digest.split(QLatin1Char('$'));
    const int iterations = parts[1].toInt();
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromHex(parts[3].toLatin1());
    return sameBytes(derive(text, salt, iterations), key);
}

}  // namespace pel::core
