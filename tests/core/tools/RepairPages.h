// Helpers of the repair tests that damage a year page by page: the rows of a table as stored, a
// journal filled line by line, and the pages of its trees and of the table list.
#pragma once

#include "core/tools/PageReader.h"
#include "core/tools/Repair.h"
#include "core/tools/Witness.h"
#include "platform/db/Database.h"

#include "common/FileBytes.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

namespace repairpages {

using peltest::column;

// A table as stored (the journal unless named): per row number, the values as SQL literals.
inline QMap<qint64, QString> tableRows(const QString& file, const QString& table = QStringLiteral("denpyou1")) {
    QStringList cols;
    for (const QString& c : column(file, QString("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table)))
        cols << QString("quote(\"%1\")").arg(c);
    const QStringList ids = column(file, QString("SELECT rowid FROM \"%1\" ORDER BY rowid").arg(table));
    const QStringList vals = column(file, QString("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(cols.join(" || '|' || "), table));
    QMap<qint64, QString> out;
    for (qsizetype i = 0; i < ids.size() && i < vals.size(); ++i) out.insert(ids[i].toLongLong(), vals[i]);
    return out;
}

// The journal's `lines` lines, three to a voucher, one a day from 1 April (the days starting over
// after `dayCycle` days, when it is given), over the departments 0 … 4.
inline void fillJournal(pel::db::Database& aaa, int lines, int dayCycle = 0) {
    pel::db::Transaction tr(aaa);
    for (int i = 0; i < lines; ++i)
        aaa.exec("INSERT INTO denpyou1(SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT) "
                 "VALUES(?,?,?,?,?,?,?,?,?)",
                 {i / 3 + 1, i % 3 + 1, QDate(2024, 4, 1).addDays(dayCycle > 0 ? i % dayCycle : i), QString::number(1000 + i % 50),
                  QString::number(2000 + i % 30), (i + 1) * 1000, (i + 1) * 1000, QStringLiteral("摘要 %1").arg(i), i % 5});
    tr.commit();
}

inline int pageSizeOf(const QString& file) { return column(file, "PRAGMA page_size").value(0).toInt(); }

// The leaves of a tree, in its order.
inline QList<int> leavesOf(const QString& file, const QString& tree) {
    QList<int> out;
    for (const QString& p : column(file, QString("SELECT pageno FROM dbstat WHERE name='%1' AND pagetype='leaf' ORDER BY path").arg(tree)))
        out << p.toInt();
    return out;
}

inline void overwrite(const QString& file, qint64 at, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline void writePage(const QString& file, int page, const QByteArray& bytes) {
    overwrite(file, qint64(page - 1) * bytes.size(), bytes);
}

inline void zeroPage(const QString& file, int page) { writePage(file, page, QByteArray(pageSizeOf(file), '\0')); }

// The page of the table list that holds the entry named.
inline int listLeafOf(const QString& file, const QString& name) {
    const QStringList leaves = column(file, "SELECT pageno || ' ' || ncell FROM dbstat WHERE name='sqlite_schema' AND pagetype='leaf' ORDER BY path");
    qsizetype at = column(file, "SELECT name FROM sqlite_schema ORDER BY rowid").indexOf(name);
    for (const QString& leaf : leaves) {
        const qsizetype cells = leaf.section(' ', 1).toInt();
        if (at < cells) return leaf.section(' ', 0, 0).toInt();
        at -= cells;
    }
    return 0;
}

// The row numbers an index page names, read as the repair reads a found index.
inline QList<qint64> rowidsNamedOn(const QString& file, int page) {
    pel::core::tools::PageReader pages;
    EXPECT_TRUE(pages.open(file));
    QList<qint64> out;
    for (const auto& e : pel::core::tools::readFoundIndex(pages, page).entries) out << e.first;
    return out;
}

// The repair as the repair screen runs it, over the year's folder and an empty work folder beside
// it; the report of the year's file.
inline pel::core::FileRepair repairAsTheScreen(const QString& file, const QDateTime& at, QString* text) {
    const QString folder = QFileInfo(file).path(), work = folder + "/work";
    EXPECT_TRUE(QDir().mkpath(work));
    const pel::core::RepairReport report = pel::core::repairFolders(folder, work, at);
    EXPECT_FALSE(report.files.isEmpty());
    *text = report.problemsText();
    return report.files.value(0);
}

}  // namespace repairpages
