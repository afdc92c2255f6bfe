#include "core/schema/MakeTable.h"

#include "platform/db/Database.h"

#include <algorithm>
#include <initializer_list>

namespace pel::schema {

using db::Database;
using db::DbError;
using db::Params;
using db::Transaction;

namespace {

QString q(const QString& identifier) { return Database::quoteIdent(identifier); }

bool anyMissing(const Database& d, std::initializer_list<const char*> tables) {
    for (const char* t : tables)
        if (!d.tableExists(QString::fromUtf8(t))) return true;
    return false;
}

// True when the table exists and lacks the field: the tell-tale of an older layout.
bool lacks(const Database& d, const QString& table, const QString& field) {
    return d.tableExists(table) && !d.hasField(table, field);
}

bool widthIn(const Database& d, const QString& table, const QString& field,
             std::initializer_list<int> widths) {
    if (!d.tableExists(table)) return false;
    const int w = d.fieldWidth(table, field);
    for (int x : widths)
        if (w == x) return true;
    return false;
}

// The creation script: what is missing is created. An existing table is not touched (so that a
// folder whose tables refuse writes, a locked year, still opens); only an index it lacks is added,
// when the table already has the index's fields (an older layout gets it from its rebuild).
void runScript(Database& d, Folder folder) {
    Transaction tx(d);
    for (const db::TableDef& def : catalogue(folder)) {
        if (!d.tableExists(def.name)) {
            d.createTable(def);
            continue;
        }
        if (def.indexes.isEmpty()) continue;
        const db::TableDef have = d.tableDef(def.name);
        for (const db::IndexDef& ix : def.indexes) {
            const bool present = std::any_of(have.indexes.begin(), have.indexes.end(),
                                             [&](const db::IndexDef& h) {
                                                 return h.name.compare(ix.name, Qt::CaseInsensitive) == 0;
                                             });
            const bool fieldsThere = std::all_of(ix.fields.begin(), ix.fields.end(),
                                                 [&](const QString& f) { return have.hasField(f); });
            if (!present && fieldsThere) d.createIndex(def.name, ix);
        }
    }
    tx.commit();
}

// Adds those of `fields` that the table lacks, with their types from the catalogue. When
// failText is given, a failure adds it to notes and the step goes on; otherwise it is raised.
void addColumns(Database& d, Folder folder, const QString& tableName, const QStringList& fields,
                ui::Messages& notes, const QString& failText = {}) {
    try {
        const db::TableDef& def = table(folder, tableName);
        Transaction tx(d);
        for (const QString& f : fields) {
            if (d.hasField(tableName, f)) continue;
            const db::FieldDef* fd = def.field(f);
            if (!fd) throw DbError(QStringLiteral("%1 に %2 がありません。").arg(tableName, f),
                                   DbError::Kind::NoSuchField);
            d.addColumn(tableName, *fd);
        }
        tx.commit();
    } catch (const DbError&) {
        if (failText.isEmpty()) throw;
        notes << ui::Message{failText};
    }
}

qint64 count(Database& d, const QString& sql, const Params& params = {}) {
    return d.scalar(sql, params).toLongLong();
}

const QStringList kXYZ = {QStringLiteral("FlgX"), QStringLiteral("FlgY"), QStringLiteral("FlgZ")};
const QStringList kMNP = {QStringLiteral("FlgM"), QStringLiteral("FlgN"), QStringLiteral("FlgP")};
const QStringList kPM6to10 = {QStringLiteral("PM6"), QStringLiteral("PM7"), QStringLiteral("PM8"),
                              QStringLiteral("PM9"), QStringLiteral("PM10")};

// Fold the per-line extras of the journal into denpyou1.FlgX and empty denpyou1Sub. Nothing is
// written while denpyou1Sub is empty, so that an up-to-date folder is left untouched.
void foldDenpyou1Sub(Database& aaa) {
    if (!aaa.tableExists(QStringLiteral("denpyou1Sub")) ||
        !aaa.tableExists(QStringLiteral("denpyou1")))
        return;
    if (count(aaa, QStringLiteral("SELECT COUNT(*) FROM denpyou1Sub")) == 0) return;
    Transaction tx(aaa);
    aaa.exec(QStringLiteral(
        "UPDATE denpyou1 SET FlgX = (SELECT s.FlgSk FROM denpyou1Sub s"
        " WHERE s.SNo = denpyou1.SNo AND s.Sub_No = denpyou1.Sub_No)"
        " WHERE EXISTS (SELECT 1 FROM denpyou1Sub s"
        " WHERE s.SNo = denpyou1.SNo AND s.Sub_No = denpyou1.Sub_No)"));
    aaa.exec(QStringLiteral("DELETE FROM denpyou1Sub"));
    tx.commit();
}

// Fund-line codes of the older numbering, in the lines and in every department copy.
void renameFundCodes(Database& aaa) {
    static const std::pair<const char*, const char*> renames[] = {
        {"-11", "-0011"}, {"-12", "-0012"}, {"-20", "-0020"}};
    for (const char* t : {"kamoku2", "Mkamoku2"}) {
        const QString tableName = QString::fromUtf8(t);
        if (!aaa.tableExists(tableName) || !aaa.hasField(tableName, QStringLiteral("code")))
            continue;
        for (const auto& [from, to] : renames) {
            const Params p{QString::fromUtf8(from)};
            if (count(aaa, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = ?").arg(q(tableName)),
                      p) == 0)
                continue;
            Transaction tx(aaa);
            aaa.exec(QStringLiteral("UPDATE %1 SET code = ? WHERE code = ?").arg(q(tableName)),
                     Params{QString::fromUtf8(to), QString::fromUtf8(from)});
            tx.commit();
        }
    }
}

// Account names that read 建物貸借料 are corrected to 賃借料 wherever 貸借料 occurs in them.
void renameRentNames(Database& aaa) {
    const QString name = QStringLiteral("科目名");
    const QString marker = QStringLiteral("建物貸借料");
    for (const char* t : {"kamoku", "kamoku2"}) {
        const QString tableName = QString::fromUtf8(t);
        if (!aaa.tableExists(tableName) || !aaa.hasField(tableName, name)) continue;
        const QString where = QStringLiteral(" WHERE instr(%1, ?) > 0").arg(q(name));
        if (count(aaa, QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(tableName)) + where,
                  Params{marker}) == 0)
            continue;
        Transaction tx(aaa);
        aaa.exec(QStringLiteral("UPDATE %1 SET %2 = replace(%2, ?, ?)").arg(q(tableName), q(name)) +
                     where,
                 Params{QStringLiteral("貸借料"), QStringLiteral("賃借料"), marker});
        tx.commit();
    }
}

// A field that does not copy is named to the user; the copy goes on.
auto noteField(ui::Messages& notes) {
    return [&notes](const QString& field, const QString&) { notes << ui::Message{field}; };
}

void rebuildWhen(bool condition, Database& d, Folder folder, const char* tableName,
                 ui::Messages& notes) {
    if (condition) TMakeTable::RebuildByCopy(d, folder, QString::fromUtf8(tableName), notes);
}

}  // namespace

