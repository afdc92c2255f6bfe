#pragma once
// What the line tabs of the voucher entry screen (仕訳一覧表, 仕訳検索, 仕訳点検) need of that
// screen. Each tab chooses a line's voucher for the entry tab through the host.
#include <QDate>
#include <QString>

#include <functional>

namespace pel::db {
class Database;
}

namespace pel::journal {

// What the tabs need of the entry screen.
struct LineTabsHost {
    std::function<QDate(bool* numbers)> headerDate;  // the header's year / month / day
    std::function<void(const QDate&)> setHeaderDate;
    std::function<void(int dept)> selectDept;        // the header's department selector
    std::function<int()> voucherDept;
    std::function<void(int dept)> setVoucherDept;    // voucher and current department
    std::function<bool(int code, bool inputOnly)> deptCheck;  // BumonChk
    std::function<bool()> confirmSearch;             // 変更を確定 of the search tab
    std::function<void()> openEntry;                 // to the entry tab
};

// Opens a help document under the installation's HomePageUrl setting (nothing when unset).
void openHelpDocument(db::Database& hm, const QString& document);

}  // namespace pel::journal
