#pragma once
// The chart templates of the program folder ("KM/Data1/" 教育・管理分離型, "KM/Data2/"
// 経費一体型), from which every new data folder takes its chart.
//
// A template is installed from its CSV files (kamoku.csv, kamoku2.csv, kamoku3.csv,
// Hojokamoku.csv: UTF-8 with a byte-order mark, a header of field names, values read by name, an
// empty value is NULL) into the folder's database, with the data-folder layouts of the four
// tables; the sub-account table of a template is named "Hojokamoku".
#include <QString>
#include <QStringList>

namespace pel::db {
class Database;
}

namespace pel::chart {

// The template folders under the program folder, in the order of the template choice.
QStringList templateFolders(const QString& programFolder);

// Builds `folder`/tables.db from the CSV files of `folder`, in one transaction, and only when the
// chart check finds nothing; otherwise nothing is written and pel::db::DbError is raised with the
// findings. A template database that already holds a chart (customised through 科目編集) is left
// alone. Returns true when it built the database.
bool InstallChartTemplate(const QString& folder);

// InstallChartTemplate for every template folder under the program folder that has CSV files.
void InstallChartTemplates(const QString& programFolder);

// The copy of a template chart into a new data folder: `kamoku` (code, 科目名, FlgA … FlgH),
// `kamoku2` (SNo, 科目名, FlgA … FlgH, code, FlgM, FlgN, FlgP), the template's "Hojokamoku" into
// `hojokamoku` (kamoku_CD, hojo_CD, 補助科目名) and `kamoku3` (every column), in one transaction.
// An older template without FlgM, FlgN, FlgP receives them first. A missing template folder or
// table writes nothing and raises pel::db::DbError with "雛形科目のデータが見つかりません。（folder）".
// Inside a transaction of the caller the rows become part of it.
void CopyTemplateChart(const QString& TemplateDir, db::Database& AAA);

// Brings the template tables `kamoku`, "Hojokamoku" and `kamoku2` of a folder still in the older
// table format ("3.00") to the current layout, row by row by field name (科目編集 runs it before
// the chart editor opens on the template). Raises pel::db::DbError.
void UpgradeTemplateTables(const QString& TemplateDir);

// Creates every level of a folder path that is missing; false when it cannot.
bool ForceFolders(const QString& path);

// Name of the installation setting that holds the address of the template server; unset, no
// template is ever downloaded.
inline constexpr const char* TemplateUrlSetting = "Template.Url";

// DownloadTemplateCharts: for "KM/Data1" and "KM/Data2" under the program folder (created level by
// level), fetches baseUrl + "/KM/DataN/tables.db.sha256" and then baseUrl + "/KM/DataN/tables.db"
// checked against that digest, and replaces the installed template database only when the download
// is whole, the digest matches and the chart check finds nothing. Failures are silent (the folder
// keeps what it held); an empty baseUrl does nothing. Returns the templates replaced.
int DownloadTemplateCharts(const QString& programFolder, const QString& baseUrl);

// The message of a missing template.
QString templateMissingMessage(const QString& TemplateDir);

}  // namespace pel::chart