void TMakeTable::MakeHeadM(Database& hm) { runScript(hm, Folder::Program); }
void TMakeTable::MakeTableA(Database& aaa) { runScript(aaa, Folder::Data); }
void TMakeTable::MakeTableW(Database& www) { runScript(www, Folder::Work); }

int TMakeTable::CopyTableByName(Database& d, const QString& source, const QString& target,
                                ui::Messages& notes) {
    return d.copyRowsByName(source, target, noteField(notes));
}

void TMakeTable::RebuildByCopy(Database& d, Folder folder, const QString& tableName,
                               ui::Messages& notes) {
    d.rebuildByCopy(tableName, [&d, folder] { runScript(d, folder); }, noteField(notes));
}

ui::Messages TMakeTable::MkheadM(Database& hm) {
    ui::Messages notes;
    MkheadM(hm, notes);
    return notes;
}
ui::Messages TMakeTable::MkTableA(Database& aaa) {
    ui::Messages notes;
    MkTableA(aaa, notes);
    return notes;
}
ui::Messages TMakeTable::MkTableW(Database& www, Database& aaa) {
    ui::Messages notes;
    MkTableW(www, aaa, notes);
    return notes;
}

void TMakeTable::SeedSyohizei(Database& aaa) {
    struct Rate {
        int id;
        const char* name;
        double rate;
        int kubun;
        double p1, p2, p3, p4;
    };
    static const char* const names[] = {"非課税科目", "課税科目", "課税個別対応科目",
                                        "使途特定の特定収入", "使途不特定の特定収入"};
    struct Level {
        int base;
        double rate, p1, p2, p3, p4;
    };
    static const Level levels[] = {{0, 1.05, 105, 4, 25, 100},
                                   {10, 1.08, 108, 6.3, 17, 63},
                                   {20, 1.1, 110, 7.8, 22, 78}};
    if (count(aaa, QStringLiteral("SELECT COUNT(*) FROM syohizei")) != 0) return;
    Transaction tx(aaa);
    for (const Level& l : levels) {
        for (int k = 0; k < 5; ++k) {
            aaa.exec(QStringLiteral("INSERT INTO syohizei (zeiID, zeimei, zeiritu, kubun, P1, P2, "
                                    "P3, P4) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     Params{l.base + k, QString::fromUtf8(names[k]), l.rate, k, l.p1, l.p2, l.p3,
                            l.p4});
        }
    }
    tx.commit();
}

