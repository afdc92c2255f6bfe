#pragma once
// The period of the work folder's settings (head.自期日, 至期日) that the last period run or
// dialog wrote, as the screens and prints read it.
#include <QDate>

#include <utility>

namespace pel::db {
class Database;
}

namespace pel::core {

// Start and end; invalid dates when the head has no row or no date.
std::pair<QDate, QDate> workPeriod(pel::db::Database& www);

}  // namespace pel::core
