/*
 * Reads, checks and writes the fiscal year's settings, the row of head in the data folder together
 * with the passwords in the program folder, with no screen involved. loadYearSettings fills a
 * YearSettings from the first head row. validateYearSettings and yearSettingsChanged compare or
 * check two such values. saveYearSettings writes them through writeFirstRow, using one transaction
 * per folder. applyYearSettings then reads head and headM back into SharedState and the work
 * folder's head, and returns the fiscal period. Typed dates and passwords pass through halfWidth,
 * so full-width input compares and parses like half-width input.
 */
#include "core/settings/YearSettings.h"

#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "core/startup/InstallSettings.h"
#include "core/startup/Passwords.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"

#include <QRegularExpression>

#include <optional>
#include <stdexcept>

namespace pel::core::settings {

namespace {

const QString kResetSetting = QString::fromLatin1(setting::UserPasswordResetDigest);

// Column names for seal i, counted from 0: sealField(0) is 職印 plus the full-width digit １, which
// matches the screen's titles, and imageField(0) is image1.
QString sealField(int i) { return QStringLiteral("職印") + QChar(0xFF11 + i); }
QString imageField(int i) { return QStringLiteral("image%1").arg(i + 1); }

// Full-width digits and slashes typed with the input method count as their half-width forms.
QString halfWidth(const QString& s) {
    // After the mapping, spaces are trimmed. Example: "２０２４／４／１ " becomes "2024/4/1" and "１２３４"
    // becomes "1234".
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19) out += QChar(u - 0xFF10 + '0');
        else if (u == 0xFF0F) out += QLatin1Char('/');
        else if (u == 0xFF0D) out += QLatin1Char('-');
        else out += c;
    }
    return text::TrimSpaces(out);
}