void TMakeTable::conv_kanizei(Database& aaa) {
    const Params from{QStringLiteral("2019-09-30")};
    Transaction tx(aaa);
    aaa.exec(QStringLiteral("UPDATE denpyou1 SET LflgS = LflgS + 1 WHERE hizuke >= ? AND LflgS > 5"),
             from);
    aaa.exec(QStringLiteral("UPDATE denpyou1 SET RflgS = RflgS + 1 WHERE hizuke >= ? AND RflgS > 5"),
             from);
    aaa.exec(QStringLiteral("UPDATE Head SET PM9 = 1"));
    tx.commit();
}

void TMakeTable::MkheadM(Database& hm, ui::Messages& notes) {
    MakeHeadM(hm);
    rebuildWhen(lacks(hm, QStringLiteral("HeadM"), QStringLiteral("PathName3")), hm,
                Folder::Program, "HeadM", notes);
    rebuildWhen(widthIn(hm, QStringLiteral("Regist"), QStringLiteral("S1"), {50}), hm,
                Folder::Program, "Regist", notes);
}

void TMakeTable::MkTableA(Database& aaa, ui::Messages& notes) {
    const Folder A = Folder::Data;
    // 1. The creation script when any table is missing.
    if (anyMissing(aaa, {"kamoku",          "kamoku2",      "kamoku3",       "Mkamoku",
                         "Mkamoku2",        "hojokamoku",   "Mhojokamoku",   "head",
                         "denpyou1",        "BUMON",        "kariire",       "zaisan",
                         "Regist2",         "anbunwari",    "convhojokamoku", "convkamoku",
                         "convkamoku2",     "convBUMON",    "yosancyuki",    "syohizei",
                         "denpyou1Sub",     "syohizeiSet",  "denpyou1CSV",   "ConvkamokuCSV",
                         "ConvhojokamokuCSV", "WAMBUMON2",  "LockF"}))
        MakeTableA(aaa);

    // 2. Journal flags X to Z.
    if (lacks(aaa, QStringLiteral("denpyou1"), QStringLiteral("FlgX")))
        addColumns(aaa, A, QStringLiteral("denpyou1"), kXYZ, notes, QStringLiteral("A denpyou1 2023-10-11"));

    // 3. The recording exceptions of denpyou1Sub move into denpyou1.FlgX.
    foldDenpyou1Sub(aaa);

    // 4. Older layouts.
    rebuildWhen(lacks(aaa, QStringLiteral("Mkamoku"), QStringLiteral("SNo")), aaa, A, "Mkamoku", notes);
    rebuildWhen(lacks(aaa, QStringLiteral("kamoku"), QStringLiteral("SNo")), aaa, A, "kamoku", notes);
    rebuildWhen(lacks(aaa, QStringLiteral("kamoku2"), QStringLiteral("FlgI")), aaa, A, "kamoku2", notes);
    rebuildWhen(widthIn(aaa, QStringLiteral("Head"), QStringLiteral("職印１"), {6, 8}), aaa, A,
                "Head", notes);
    rebuildWhen(lacks(aaa, QStringLiteral("bumon"), QStringLiteral("S5")), aaa, A, "BUMON", notes);
    rebuildWhen(lacks(aaa, QStringLiteral("zaisan"), QStringLiteral("kin1")), aaa, A, "zaisan", notes);
    rebuildWhen(widthIn(aaa, QStringLiteral("Head"), QStringLiteral("法人名"), {40}), aaa, A, "Head", notes);
    rebuildWhen(lacks(aaa, QStringLiteral("Head"), QStringLiteral("image1")), aaa, A, "Head", notes);

    // 5. Year settings PM6 to PM10.
    if (lacks(aaa, QStringLiteral("Head"), QStringLiteral("PM6")))
        addColumns(aaa, A, QStringLiteral("Head"), kPM6to10, notes, QStringLiteral("AAA"));

    // 6. Conversion links.
    rebuildWhen(lacks(aaa, QStringLiteral("Convkamoku2"), QStringLiteral("code")), aaa, A,
                "Convkamoku2", notes);
    rebuildWhen(lacks(aaa, QStringLiteral("Convkamoku"), QStringLiteral("FlgF")), aaa, A,
                "Convkamoku", notes);

    // 7. Consumption-tax rates.
    if (aaa.tableExists(QStringLiteral("syohizei"))) SeedSyohizei(aaa);

    // 8. Fund-line codes of the older numbering.
    renameFundCodes(aaa);

    // 9. Chart flags M, N and P.
    for (const char* t : {"kamoku", "kamoku2", "Mkamoku", "Mkamoku2"}) {
        const QString tableName = QString::fromUtf8(t);
        if (lacks(aaa, tableName, QStringLiteral("FlgM"))) addColumns(aaa, A, tableName, kMNP, notes);
    }

    // 10. 建物貸借料 → 建物賃借料.
    renameRentNames(aaa);

    // 11. Notes of the department copies widened to 100 bytes.
    rebuildWhen(widthIn(aaa, QStringLiteral("Mkamoku"), QStringLiteral("注記"), {40}), aaa, A,
                "Mkamoku", notes);
    rebuildWhen(widthIn(aaa, QStringLiteral("Mkamoku2"), QStringLiteral("注記"), {40}), aaa, A,
                "Mkamoku2", notes);
}

