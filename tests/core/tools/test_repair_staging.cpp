// The import staging table has the journal's layout and is often filled from the journal itself:
// its rows then equal the journal's, row number for row number. With its entries in the table
// list lost, its tree is found by its layout; rows on its own pages are its rows even where the
// journal's tree holds equal ones, and a journal line whose only trace is the staging table's
// version of it is lost to the journal; a line both tables could own, the staging table's
// indexes unable to say, is kept apart as either's. Each case damages a year of every table of the
// catalogue, repairs it as the repair screen does, and compares every table row by row with the
// year just before the damage.
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "core/tools/PageReader.h"
#include "core/tools/Repair.h"
#include "core/tools/Witness.h"
#include "FileDb.h"
#include "RepairPages.h"
#include "platform/db/Database.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

using namespace pel::core;
using peltest::bytesOf;
using peltest::column;
using peltest::FileDb;
using namespace repairpages;

namespace {

const QDateTime kAt(QDate(2025, 3, 10), QTime(17, 45, 0));

using Rows = QMap<qint64, QString>;

// Every table of the year but the one rows are kept apart in.
QMap<QString, Rows> everyTable(const QString& file) {
    QMap<QString, Rows> out;
    for (const QString& t : column(file, "SELECT name FROM sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name"))
        if (t != keptApartTable()) out.insert(t, tableRows(file, t));
    return out;
}

// The rows that differ between two states of the year, for a failure's message.
std::string differences(const QMap<QString, Rows>& was, const QMap<QString, Rows>& now) {
    QStringList out;
    for (auto t = was.begin(); t != was.end(); ++t) {
        if (!now.contains(t.key())) {
            out << QString("%1: no table").arg(t.key());
            continue;
        }
        const Rows& n = now[t.key()];
        int shown = 0;
        for (auto it = t.value().begin(); it != t.value().end() && shown < 5; ++it)
            if (n.value(it.key()) != it.value())
                out << QString("%1 row %2: %3 -> %4").arg(t.key()).arg(it.key()).arg(it.value(), n.value(it.key(), "(none)")), ++shown;
        for (auto it = n.begin(); it != n.end() && shown < 5; ++it)
            if (!t.value().contains(it.key())) out << QString("%1 row %2 was not there").arg(t.key()).arg(it.key()), ++shown;
        if (n.size() != t.value().size()) out << QString("%1: %2 rows, was %3").arg(t.key()).arg(n.size()).arg(t.value().size());
    }
    for (auto t = now.begin(); t != now.end(); ++t)
        if (!was.contains(t.key())) out << QString("%1: a table that was not there").arg(t.key());
    return out.join('\n').toStdString();
}

// A year with every table of the catalogue (its table list over several pages), its settings'
// one row and the journal's `lines` lines.
QString catalogueYear(const peltest::TempDir& tmp, const QString& name, int lines) {
    const QString folder = tmp.sub(name, true);
    pel::db::Database aaa;
    aaa.open(folder);
    pel::schema::TMakeTable::MakeTableA(aaa);
    aaa.exec("INSERT INTO Head(\"法人名\", \"会計期首\") VALUES('学校法人　北山学園', '2024-04-01')");
    fillJournal(aaa, lines, 365);
    aaa.close();
    return folder + "/tables.db";
}

void execOn(const QString& file, const QString& sql) {
    FileDb db;
    ASSERT_TRUE(db.open(file, FileDb::Mode::ReadWrite));
    ASSERT_TRUE(db.exec(sql)) << db.error().toStdString();
}

// The entries of the list leaf named: the tables and indexes whose entries a damage to it loses.
QStringList entriesOn(const QString& file, int leaf) {
    QStringList out;
    for (const QString& n : column(file, "SELECT name FROM sqlite_schema ORDER BY rowid"))
        if (listLeafOf(file, n) == leaf) out << n;
    return out;
}

// The row numbers a leaf of a table holds.
QList<qint64> rowidsOn(const QString& file, int leaf) {
    tools::PageReader pages;
    EXPECT_TRUE(pages.open(file));
    QList<qint64> out;
    for (const tools::PageRow& r : pages.leafRows(leaf, nullptr, nullptr)) out << r.rowid;
    return out;
}

struct Repaired {
    FileRepair r;
    QString text;
    QMap<QString, Rows> tables;
};

// The repair as the repair screen runs it, over the year's folder and an empty work folder.
Repaired repair(const QString& file) {
    Repaired out;
    out.r = repairAsTheScreen(file, kAt, &out.text);
    out.tables = everyTable(file);
    return out;
}

// The other tables whose entries a lost list leaf held, in the list's order: every one empty,
// each is made empty and said to have had no rows.
QStringList emptyTablesBeside(const QString& file, const QStringList& entries, const QMap<QString, Rows>& was) {
    QStringList out;
    for (const QString& t : column(file, "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY rowid"))
        if (entries.contains(t) && t != "denpyou1CSV") {
            EXPECT_TRUE(was.value(t).isEmpty()) << t.toStdString();
            out << t;
        }
    EXPECT_FALSE(out.isEmpty());
    return out;
}

// The report of a repair of the year's file: the damaged file kept aside, the tables' lines, the
// staging table found by its layout and the empty tables beside it made empty.
// `emptyKnown`: the file proves the tables made empty had no rows (every page of it accounted
// for); otherwise they are made empty not knowing whether they had.
QString reportOf(const QString& file, const QStringList& tableLines, const QStringList& emptyTables, bool emptyKnown = true) {
    const bool lost = !tableLines.isEmpty() || !emptyKnown;
    QString out = QStringLiteral("%1\n\n%2\n　破損が見つかりました。\n　破損したファイルは %2.damaged-20250310-174500 に残してあります。\n")
                      .arg(lost ? QStringLiteral("修復できなかったものがあります。") : QStringLiteral("破損したデータファイルを修復しました。"), file);
    out += lost ? QStringLiteral("　読み取れたデータで作り直しました。次のデータは読み取れず、失われました。\n")
                : QStringLiteral("　読み取れたデータで作り直しました。失われたデータはありません。\n");
    for (const QString& l : tableLines) out += QStringLiteral("　・%1\n").arg(l);
    out += QStringLiteral("　・テーブルの一覧の一部が読めないため、次のテーブルはページに残っていた行をテーブルの形と照らし合わせて見つけ、復旧しました：denpyou1CSV\n") +
           (emptyKnown ? QStringLiteral("　・テーブルの一覧の一部が読めませんでしたが、次のテーブルは行がなかったため、空で作りました：")
                       : QStringLiteral("　・テーブルの一覧が読めないため、次のテーブルは行が見つからず、空で作りました（行があったかどうかは分かりません）：")) +
           emptyTables.join(QStringLiteral("、"));
    if (lost) out += QStringLiteral("\n\n失われたデータは、障害が生じる前にバックアップをしたデータファイルで復旧させてください。");
    return out;
}

}  // namespace

