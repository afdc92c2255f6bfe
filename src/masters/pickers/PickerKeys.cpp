/*
 * Keeps the program-wide typed-code buffers of the pickers, decides what a grid key does, and
 * builds the SQL LIKE filter for the account name search.
 */
#include "masters/pickers/PickerKeys.h"

namespace pel::masters {

namespace {
QString g_account, g_fundLine, g_subAccount;
}

// A reference to a static buffer, so callers append to it and clear it in place. Account and any
// other kind share g_account.
QString& typedCode(PickerKind kind) {
    switch (kind) {
    case PickerKind::FundLine: return g_fundLine;
    case PickerKind::SubAccount: return g_subAccount;
    case PickerKind::Account: break;
    }
    return g_account;
}

void clearTypedCodes() {
    g_account.clear();
    g_fundLine.clear();
    g_subAccount.clear();
}

KeyStep typedKeyStep(PickerKey key, const QString& buffer, bool rowAccepted) {
    switch (key) {
    case PickerKey::Digit:
        return KeyStep::AddDigit;
    case PickerKey::Enter:
        if (!buffer.isEmpty()) return KeyStep::Jump;
        return rowAccepted ? KeyStep::Close : KeyStep::MoveDown;
    case PickerKey::Other:
        break;
    }
    return buffer.isEmpty() ? KeyStep::MoveDown : KeyStep::None;
}

QString nameFilter(const QString& field, const QString& text) {
    QString pattern;
    for (const QChar c : text) {
        // The backslash is doubled along with % and _, matching the ESCAPE '\' clause. "50%" gives
        // "%50\%%". A quote is doubled as well, so "O'K" becomes "O''K".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        if (c == QLatin1Char('\'')) pattern += QLatin1Char('\'');  // doubled inside the literal
        pattern += c;
    }
    return QStringLiteral("%1 Like '%%2%' escape '\\'").arg(field, pattern);
}

}  // namespace pel::masters