// The length must match exactly and only ASCII 0–9 count. With count 4, "123" and "12a4" fail and
// "0123" passes.
bool allDigits(const QString& s, int count) {
    if (s.size() != count) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The lowest rowid stands for the table's single row. writeFirstRow takes a result of 0 to mean
// the table has no row.
qint64 firstRowId(db::Database& d, const QString& table) {
    return d.scalar(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1").arg(db::Database::quoteIdent(table)))
        .toLongLong();
}

// Writes the named values into the first row of the table, or a new row when it has none.
void writeFirstRow(db::Database& d, const QString& table, const QStringList& fields, QVariantList values) {
    // values is taken by copy because it is converted to the stored form in place and, on update,
    // extended with the rowid.
    const QString t = db::Database::quoteIdent(table);
    QStringList quoted;
    for (const QString& f : fields) quoted << db::Database::quoteIdent(f);
    const qint64 id = firstRowId(d, table);
    // Every value in the field's stored form (text cut to its width, dates as ISO text).
    for (int i = 0; i < fields.size(); ++i)
        if (auto def = d.field(table, fields[i]); def && def->type != db::FieldType::Blob)
            values[i] = db::Database::toStorage(*def, values[i]);
    // A table with no row gets one INSERT with one placeholder per field, bound in the order of
    // fields.
    if (id == 0) {
        QStringList marks;
        for (int i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
        d.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(t, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               db::Params(values));
    } else {
        QStringList sets;
        for (const QString& q : quoted) sets << q + QStringLiteral(" = ?");
        // The rowid goes last so that it binds to the WHERE placeholder that follows all the SET
        // placeholders.
        values << id;
        d.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(t, sets.join(QStringLiteral(", "))),
               db::Params(values));
    }
}

}  // namespace

// Example with itemCount 3: NULL gives 0, -2 gives -1, 1 gives 1 and 7 gives 2.
int radioIndex(const QVariant& stored, int itemCount) {
    if (stored.isNull()) return 0;
    const qint64 v = stored.toLongLong();
    if (v < 0) return -1;
    if (v >= itemCount) return itemCount - 1;
    return int(v);
}

QDate parseDate(const QString& typed) {
    const QString t = halfWidth(typed);
    // The year must have exactly four digits, and the two separators may differ, so "2024-4/1"
    // matches. Numbers that match but are not a day, such as 2024/13/1, give an invalid QDate.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})$"));
    const auto m = re.match(t);
    if (!m.hasMatch()) return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

YearSettings loadYearSettings(db::Database& aaa, db::Database& hm) {
    YearSettings s;
    // 会計期首 is quoted by hand and the rest go through quoteIdent. The five fixed columns come
    // first, then the seal and image pairs, so seal i is column 5+2i and image i is column 6+2i
    // (i=2 gives 9 and 10).
    QStringList cols{QStringLiteral("\"会計期首\""), QStringLiteral("PM2"), QStringLiteral("PM3"),
                     QStringLiteral("PM4"), QStringLiteral("PM5")};
    for (int i = 0; i < kSealCount; ++i)
        cols << db::Database::quoteIdent(sealField(i)) << db::Database::quoteIdent(imageField(i));
    auto q = aaa.query(QStringLiteral("SELECT %1 FROM head ORDER BY rowid LIMIT 1").arg(cols.join(QStringLiteral(", "))));
    // When head has no row, every field keeps its default: an empty date, radio indexes of 0, and
    // empty seals and images.
    if (q.next()) {
        const QDate d = q.toDate(0);
        // A NULL or unreadable date gives empty text, which validateYearSettings later refuses
        // with kNoKisyuMessage.
        s.kaikeiKisyu = d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
        s.PM2 = radioIndex(q.value(1), kPM2Items);
        s.PM3 = radioIndex(q.value(2), kPM3Items);
        s.PM4 = radioIndex(q.value(3), kPM4Items);
        s.PM5 = radioIndex(q.value(4), kPM5Items);
        for (int i = 0; i < kSealCount; ++i) {
            s.seals[size_t(i)] = q.toString(5 + 2 * i);
            s.images[size_t(i)] = q.value(6 + 2 * i).toByteArray();
        }
    }
    // The head query is closed before the program folder is read for the reset check.
    q.close();
    s.resetUserPassword = userPasswordResetRequested(hm);
    return s;
}

QString validateYearSettings(const YearSettings& s) {
    // The checks run in a fixed order and only the first problem is returned. A blank date is
    // reported before a bad date, and a bad date before either password.
    if (text::TrimSpaces(s.kaikeiKisyu).isEmpty()) return kNoKisyuMessage;
    if (!parseDate(s.kaikeiKisyu).isValid()) return kBadDateMessage.arg(s.kaikeiKisyu);
    // An empty field means no change. Otherwise, after halfWidth it must be exactly four ASCII
    // digits ("１２３４" passes, "12345" fails); the view password needs five.
    if (!s.userPassword.isEmpty() && !allDigits(halfWidth(s.userPassword), 4)) return kUserPasswordMessage;
    if (!s.viewPassword.isEmpty() && !allDigits(halfWidth(s.viewPassword), 5)) return kViewPasswordMessage;
    return {};
}

bool yearSettingsChanged(const YearSettings& loaded, const YearSettings& now) {
    // Any typed password or a pending reset counts as a change on its own, whatever the other
    // fields hold.
    if (now.resetUserPassword || !now.userPassword.isEmpty() || !now.viewPassword.isEmpty()) return true;
    const QDate a = parseDate(loaded.kaikeiKisyu), b = parseDate(now.kaikeiKisyu);
    // When both sides parse, the dates are compared as dates, so "2024/4/1" against "2024/04/01"
    // is no change. Otherwise the raw texts are compared.
    if (a.isValid() && b.isValid() ? a != b : loaded.kaikeiKisyu != now.kaikeiKisyu) return true;
    for (int i = 0; i < kSealCount; ++i) {
        const auto trimmed = [](const QString& t) { return text::TrimSpaceLR(t, QStringLiteral("R")); };
        // Seal titles are compared in the form saveYearSettings writes, trimmed with TrimSpaceLR's
        // "R" mode, so a difference only in those spaces is no change.
        if (trimmed(loaded.seals[size_t(i)]) != trimmed(now.seals[size_t(i)])) return true;
        if (loaded.images[size_t(i)] != now.images[size_t(i)]) return true;
    }
    return loaded.PM2 != now.PM2 || loaded.PM3 != now.PM3 || loaded.PM4 != now.PM4 || loaded.PM5 != now.PM5;
}

void saveYearSettings(db::Database& aaa, db::Database& hm, const YearSettings& s) {
    const QString problem = validateYearSettings(s);
    // Invalid settings are refused before any transaction opens, so nothing is written.
    if (!problem.isEmpty()) throw std::invalid_argument(problem.toStdString());

    QStringList fields{QStringLiteral("会計期首"), QStringLiteral("PM2"), QStringLiteral("PM3"),
                       QStringLiteral("PM4"), QStringLiteral("PM5")};
    // The date goes in as a QDate, and toStorage in writeFirstRow turns it into ISO text.
    QVariantList values{parseDate(s.kaikeiKisyu), s.PM2, s.PM3, s.PM4, s.PM5};
    for (int i = 0; i < kSealCount; ++i) {
        fields << sealField(i) << imageField(i);
        values << text::TrimSpaceLR(s.seals[size_t(i)], QStringLiteral("R"));
        // A seal without an image is written as NULL rather than an empty blob.
        values << (s.images[size_t(i)].isEmpty() ? QVariant() : QVariant(s.images[size_t(i)]));
    }

    // The program folder is touched only when there is a password change; otherwise only head is
    // written.
    const bool passwords = s.resetUserPassword || !s.userPassword.isEmpty() || !s.viewPassword.isEmpty();
    // The data lock freezes the books, not the year's settings: this screen's write of head
    // passes it (and nothing else does).
    WritePass pass(aaa, {QStringLiteral("head")});
    // Both folders are written before either is committed: a failure on the way leaves both as
    // they were.
    db::Transaction ta(aaa);
    writeFirstRow(aaa, QStringLiteral("head"), fields, values);
    std::optional<db::Transaction> th;
    if (passwords) {
        // The settings table is made sure of before hm's transaction opens.
        ensureSettingsTable(hm);
        th.emplace(hm);
        // The reset runs before the typed user password, so a reset plus a typed "1234" leaves
        // 1234.
        if (s.resetUserPassword) setUserPassword(hm, 0);
        if (!s.userPassword.isEmpty()) setUserPassword(hm, halfWidth(s.userPassword).toLongLong());
        if (!s.viewPassword.isEmpty()) setViewPassword(hm, halfWidth(s.viewPassword).toLongLong());
        // The numbers themselves are never kept (the login reads the digests).
        hm.exec(QStringLiteral("UPDATE headM SET PM5 = 0, PM4 = 0"));
    }
    // head is committed first, then the program folder's transaction, if one was opened.
    ta.commit();
    if (th) th->commit();
}

Period applyYearSettings(db::Database& aaa, db::Database& hm, db::Database& www, SharedState& st) {
    // PM1 is read here but never written by this file.
    const auto head = aaa.rows(QStringLiteral(
        "SELECT PM1, PM2, PM3, PM4, \"会計期首\" FROM head ORDER BY rowid LIMIT 1"));
    // With no head row, the flags fall back to 0 and the start date to NULL.
    const QVariantList h = head.isEmpty() ? QVariantList{0, 0, 0, 0, QVariant()} : head.first();
    st.HeadPM1 = h[0].toInt();
    st.WarekiFlg = h[1].toInt();
    st.SyohizeiMode = h[2].toInt();
    st.NaitoriMode = h[3].toInt();

    const auto m = hm.rows(QStringLiteral(
        "SELECT \"法人名\", \"郵便番号\", \"住所\", \"電話\" FROM headM ORDER BY rowid LIMIT 1"));
    const QVariantList hmRow = m.isEmpty() ? QVariantList{QVariant(), QVariant(), QVariant(), QVariant()} : m.first();
    st.HoujinMei = hmRow[0].toString();

    // The date is parsed as ISO text, the form toStorage gave it when saveYearSettings wrote it.
    const QDate start = QDate::fromString(h[4].toString(), Qt::ISODate);
    // Only the work folder is written here, in its own transaction.
    db::Transaction tw(www);
    writeFirstRow(www, QStringLiteral("head"),
                  {QStringLiteral("会計期首"), QStringLiteral("郵便番号"), QStringLiteral("住所"),
                   QStringLiteral("電話"), QStringLiteral("自期日"), QStringLiteral("至期日")},
                  {start.isValid() ? QVariant(start) : QVariant(), hmRow[1], hmRow[2], hmRow[3],
                   start.isValid() ? QVariant(start) : QVariant(),
                   start.isValid() ? QVariant(fiscalYearEnd(start)) : QVariant()});
    tw.commit();
    Period p;
    // With an invalid start, K and S are invalid and E keeps Period's default.
    p.K = p.S = start;
    if (start.isValid()) p.E = fiscalYearEnd(start);
    return p;
}

}  // namespace pel::core::settings
