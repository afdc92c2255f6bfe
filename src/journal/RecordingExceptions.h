#pragma once
// The consumption-tax recording exceptions (消費税記載特例) a journal line may carry in FlgX:
// the rows of syohizeiset, seeded with nine exceptions the first time the table is used empty.
// The names may be changed by the user; the numbers stay.
#include <QString>

#include <array>

namespace pel::db {
class Database;
}

namespace pel::journal {

inline const std::array<QString, 9> kRecordingExceptions{
    QStringLiteral("３万円未満の公共交通"), QStringLiteral("入場券等"),
    QStringLiteral("古物の購入"),           QStringLiteral("質物の取得"),
    QStringLiteral("建物の購入"),           QStringLiteral("再生資源,部品の購入"),
    QStringLiteral("自販機等からの購入"),   QStringLiteral("郵便・貨物サービス"),
    QStringLiteral("従業員等の出張旅費等")};

// Appends the nine rows (SkisaiID 1 … 9) in one transaction when syohizeiset has no row; a table
// with any row is left alone. Returns true when it seeded.
bool seedRecordingExceptions(db::Database& aaa);

// Skisaimei of SkisaiID id, blanks trimmed; empty when there is none (0 = no exception).
QString recordingExceptionName(db::Database& aaa, int id);

}  // namespace pel::journal