void TMakeTable::MkTableW(Database& www, Database& aaa, ui::Messages& notes) {
    const Folder W = Folder::Work;
    // 1. The work chart is made anew at every opening.
    {
        Transaction tx(www);
        www.dropTable(QStringLiteral("kamoku"));
        www.dropTable(QStringLiteral("kamoku2"));
        tx.commit();
    }
    // 2. The creation script (always needed after step 1).
    if (anyMissing(www, {"kamoku", "kamoku2", "kamoku3", "hojokamoku", "head", "denpyou1", "DMem",
                         "DMemH", "BUMON"}))
        MakeTableW(www);

    // 3. Description dictionary per department.
    rebuildWhen(lacks(www, QStringLiteral("TEKIYOU"), QStringLiteral("BMNFlg")), www, W, "TEKIYOU", notes);

    // 4. Work copy of the year's settings.
    rebuildWhen(widthIn(www, QStringLiteral("Head"), QStringLiteral("職印１"), {6, 8}), www, W,
                "Head", notes);
    rebuildWhen(widthIn(www, QStringLiteral("Head"), QStringLiteral("法人名"), {40}), www, W, "Head", notes);
    rebuildWhen(lacks(www, QStringLiteral("Head"), QStringLiteral("image1")), www, W, "Head", notes);
    if (lacks(www, QStringLiteral("Head"), QStringLiteral("PM6")))
        addColumns(www, W, QStringLiteral("Head"), kPM6to10, notes, QStringLiteral("WWW 2017-07-23"));

    // 5. Older layouts of the chart copies and the departments.
    rebuildWhen(lacks(www, QStringLiteral("kamoku"), QStringLiteral("SNo")), www, W, "kamoku", notes);
    rebuildWhen(lacks(www, QStringLiteral("Mkamoku"), QStringLiteral("SNo")), www, W, "Mkamoku", notes);
    rebuildWhen(lacks(www, QStringLiteral("bumon"), QStringLiteral("S5")), www, W, "BUMON", notes);

    // 6. Chart flags M, N and P.
    if (lacks(www, QStringLiteral("kamoku"), QStringLiteral("FlgM"))) {
        addColumns(www, W, QStringLiteral("kamoku"), kMNP, notes);
        addColumns(www, W, QStringLiteral("kamoku2"), kMNP, notes);
    }

    // 7. Journal flags X to Z in the work journals and the entry templates.
    if (lacks(www, QStringLiteral("denpyou1"), QStringLiteral("FlgX")))
        addColumns(www, W, QStringLiteral("denpyou1"), kXYZ, notes, QStringLiteral("W denpyou1 2023-10-11"));
    if (lacks(www, QStringLiteral("denpyou1B"), QStringLiteral("FlgX")))
        addColumns(www, W, QStringLiteral("denpyou1B"), kXYZ, notes,
                   QStringLiteral("W denpyou1B 2023-10-11"));
    if (lacks(www, QStringLiteral("Dmem"), QStringLiteral("FlgX")))
        addColumns(www, W, QStringLiteral("DMem"), kXYZ, notes, QStringLiteral("W denpyou1B 2023-10-11"));

    // 8. Notes of the department copies widened to 100 bytes.
    rebuildWhen(widthIn(www, QStringLiteral("Mkamoku"), QStringLiteral("注記"), {40}), www, W,
                "Mkamoku", notes);
    rebuildWhen(widthIn(www, QStringLiteral("Mkamoku2"), QStringLiteral("注記"), {40}), www, W,
                "Mkamoku2", notes);

    // 9. The past-year work journal in its first layout, when still missing (the script of step 2
    // has normally created it with the current one).
    if (!www.tableExists(QStringLiteral("denpyou1B"))) {
        db::TableDef def = table(W, QStringLiteral("denpyou1B"));
        def.fields.removeIf([](const db::FieldDef& f) { return kXYZ.contains(f.name); });
        www.createTable(def);
    }

    // 10. kamoku3 in the data folder and in the work folder, with FlgK, FlgL and FlgM.
    const db::TableDef& k3 = table(W, QStringLiteral("kamoku3"));
    const QStringList klm = {QStringLiteral("FlgK"), QStringLiteral("FlgL"), QStringLiteral("FlgM")};
    for (Database* d : {&aaa, &www}) {
        // Completing the table's layout changes no figure: a locked year gets it as well.
        d->passLock({k3.name});
        try {
            if (!d->tableExists(k3.name)) d->createTable(k3);
            addColumns(*d, W, k3.name, klm, notes);
        } catch (...) {
            d->endLockPass({k3.name});
            throw;
        }
        d->endLockPass({k3.name});
    }
}

}  // namespace pel::schema
