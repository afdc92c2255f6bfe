#pragma once
// Helpers shared by the files of the period dialogs. Not part of their interface.
#include <QDate>
#include <QStringList>

namespace pel::db {
class Database;
}

namespace pel::engine::detail {

inline const QStringList kInternal = {QStringLiteral("含む"), QStringLiteral("除く")};

QDate dataFiscalStart();

pel::db::Database& programFolder();

}  // namespace pel::engine::detail
