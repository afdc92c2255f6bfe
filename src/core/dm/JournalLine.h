#pragma once
// One journal line (a row of denpyou1, of the work folder's denpyou1 and denpyou1B) as a value,
// and the one reader of the journals.
//
// The columns are those the catalogue lists for denpyou1, in its order; the reader asks the
// catalogue for them, so a column added there is read (or refused, when no member holds it)
// without another list to keep in step.
//
// NULL in a flag or an amount reads as 0 wherever it is tested or added: that is decided here,
// once. A print or a copy that must tell an empty column from 0 (the tax class printed blank, the
// department of a line copied as it is stored, an amount shown as an empty cell) asks isNull()
// or stored().
#include "platform/db/Currency.h"
#include "platform/db/Statement.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <string_view>

namespace pel {
class Progress;
}
namespace pel::db {
class Database;
}

namespace pel::core {

// A column that may be NULL. It reads as its value, NULL as the value's zero; stored() is the
// column as the file holds it.
template <typename T>
class Nullable {
public:
    Nullable() = default;
    explicit Nullable(T v) : v_(v) {}
    explicit Nullable(std::optional<T> v) : v_(v) {}
    Nullable& operator=(T v)
    {
        v_ = v;
        return *this;
    }
    Nullable& operator=(std::optional<T> v)
    {
        v_ = v;
        return *this;
    }
    operator T() const { return v_.value_or(T{}); }
    T value() const { return v_.value_or(T{}); }
    bool isNull() const { return !v_.has_value(); }
    const std::optional<T>& stored() const { return v_; }
    void clear() { v_.reset(); }
    // As a bound value or a report field: a null QVariant for NULL.
    QVariant toVariant() const { return v_ ? QVariant::fromValue(*v_) : QVariant(); }
    // Stored alike: NULL and 0 differ here. (Comparing two values with == compares them as read,
    // NULL as 0; there is no == of its own, so that the two cannot be mixed up.)
    bool sameAs(const Nullable& o) const { return v_ == o.v_; }

private:
    std::optional<T> v_;
};

using Flag = Nullable<int>;
using Amount = Nullable<pel::db::Currency>;

struct JournalLine {
    int SNo = 0;
    int Sub_No = 0;
    QDate hizuke;                          // invalid when empty
    QString Lcode, Rcode, LHcode, RHcode;  // "" when empty
    Amount Lkingaku, Rkingaku;
    QString tekiyou1, tekiyou2;
    Flag LflgS, RflgS;  // consumption-tax class of each side
    Flag FlgT;          // department (0: apportioned over the departments)
    Flag FlgU;          // 1: adjusting voucher
    Flag FlgV;          // 1: unsettled voucher
    Flag FlgW;          // internal-transaction department
    Flag FlgX, FlgY, FlgZ;
};

// The columns of a journal line in the catalogue's order (SNo, Sub_No, hizuke, …, FlgZ).
const QStringList& journalColumns();
// The same as a select list, "SNo, Sub_No, …", each name prefixed with "alias." when given.
QString journalColumnList(const QString& alias = QString());

// Which lines a read hands over, and in what order.
struct JournalCondition {
    JournalCondition() = default;
    JournalCondition(QString where, pel::db::Params params = {}, QString orderBy = keyOrder())
        : where(std::move(where)), params(std::move(params)), orderBy(std::move(orderBy))
    {
    }
    // The key order of the journals.
    static QString keyOrder() { return QStringLiteral("SNo, Sub_No, FlgT"); }

    QString where;                // an SQL condition over the table's columns, values as "?"; empty: all
    pel::db::Params params;       // the values of the "?" in where, in order
    QString orderBy = keyOrder();
    // The columns read, by name (empty: all of them); the other members keep their defaults. For
    // the period runs, which walk the whole work journal and need only some.
    QStringList columns;
};

// The columns the postings of a period read (codes, amounts, date, description, FlgT/U/V).
const QStringList& postingColumns();

using JournalVisitor = std::function<void(const JournalLine&)>;

// Hands the lines of table (denpyou1, denpyou1B …) that meet the condition to visit, one value
// reused from line to line, through one prepared statement. progress, when given, is started with
// the table's row count and told the lines read by elapsed time; a stop asked for there ends the
// read with pel::Cancelled.
void forEachJournalLine(pel::db::Database& db, const QString& table, const JournalCondition& condition,
                        const JournalVisitor& visit, pel::Progress* progress = nullptr);

// The lines of a condition as a list.
std::vector<JournalLine> readJournalLines(pel::db::Database& db, const QString& table,
                                          const JournalCondition& condition);
// How often a read that is told how far it got (below) tells it: every so many lines.
inline constexpr int kJournalReadStep = 1024;

// The same appended to `into`, each line read in its place there (reserve beforehand for a
// long read: no line is copied). going, when given, is told the lines read so far every
// kJournalReadStep lines; when it answers false the read ends with pel::Cancelled.
void readJournalLines(pel::db::Database& db, const QString& table, const JournalCondition& condition,
                      std::vector<JournalLine>& into, const std::function<bool(qint64 read)>& going = {});

// Reads the journal columns of st's current row, starting at column first, into line (for a
// statement that selects journalColumnList() among other columns).
void readJournalLine(const pel::db::Statement& st, int first, JournalLine& line);

// Binds line's columns in the catalogue's order to the parameters first, first + 1, … of st;
// empty values as NULL.
void bindJournalLine(pel::db::Statement& st, int first, const JournalLine& line);

// A stored date as the journal reader takes it: 'YYYY-MM-DD' (or 'YYYY/MM/DD'), anything after the
// day ignored, else the ISO form of its first ten characters; invalid otherwise.
QDate storedDate(std::string_view s);

}  // namespace pel::core
