#pragma once
// The saved options of the screens: one `Regist` row of the program folder (HM) per screen, keyed
// by the screen's ID, with slots P1 … P20 (choices), S1 … S10 (texts), F1 … F10 and D1 … D10.
// Every screen reads its row through readRegist; nothing is kept between reads, so a read always
// sees the last write.
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <utility>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::core {

// Slots of one Regist row by number; nulls (and exists false) when there is no row. A slot
// number out of range reads as an invalid value.
struct RegistRow {
    bool exists = false;
    QVariant P(int n) const { return n >= 1 && n <= 20 ? p[n - 1] : QVariant(); }
    QString S(int n) const { return n >= 1 && n <= 10 ? s[n - 1].toString() : QString(); }
    QVariant storedS(int n) const { return n >= 1 && n <= 10 ? s[n - 1] : QVariant(); }  // NULL kept
    QVariant F(int n) const { return n >= 1 && n <= 10 ? f[n - 1] : QVariant(); }
    QVariant D(int n) const { return n >= 1 && n <= 10 ? d[n - 1] : QVariant(); }
    // A choice with NULL (or no row) as 0, as the screens test their switches.
    int choice(int n) const { return P(n).toInt(); }
    QVariantList p = QVariantList(20);
    QVariantList s = QVariantList(10);
    QVariantList f = QVariantList(10);
    QVariantList d = QVariantList(10);
};

// The Regist row `id` of the program folder `hm`.
RegistRow readRegist(pel::db::Database& hm, int id);
// Writes the given P and S slots of row id, appending the row when missing; one transaction.
void writeRegist(pel::db::Database& hm, int id, const std::vector<std::pair<int, int>>& P,
                 const std::vector<std::pair<int, QString>>& S = {});

}  // namespace pel::core