// The staging table filled from the journal's first 1,000 lines (as they are, under the same row
// numbers), and the list leaf holding its entries lost: its tree, found by its layout, holds rows
// the journal's tree holds alike, on pages of its own. They are the staging table's rows: every
// one comes back in it, none is counted lost, and the table is not said to have had none.
TEST(RepairStaging, LinesStagedFromTheJournalComeBackWithTheirListEntriesLost) {
    peltest::TempDir tmp;
    const QString file = catalogueYear(tmp, "staged", 1260);
    execOn(file, "INSERT INTO denpyou1CSV SELECT * FROM denpyou1 WHERE rowid <= 1000");
    const QMap<QString, Rows> was = everyTable(file);
    ASSERT_EQ(was.value("denpyou1CSV").size(), 1000);
    ASSERT_EQ(was.value("denpyou1").size(), 1260);
    const int list = listLeafOf(file, "denpyou1CSV");
    ASSERT_GT(list, 1);
    const QStringList lost = entriesOn(file, list);
    ASSERT_TRUE(lost.contains("sqlite_autoindex_denpyou1CSV_1"));
    ASSERT_FALSE(lost.contains("denpyou1"));
    const QStringList emptyTables = emptyTablesBeside(file, lost, was);
    zeroPage(file, list);

    const Repaired got = repair(file);
    ASSERT_TRUE(got.r.recovered) << got.text.toStdString();
    EXPECT_TRUE(got.tables == was) << differences(was, got.tables) << "\n" << got.text.toStdString();
    EXPECT_TRUE(got.r.keptApart.isEmpty()) << got.text.toStdString();
    // Every line back and said so: the staging table found by its layout, and the other tables
    // of the lost leaf, which had no rows, made empty.
    EXPECT_EQ(got.text.toStdString(), reportOf(file, {}, emptyTables).toStdString());
}

