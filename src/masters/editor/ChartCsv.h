#pragma once
// The chart's CSV files (kamoku.CSV, kamoku2.CSV, hojokamoku.CSV), all in one folder: the data
// folder when the editor works on it, the template folder when it edits a template. Every column
// of the tables is written, so a round trip gives the tables back as they were.
#include "core/tools/TableCsv.h"

#include <QString>
#include <QStringList>

namespace pel::chart {

QString chartCsvPath(const QString& folder, const QString& table);  // folder/<table>.CSV

// Writes one table's file into `folder`; an existing file only with overwrite (the screen asks
// kAskOverwrite before each).
core::CsvWriteResult writeChartCsv(db::Database& chart, const QString& folder, const QString& table,
                                   bool overwrite);

// Reads the files of `tables` found in `folder` in one transaction: each table present as a file is
// emptied and filled from it; a missing file leaves its table. Every file is read and checked
// before anything stays written: a value that does not convert raises db::DbError naming the
// file, the line and the field, with every table as it was. Returns the tables read. `shown`
// receives, as the files are read, the messages for the screen (no data, unencodable lines); it
// keeps them when a later file fails.
QStringList readChartCsv(db::Database& chart, const QString& folder, const QStringList& tables,
                         ui::Messages& shown);

}  // namespace pel::chart
