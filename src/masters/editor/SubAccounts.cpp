/*
 * Checks sub-account codes, rebuilds an account's sub-accounts as a numbered series, and fills the
 * departments' copies in Mhojokamoku from hojokamoku; each writer runs in its own transaction.
 */
#include "masters/editor/SubAccounts.h"

#include "platform/db/Database.h"

#include <stdexcept>

namespace pel::chart {

// Only ASCII digits pass, so full-width digits are refused: "007" passes, while "000", "12" and
// "1a3" do not.
bool isSubAccountCode(const QString& code) {
    if (code.size() != 3) return false;
    for (QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return code != QLatin1String("000");
}

QString subAccountCodeMessage() { return QStringLiteral("補助科目コードは001から999までの3桁で入力してください。"); }
QString subAccountTakenMessage() { return QStringLiteral("この補助科目コードは既に登録されています。"); }
QString numberedSetupMessage() { return QStringLiteral("1から999までの数を入力してください。"); }

void numberSubAccounts(db::Database& aaa, const QString& kamokuCode, int count) {
    // The count is checked before the transaction opens, so a bad count deletes nothing.
    if (count < 1 || count > 999) throw std::invalid_argument(numberedSetupMessage().toStdString());
    db::Transaction tx(aaa);
    aaa.exec(QStringLiteral("DELETE FROM hojokamoku WHERE kamoku_CD = ?"), {kamokuCode});
    db::Statement ins = aaa.prepare(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD) VALUES (?, ?)"));
    for (int i = 1; i <= count; ++i) {
        // %.3d pads to three digits: 7 gives "007", and 999 gives "999".
        ins.bindAll({kamokuCode, QString::asprintf("%.3d", i)});
        ins.exec();
    }
    tx.commit();
}

void completeDepartmentSubAccounts(db::Database& aaa, int lastCode) {
    db::Transaction tx(aaa);
    // Rows whose Bumonmei is NULL or empty are left out; both statements reuse this subquery with
    // the same :last, which is inclusive.
    const QString named = QStringLiteral(
        "SELECT code FROM BUMON WHERE code BETWEEN 0 AND :last AND COALESCE(Bumonmei, '') <> ''");
    const db::Params p = db::Params::named({{QStringLiteral("last"), lastCode}});
    aaa.exec(QStringLiteral("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, 補助科目名)"
                            " SELECT b.code, h.kamoku_CD, h.hojo_CD, h.補助科目名 FROM (%1) AS b, hojokamoku AS h"
                            " WHERE NOT EXISTS (SELECT 1 FROM Mhojokamoku m WHERE m.B_ID = b.code"
                            " AND m.kamoku_CD = h.kamoku_CD AND m.hojo_CD = h.hojo_CD)")
                 .arg(named),
             p);
    // Rows just appended already carry the master's name, so this reaches only older rows whose
    // name is empty or NULL.
    aaa.exec(QStringLiteral("UPDATE Mhojokamoku SET 補助科目名 = h.補助科目名 FROM hojokamoku AS h"
                            " WHERE Mhojokamoku.kamoku_CD = h.kamoku_CD AND Mhojokamoku.hojo_CD = h.hojo_CD"
                            " AND COALESCE(Mhojokamoku.補助科目名, '') = '' AND Mhojokamoku.B_ID IN (%1)")
                 .arg(named),
             p);
    tx.commit();
}

}  // namespace pel::chart
