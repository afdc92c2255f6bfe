#pragma once
// The chart's CSV files (kamoku.CSV, kamoku2.CSV, hojokamoku.CSV), all in one folder: the data
// folder when the editor works on it, the template folder when it edits a template. Every column
// of the tables is written, so a round trip gives the tables back as they were.
#include "core/tools/TableCsv.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace pel::chart {

QString chartCsvPath(const QString& folder, const QString& table);  // folder/<table>.CSV

// Writes the tables' files into `folder` (each asks before overwriting); the error text of the
// first failure, empty when all were written or declined.
QString writeChartCsv(db::Database& chart, const QString& folder, const QStringList& tables,
                      QWidget* parent = nullptr);

// Reads the files of `tables` found in `folder` in one transaction: each table present as a file is
// emptied and filled from it; a missing file leaves its table. Every file is read and checked
// before anything stays written: a value that does not convert raises db::DbError naming the
// file, the line and the field, with every table as it was. Returns the tables read.
QStringList readChartCsv(db::Database& chart, const QString& folder, const QStringList& tables,
                         QWidget* parent = nullptr);

}  // namespace pel::chart
