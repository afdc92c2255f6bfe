#include "masters/editor/ChartCsv.h"

#include <QDir>
#include <QFileInfo>

namespace pel::chart {

QString chartCsvPath(const QString& folder, const QString& table) {
    return QDir(folder).filePath(table + QStringLiteral(".CSV"));
}

QString writeChartCsv(db::Database& chart, const QString& folder, const QStringList& tables, QWidget* parent) {
    for (const QString& t : tables) {
        const core::CsvWriteResult r = core::TableToCsv(chart, t, chartCsvPath(folder, t), {}, parent);
        if (!r.error.isEmpty()) return r.error;
    }
    return {};
}

QStringList readChartCsv(db::Database& chart, const QString& folder, const QStringList& tables, QWidget* parent) {
    QStringList read;
    db::Transaction tx(chart);
    for (const QString& t : tables) {
        const QString path = chartCsvPath(folder, t);
        if (!QFileInfo::exists(path)) continue;
        try {
            const core::CsvReadResult r = core::CsvToTable(path, chart, t, 0, {}, parent);
            if (r.fileFound && !r.noData) read.append(t);
        } catch (const db::DbError& e) {
            throw db::DbError(QFileInfo(path).fileName() + QStringLiteral("：") + e.message(), e.kind(), e.sqliteCode());
        }
    }
    tx.commit();
    return read;
}

}  // namespace pel::chart