// The staging table holding the journal's first 1,000 lines as imported (their descriptions
// marked since), lines 1,201 … 1,260 deleted from the journal (so the free list is known), and
// the staging table's list leaf lost with a leaf of its key index and a journal leaf whose lines
// lie where that key leaf's did. The journal's indexes read whole name the journal leaf's lines;
// the only rows found under their numbers are the staging table's, with other descriptions, on
// its own pages. Those lines are lost to the journal and counted so: it is never said to have
// lost none.
TEST(RepairStaging, AJournalLineLeftOnlyAsTheStagingTablesVersionIsCountedLost) {
    peltest::TempDir tmp;
    const QString file = catalogueYear(tmp, "versions", 1260);
    execOn(file, "INSERT INTO denpyou1CSV SELECT * FROM denpyou1 WHERE rowid <= 1000");
    const QList<int> stagedKeyLeaves = leavesOf(file, "sqlite_autoindex_denpyou1CSV_1");
    ASSERT_GE(stagedKeyLeaves.size(), 3);
    const QList<qint64> span = rowidsNamedOn(file, stagedKeyLeaves[1]);
    ASSERT_GT(span.size(), 100);
    int journalLeaf = 0;
    QList<qint64> journalLines;
    for (int leaf : leavesOf(file, "denpyou1")) {
        const QList<qint64> ids = rowidsOn(file, leaf);
        if (!ids.isEmpty() && ids.first() > span.first() && ids.last() < span.last()) {
            journalLeaf = leaf;
            journalLines = ids;
            break;
        }
    }
    ASSERT_GT(journalLeaf, 0);
    execOn(file, "UPDATE denpyou1CSV SET tekiyou1 = '取込 ' || tekiyou1; DELETE FROM denpyou1 WHERE rowid > 1200");
    ASSERT_EQ(leavesOf(file, "sqlite_autoindex_denpyou1CSV_1"), stagedKeyLeaves);
    ASSERT_GT(column(file, "PRAGMA freelist_count").value(0).toInt(), 0);
    const QMap<QString, Rows> was = everyTable(file);
    const int list = listLeafOf(file, "denpyou1CSV");
    const QStringList lost = entriesOn(file, list);
    ASSERT_TRUE(lost.contains("sqlite_autoindex_denpyou1CSV_1"));
    for (const QString& name : column(file, "SELECT name FROM sqlite_schema WHERE tbl_name='denpyou1'")) ASSERT_FALSE(lost.contains(name));
    const QStringList emptyTables = emptyTablesBeside(file, lost, was);
    zeroPage(file, journalLeaf);
    zeroPage(file, stagedKeyLeaves[1]);
    zeroPage(file, list);

    const Repaired got = repair(file);
    ASSERT_TRUE(got.r.recovered) << got.text.toStdString();
    // The journal: every line back as it was but those of the leaf lost; the staging table whole.
    QMap<QString, Rows> back = was;
    for (qint64 id : journalLines) back["denpyou1"].remove(id);
    EXPECT_TRUE(got.tables == back) << differences(back, got.tables) << "\n" << got.text.toStdString();
    // Where: between the lines either side of the leaf, three to a voucher.
    auto key = [](qint64 id) { return QStringLiteral("SNo=%1 Sub_No=%2").arg((id - 1) / 3 + 1).arg((id - 1) % 3 + 1); };
    EXPECT_EQ(got.text.toStdString(), reportOf(file,
                                               {QStringLiteral("denpyou1：%1 行を復旧、%2 行を失いました（%3 と %4 の間の行）")
                                                    .arg(back.value("denpyou1").size())
                                                    .arg(journalLines.size())
                                                    .arg(key(journalLines.first() - 1), key(journalLines.last() + 1))},
                                               emptyTables, false)
                                          .toStdString());
}

