#pragma once
// Account path names: the totals an account belongs to, for the prints that show one account
// with its major, semi-major and middle totals (budget lines of the voucher print, the ledgers).
//
// The chart keeps its hierarchy only in row order, so the path is found by walking upwards from
// the account's row:
//  1. middle and small part: from the row itself upwards, the first row with FlgE 1 is the small
//     part; the walk stops at the first posting row (FlgA 0) whose FlgE is not 1, or at the first
//     middle total (FlgA 1); that row's name is the middle part. For an ordinary posting account
//     the middle part is the account itself; for a small account it is the middle total above.
//  2. semi-major and major part: from where step 1 stopped upwards, the first FlgA 2 row is the
//     semi-major part; the walk stops at the first FlgA 3 row (its name is the major part) or at
//     the first row above level 3 (no major part).
//  3. every part loses its half- and full-width blanks, then its label up to the first "／".
// The result is the present parts in the order major, semi-major, middle, small, each followed by
// "/". kamokumeiB leaves the major part out when the row where step 1 stopped is a balance-sheet
// row (FlgB 1); kamokumei2B always keeps it. An unknown key gives "".
//
// A call reads only the rows it walks (one keyed statement, stepped upwards, from the statement
// cache of the database), never the whole chart, and keeps nothing between calls, so it always
// sees the chart as it is at that moment.
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::masters {

class TFanc {
public:
    // aaa: the data folder; without one, each call uses the data module's data folder.
    explicit TFanc(db::Database* aaa = nullptr) : aaa_(aaa) {}

    // Path of the kamoku account with this code.
    QString kamokumeiB(const QString& key) const;
    // Path of the kamoku2 line with this SNo (given as text).
    QString kamokumei2B(const QString& key) const;

private:
    db::Database& database() const;
    db::Database* aaa_;
};

// The program's long-lived instance (on the data module's data folder).
TFanc& Fanc();

// A chart name as a path part: without blanks (half- and full-width) and without the label up
// to and including the first "／".
QString pathPartName(const QString& name);

}  // namespace pel::masters
