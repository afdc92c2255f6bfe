/*
 * Brings older-format database files to the current format and converts a data folder's
 * departments and ratios to the newer layout. UpgradeOlderTables stamps each table marked with the
 * older format with the current one inside one transaction. DBIsamVUP2 does this for the data
 * folder and, when given, the work folder, drops the work folder's denpyou1, runs MkTableA, then
 * converts departments, ratios and levels in one transaction. The Check functions refuse an older
 * program folder and, for an older data folder, either run the upgrade or clear PathName1 in HeadM
 * and refuse.
 */
#include "core/schema/DBIsamVup.h"

#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

namespace pel::schema {

using db::Database;
using db::Params;
using db::Transaction;

namespace {

const QString kVersionRefused =
    QStringLiteral("データのバージョンが異なるので、このソフトでは実行できませんので、終了します。");

struct BumonRow {
    qint64 code = 0;
    QString name;
    QVariant f1;  // the old kind
    QVariant f4;
};

QVector<BumonRow> readBumon(Database& aaa) {
    QVector<BumonRow> rows;
    auto qy = aaa.query(QStringLiteral("SELECT code, Bumonmei, F1, F4 FROM BUMON ORDER BY code"));
    while (qy.next()) {
        BumonRow r;
        r.code = qy.toInt(0);
        r.name = qy.toString(1);
        r.f1 = qy.value(2);
        r.f4 = qy.value(3);
        rows << r;
    }
    return rows;
}

// Departments: unnamed rows go, the department-0 row loses its kind, every other department gets
// its ratio column in anbunwari.
void convertDepartments(Database& aaa) {
    // Rows come ordered by code. For codes 0 "A", 10 "" and 20 "B", row 0 loses F1, row 10 is
    // deleted and anbunwari gains bumon20; an unnamed first row is deleted instead, and then no
    // row loses its kind.
    const QVector<BumonRow> rows = readBumon(aaa);
    for (int i = 0; i < rows.size(); ++i) {
        const BumonRow& r = rows[i];
        if (r.name.isEmpty()) {
            aaa.exec(QStringLiteral("DELETE FROM BUMON WHERE code = ?"), Params{r.code});
        } else if (i == 0) {
            aaa.exec(QStringLiteral("UPDATE BUMON SET F1 = NULL WHERE code = ?"), Params{r.code});
        } else {
            aaa.addColumn(QStringLiteral("anbunwari"),
                          db::Int(QStringLiteral("bumon") + QString::number(r.code)));
        }
    }
}

// Ratios: the older chart kept the ratio total in A00 and the ratio of the k-th department in the
// column numbered k; they become rows of anbunwari for every account with FlgB of 2 or more.
void convertRatios(Database& aaa) {
    const QList<db::FieldDef> fields = aaa.fields(QStringLiteral("anbunwari"));
    // The columns from 合計 on: 合計 and the department columns added above.
    QStringList ratioColumns;
    bool seenTotal = false;
    // Takes 合計 and every column after it in field order; without 合計 the list stays empty.
    for (const db::FieldDef& f : fields) {
        if (f.name == QStringLiteral("合計")) seenTotal = true;
        if (seenTotal) ratioColumns << f.name;
    }
    // More than one column means a bumon column was added; otherwise only the four base columns
    // are copied.
    const bool hasDepartments = ratioColumns.size() > 1;
    QStringList sources;  // A00, A01 … as far as the chart has them
    if (hasDepartments) {
        for (int k = 0; k < ratioColumns.size(); ++k) {
            // k = 0 gives A00 and k = 3 gives A03; the scan stops at the first A column kamoku
            // lacks, so sources can be shorter than ratioColumns.
            const QString a = QStringLiteral("A%1").arg(k, 2, 10, QChar(u'0'));
            if (!aaa.hasField(QStringLiteral("kamoku"), a)) break;
            sources << a;
        }
    }
    QStringList target = {QStringLiteral("code"), QStringLiteral("科目名"), QStringLiteral("FlgA"),
                          QStringLiteral("FlgB")};
    QStringList source = target;
    // 合計 takes A00, the first department column A01, and so on; ratio columns without a matching A
    // column stay unset.
    for (int k = 0; k < sources.size(); ++k) {
        target << ratioColumns[k];
        source << sources[k];
    }
    auto quoted = [](const QStringList& names) {
        QStringList out;
        for (const QString& n : names) out << Database::quoteIdent(n);
        return out.join(QStringLiteral(", "));
    };
    // COALESCE counts a null FlgB as 0, so those accounts get no row.
    aaa.exec(QStringLiteral("INSERT INTO anbunwari (%1) SELECT %2 FROM kamoku"
                            " WHERE COALESCE(FlgB, 0) >= 2 ORDER BY code")
                 .arg(quoted(target), quoted(source)));
}

// Department levels from the old kinds: kind 2 is a level-1 total, kind 3 a level-2 total, and the
// rows after a total sit one level below it.
void convertLevels(Database& aaa) {
    const QVector<BumonRow> rows = readBumon(aaa);
    // u remembers the kind of the last total row and never returns to 0, so every row after a
    // total sits below it.
    int u = 0;
    for (const BumonRow& r : rows) {
        // With old kinds 0, 2, 0, 3, 1, F4 becomes 0, 1, 2, 2, 3 and only the last row keeps F1 =
        // 1; kinds above 3 keep their old F4 unless a total came earlier.
        const int w = r.f1.isNull() ? 0 : r.f1.toInt();
        QVariant f4 = r.f4;
        if (w < 2) f4 = w;
        if (u == 2) f4 = 2;
        if (w == 2) {
            f4 = 1;
            u = 2;
        }
        if (u == 3) f4 = 3;
        if (w == 3) {
            f4 = 2;
            u = 3;
        }
        const QVariant f1 = (w == 1) ? QVariant(1) : QVariant();
        aaa.exec(QStringLiteral("UPDATE BUMON SET F4 = ?, F1 = ? WHERE code = ?"),
                 Params{f4, f1, r.code});
    }
}

}  // namespace

bool TDBIsamVup::IsOlderFormat(const Database& d, const QString& table) {
    // A missing table counts as current, so its folder is never refused for it.
    return d.tableExists(table) && d.formatVersion(table) == QLatin1String(Database::OlderFormat);
}

void TDBIsamVup::UpgradeTable(Database& d, const QString& table) {
    // Only the version mark changes; the column changes are left to DBIsamVUP2.
    d.setFormatVersion(table, QString::fromLatin1(Database::CurrentFormat));
}

// Returns how many tables were stamped, 0 when none were older.
int TDBIsamVup::UpgradeOlderTables(Database& d) {
    int n = 0;
    Transaction tx(d);
    for (const QString& t : d.tableNames()) {
        if (d.formatVersion(t) == QLatin1String(Database::OlderFormat)) {
            UpgradeTable(d, t);
            ++n;
        }
    }
    tx.commit();
    return n;
}

void TDBIsamVup::DBIsamVUP1(Database& hm) { UpgradeOlderTables(hm); }

void TDBIsamVup::DBIsamVUP2(Database& aaa, Database* www, ui::Messages& notes) {
    UpgradeOlderTables(aaa);
    if (www) {
        UpgradeOlderTables(*www);
        www->dropTable(QStringLiteral("denpyou1"));
    }
    TMakeTable::MkTableA(aaa, notes);

    // convertRatios reads the bumon columns that convertDepartments adds, and convertLevels reads
    // BUMON afresh, so it sees the deleted rows and the first row's cleared F1.
    Transaction tx(aaa);
    convertDepartments(aaa);
    convertRatios(aaa);
    convertLevels(aaa);
    tx.commit();
}

void TDBIsamVup::DBIsamVUP2(Database& aaa, const QString& workPath, ui::Messages& notes) {
    // An empty path, or one without the database file, upgrades the data folder alone; otherwise
    // the work database is opened without creating it and lives only for this call.
    if (workPath.isEmpty() ||
        !QFileInfo::exists(QDir(workPath).filePath(QString::fromLatin1(Database::FileName)))) {
        DBIsamVUP2(aaa, nullptr, notes);
        return;
    }
    Database www;
    www.open(workPath, db::OpenOptions{.readOnly = false, .create = false, .fullSync = false});
    DBIsamVUP2(aaa, &www, notes);
}

ui::Messages TDBIsamVup::DBIsamVUP2(Database& aaa, Database* www) {
    ui::Messages notes;
    DBIsamVUP2(aaa, www, notes);
    return notes;
}

ui::Messages TDBIsamVup::DBIsamVUP2(Database& aaa, const QString& workPath) {
    ui::Messages notes;
    DBIsamVUP2(aaa, workPath, notes);
    return notes;
}

namespace {

// Shared by both forms of the check; upgrade runs DBIsamVUP2 with the caller's work folder.
template <typename Upgrade>
ui::Outcome checkDataFolder(Database& hm, Database& aaa, bool convert, Upgrade upgrade) {
    // A data folder whose kamoku is current passes without a question.
    if (!TDBIsamVup::IsOlderFormat(aaa, QStringLiteral("kamoku"))) return {};
    if (convert) {
        upgrade();
        return {};
    }
    // Refusing clears PathName1 in the program folder's HeadM before returning the message.
    hm.exec(QStringLiteral("UPDATE HeadM SET PathName1 = NULL"));
    return ui::Outcome::refused(kVersionRefused);
}

}  // namespace

ui::Outcome CheckProgramFolderFormat(Database& hm) {
    if (!TDBIsamVup::IsOlderFormat(hm, QStringLiteral("headM"))) return {};
    return ui::Outcome::refused(kVersionRefused);
}

std::optional<OlderDataFolderQuestion> olderDataFolderQuestion(const Database& aaa) {
    // Gives the refusal message and the conversion question only for an older data folder, and
    // nullopt otherwise.
    if (!TDBIsamVup::IsOlderFormat(aaa, QStringLiteral("kamoku"))) return std::nullopt;
    return OlderDataFolderQuestion{
        {QStringLiteral("このデータはバージョンが異なるので、実行できません。終了します。")},
        QStringLiteral("新しいバージョンへデータ変更してもよいでしょうか。")};
}

ui::Outcome CheckDataFolderFormat(Database& hm, Database& aaa, Database* www, bool convert,
                                  ui::Messages& notes) {
    // The lambda captures by reference and runs before checkDataFolder returns, so www and notes
    // are still alive.
    return checkDataFolder(hm, aaa, convert, [&] { TDBIsamVup::DBIsamVUP2(aaa, www, notes); });
}

ui::Outcome CheckDataFolderFormat(Database& hm, Database& aaa, const QString& workPath,
                                  bool convert, ui::Messages& notes) {
    return checkDataFolder(hm, aaa, convert, [&] { TDBIsamVup::DBIsamVUP2(aaa, workPath, notes); });
}

}  // namespace pel::schema