// The staging table of imported lines (the journal's first 1,000, their descriptions marked),
// its list leaf lost, and a journal leaf copied over the first leaf of the staging table's tree
// (the copy's lines further on). The copy holds no line of the staging table: the journal comes
// back whole, no staging line is live with the journal's values, and the staging lines of the
// leaf overwritten are counted lost, exactly, by its key index found by its layout.
TEST(RepairStaging, AJournalLeafCopiedOverAStagingLeafIsNoneOfItsLines) {
    peltest::TempDir tmp;
    const QString file = catalogueYear(tmp, "copied", 1260);
    execOn(file, "INSERT INTO denpyou1CSV SELECT * FROM denpyou1 WHERE rowid <= 1000; "
                 "UPDATE denpyou1CSV SET tekiyou1 = '取込 ' || tekiyou1");
    const QMap<QString, Rows> was = everyTable(file);
    const QList<int> staged = leavesOf(file, "denpyou1CSV"), journal = leavesOf(file, "denpyou1");
    ASSERT_GT(staged.size(), 6);
    const int ps = pageSizeOf(file);
    const QByteArray copy = bytesOf(file).mid(qint64(journal[5] - 1) * ps, ps);
    const QList<qint64> first = rowidsOn(file, staged[0]);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_GT(rowidsOn(file, journal[5]).first(), first.last());
    ASSERT_LE(rowidsOn(file, journal[5]).last(), 1000);
    const int list = listLeafOf(file, "denpyou1CSV");
    const QStringList lost = entriesOn(file, list);
    ASSERT_FALSE(lost.contains("denpyou1"));
    const QStringList emptyTables = emptyTablesBeside(file, lost, was);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(staged[0] - 1) * ps));
        ASSERT_EQ(f.write(copy), ps);
    }
    zeroPage(file, list);

    const Repaired got = repair(file);
    ASSERT_TRUE(got.r.recovered) << got.text.toStdString();
    QMap<QString, Rows> back = was;
    for (qint64 id : first) back["denpyou1CSV"].remove(id);
    EXPECT_TRUE(got.tables == back) << differences(back, got.tables) << "\n" << got.text.toStdString();
    EXPECT_TRUE(got.r.keptApart.isEmpty()) << got.text.toStdString();
    EXPECT_EQ(got.text.toStdString(), reportOf(file,
                                               {QStringLiteral("denpyou1CSV：%1 行を復旧、%2 行を失いました")
                                                    .arg(back.value("denpyou1CSV").size())
                                                    .arg(first.size())},
                                               emptyTables, false)
                                          .toStdString());
}

// The journal copied into a work table and the table dropped (its pages freed, still holding the
// lines), the amounts raised by 1,000 since, the staging table filled from the journal, and the
// staging table's list leaf lost with the header's free-list fields: the older lines on free pages
// are no rows of the staging table, nor of the journal. Every table comes back as it was, no older
// amount is live, and no line is said lost.
TEST(RepairStaging, OlderJournalLinesOnFreePagesAreNoneOfTheStagingTables) {
    peltest::TempDir tmp;
    const QString file = catalogueYear(tmp, "older", 1260);
    execOn(file, "PRAGMA secure_delete=OFF; CREATE TABLE tmpcopy AS SELECT * FROM denpyou1; DROP TABLE tmpcopy");
    ASSERT_GT(column(file, "PRAGMA freelist_count").value(0).toInt(), 20);
    execOn(file, "UPDATE denpyou1 SET Lkingaku = Lkingaku + 1000; INSERT INTO denpyou1CSV SELECT * FROM denpyou1 WHERE rowid <= 1000");
    const QMap<QString, Rows> was = everyTable(file);
    const int list = listLeafOf(file, "denpyou1CSV");
    ASSERT_FALSE(entriesOn(file, list).contains("denpyou1"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(32));
        ASSERT_EQ(f.write(QByteArray(8, '\0')), 8);
    }
    zeroPage(file, list);

    const Repaired got = repair(file);
    ASSERT_TRUE(got.r.recovered) << got.text.toStdString();
    EXPECT_TRUE(got.tables == was) << differences(was, got.tables) << "\n" << got.text.toStdString();
    const QString maybe = QStringLiteral("（テーブル「%1」に分けて残した行の中に、このテーブルの行があるかもしれません）").arg(keptApartTable());
    EXPECT_TRUE(got.text.contains(QStringLiteral("\n　・denpyou1：1260 行を復旧、失った行はありません%1\n").arg(maybe))) << got.text.toStdString();
    EXPECT_TRUE(got.text.contains(QStringLiteral("\n　・denpyou1CSV：1000 行を復旧、失った行はありません%1\n").arg(maybe))) << got.text.toStdString();
    EXPECT_FALSE(got.text.contains(QStringLiteral("失いました"))) << got.text.toStdString();
    // What was kept apart are the older lines, under numbers the journal holds with other amounts.
    ASSERT_FALSE(got.r.keptApart.isEmpty()) << got.text.toStdString();
    for (const KeptApart& k : got.r.keptApart) EXPECT_EQ(k.tables, QStringList({"denpyou1", "denpyou1CSV"})) << got.text.toStdString();
    const int amountAt = column(file, "SELECT cid FROM pragma_table_info('denpyou1') WHERE name='Lkingaku'").value(0).toInt();
    for (const QString& kept : column(file, QString("SELECT \"行番号\" || ' ' || quote(\"値%1\") FROM \"%2\"").arg(amountAt + 1).arg(keptApartTable()))) {
        const QString live = got.tables.value("denpyou1").value(kept.section(' ', 0, 0).toLongLong());
        ASSERT_FALSE(live.isEmpty()) << kept.toStdString();
        EXPECT_EQ(live.section('|', amountAt, amountAt).toLongLong(), kept.section(' ', 1).toLongLong() + 1000) << kept.toStdString();
    }
}

