/*
 * Writes and reads the chart tables as CSV files named after the tables, through the generic table
 * and CSV tools; reading wraps every file in one transaction so that the set goes in together or
 * not at all.
 */
#include "masters/editor/ChartCsv.h"

#include <QDir>
#include <QFileInfo>

namespace pel::chart {

QString chartCsvPath(const QString& folder, const QString& table) {
    return QDir(folder).filePath(table + QStringLiteral(".CSV"));
}

core::CsvWriteResult writeChartCsv(db::Database& chart, const QString& folder, const QString& table,
                                   bool overwrite) {
    return core::TableToCsv(chart, table, chartCsvPath(folder, table), {}, overwrite);
}

QStringList readChartCsv(db::Database& chart, const QString& folder, const QStringList& tables,
                         ui::Messages& shown) {
    QStringList read;
    db::Transaction tx(chart);
    for (const QString& t : tables) {
        const QString path = chartCsvPath(folder, t);
        if (!QFileInfo::exists(path)) continue;
        try {
            const core::CsvReadResult r = core::CsvToTable(path, chart, t, 0, {});
            // Several files are read in turn: each message names its file, as an error does.
            for (ui::Message m : r.messages) {
                m.text = QFileInfo(path).fileName() + QStringLiteral("：") + m.text;
                shown.append(m);
            }
            if (r.fileFound && !r.noData) read.append(t);
        } catch (const db::DbError& e) {
            // The file name is put in front of the message, while the kind and the SQLite code
            // pass on unchanged; the throw leaves before commit, so the transaction is not
            // committed.
            throw db::DbError(QFileInfo(path).fileName() + QStringLiteral("：") + e.message(), e.kind(), e.sqliteCode());
        }
    }
    tx.commit();
    return read;
}

}  // namespace pel::chart
