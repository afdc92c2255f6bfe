#pragma once
// 連結表印刷 of the link screen: every fund line with the activity-section line it is tied to.
#include <QString>

namespace pel::db {
class Database;
}
namespace pel::report {
class Document;
}

namespace pel::chart {

// The rows of the list: SNo, 科目名, FlgA of the fund line, then the tied line's name
// (活動区分資金科目), ID, FlgB and FlgC; fund lines in SNo order, untied ones with empty columns.
QString linkListSql();

// Lays the list out into doc from the template "kamoku_Pelm_renkei"; false with a Japanese
// message in *error when the template or the tables cannot be read.
bool prepareLinkList(db::Database& aaa, report::Document& doc, QString* error = nullptr);

// A chart list: the rows of one SELECT on `db` as the dataset "frxDBDataset1" of the named
// template, laid out into doc; false with the message in *error when either cannot be read.
bool prepareQueryList(const QString& templateName, db::Database& db, const QString& sql, report::Document& doc,
                      QString* error = nullptr);

}  // namespace pel::chart