// The staging table holding the journal's first 300 lines as imported (their descriptions marked,
// which no index of the journal holds), lines 501 … 600 deleted from the journal (so the free list
// is known), and the roots of the staging table's tree and of its key index lost, its entries in
// the list kept. The staging lines are then found outside every tree the list leads to; the
// journal's indexes, read whole, name each as the journal's (its row number and the values they
// index), while the staging table could own it too (of its layout, in the place its tree lost)
// and its key index, lost, names none of them. Either table's: each is kept apart and
// named with both, never taken by the journal (beside its own line of that number, where it would
// vanish), and the journal comes back as it was.
TEST(RepairStaging, AStagedLineBothTablesCouldOwnIsKeptApartAsEithers) {
    peltest::TempDir tmp;
    const QString file = catalogueYear(tmp, "either", 600);
    execOn(file, "INSERT INTO denpyou1CSV SELECT * FROM denpyou1 WHERE rowid <= 300; "
                 "UPDATE denpyou1CSV SET tekiyou1 = '取込 ' || tekiyou1; DELETE FROM denpyou1 WHERE rowid > 500");
    ASSERT_GT(column(file, "PRAGMA freelist_count").value(0).toInt(), 0);
    const QMap<QString, Rows> was = everyTable(file);
    ASSERT_EQ(was.value("denpyou1CSV").size(), 300);
    ASSERT_GT(leavesOf(file, "denpyou1CSV").size(), 2);
    const int root = column(file, "SELECT rootpage FROM sqlite_schema WHERE name='denpyou1CSV'").value(0).toInt();
    const int keyRoot = column(file, "SELECT rootpage FROM sqlite_schema WHERE name='sqlite_autoindex_denpyou1CSV_1'").value(0).toInt();
    zeroPage(file, root);
    zeroPage(file, keyRoot);

    const Repaired got = repair(file);
    ASSERT_TRUE(got.r.recovered) << got.text.toStdString();
    EXPECT_TRUE(got.tables.value("denpyou1") == was.value("denpyou1")) << differences(was, got.tables) << "\n" << got.text.toStdString();
    // Each staging line kept apart, as it was, named with both tables; none left in the staging
    // table with another's values.
    const int width = int(column(file, "SELECT count(*) FROM pragma_table_info('denpyou1CSV')").value(0).toInt());
    QStringList values;
    for (int i = 1; i <= width; ++i) values << QString("quote(\"値%1\")").arg(i);
    QMap<qint64, QString> kept;
    for (const QString& row : column(file, QString("SELECT \"行番号\" || '\t' || \"候補\" || '\t' || %1 FROM \"%2\"")
                                               .arg(values.join(" || '|' || "), keptApartTable()))) {
        const QStringList p = row.split('\t');
        if (p[1] == QStringLiteral("denpyou1、denpyou1CSV")) kept.insert(p[0].toLongLong(), p[2]);
    }
    const Rows& staged = was.value("denpyou1CSV");
    for (auto it = staged.begin(); it != staged.end(); ++it)
        if (got.tables.value("denpyou1CSV").value(it.key()) != it.value()) {
            EXPECT_EQ(kept.value(it.key()), it.value()) << "row " << it.key() << "\n" << got.text.toStdString();
        }
    for (auto it = got.tables.value("denpyou1CSV").begin(); it != got.tables.value("denpyou1CSV").end(); ++it)
        EXPECT_EQ(it.value(), staged.value(it.key())) << "row " << it.key();
    EXPECT_TRUE(got.text.contains(QStringLiteral("denpyou1 と denpyou1CSV のどちらの行か分からない行：%1 行").arg(kept.size())))
        << got.text.toStdString();
    EXPECT_EQ(kept.size(), staged.size()) << got.text.toStdString();
    EXPECT_FALSE(got.text.contains(QStringLiteral("失われたデータはありません"))) << got.text.toStdString();
}
