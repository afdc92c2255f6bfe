/*
 * Moves journal rows between denpyou1-shaped tables and JournalLine values. A layout, built once
 * from the catalogue's denpyou1, pairs each column with a member and fixes the column order that
 * SELECTs, readJournalLine and bindJournalLine use, so readers and binders agree on positions.
 * walkJournal builds the SELECT from a condition and steps through it with progress and
 * cancellation checks. It hands each row to a LineReader, and forEachJournalLine and
 * readJournalLines wrap it. Within one walk the reader shares repeated codes and dates between
 * lines.
 */
#include "core/dm/JournalLine.h"

#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "platform/text/Progress.h"

#include <QElapsedTimer>

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pel::core {

using pel::db::Currency;
using pel::db::Database;
using pel::db::Statement;

namespace {

// The members a column can go to.
enum class Member {
    SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1, tekiyou2,
    LflgS, RflgS, FlgT, FlgU, FlgV, FlgW, FlgX, FlgY, FlgZ,
};

// Parallel lists: names[i] is the catalogue's spelling of the column whose member is members[i],
// in the catalogue's field order.
struct Layout {
    QStringList names;
    std::vector<Member> members;
};

// The catalogue's denpyou1, each column matched with its member once.
const Layout& layout()
{
    // Built on the first call; if it throws, the next call tries again, because a static whose
    // initialization throws stays uninitialized.
    static const Layout l = [] {
        static const std::pair<const char*, Member> known[] = {
            {"SNo", Member::SNo},         {"Sub_No", Member::Sub_No},     {"hizuke", Member::hizuke},
            {"Lcode", Member::Lcode},     {"Rcode", Member::Rcode},       {"LHcode", Member::LHcode},
            {"RHcode", Member::RHcode},   {"Lkingaku", Member::Lkingaku}, {"Rkingaku", Member::Rkingaku},
            {"tekiyou1", Member::tekiyou1}, {"tekiyou2", Member::tekiyou2}, {"LflgS", Member::LflgS},
            {"RflgS", Member::RflgS},     {"FlgT", Member::FlgT},         {"FlgU", Member::FlgU},
            {"FlgV", Member::FlgV},       {"FlgW", Member::FlgW},         {"FlgX", Member::FlgX},
            {"FlgY", Member::FlgY},       {"FlgZ", Member::FlgZ},
        };
        Layout out;
        const pel::db::TableDef& def = pel::schema::table(pel::schema::Folder::Data, QStringLiteral("denpyou1"));
        for (const pel::db::FieldDef& f : def.fields) {
            bool found = false;
            for (const auto& [name, member] : known) {
                // Matched case-insensitively, but the name kept is the catalogue's own spelling,
                // and that is the name that goes into the SQL.
                if (f.name.compare(QLatin1String(name), Qt::CaseInsensitive) != 0) continue;
                out.names << f.name;
                out.members.push_back(member);
                found = true;
                break;
            }
            // A catalogue column that no member can hold throws here instead of being skipped, so
            // every column the table defines is read and bound.
            if (!found) throw std::logic_error("denpyou1 column without a JournalLine member: " + f.name.toStdString());
        }
        return out;
    }();
    return l;
}

// 'YYYY-MM-DD' (or 'YYYY/MM/DD'), anything after the day ignored; invalid otherwise.
QDate parseDate(std::string_view s)
{
    // Reads n digits from `from` into v, and any non-digit fails. It is only called after the size
    // check below, so the indexes stay inside s.
    auto digits = [&](std::size_t from, std::size_t n, int& v) {
        v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            const char c = s[i];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    // Both separators must be the same, either '-' or '/'. "2024-04-01 09:30" gives 2024-04-01; an
    // out-of-range part such as month 13 gives an invalid QDate rather than the fallback.
    if (s.size() >= 10 && (s[4] == '-' || s[4] == '/') && s[7] == s[4] && digits(0, 4, y) && digits(5, 2, m)
        && digits(8, 2, d))
        return QDate(y, m, d);
    // Any other text is parsed as ISO from its first ten characters; text that does not parse
    // gives an invalid date.
    return QDate::fromString(QString::fromUtf8(s.data(), qsizetype(s.size())).left(10), Qt::ISODate);
}

// Reads the columns of a row into a line. Codes and dates repeat from line to line: each distinct
// one is made once and shared, so that a year's journal allocates per distinct text rather than
// per line.
class LineReader {
public:
    // members_ is a reference, so the vector passed in must outlive the reader; the default is the
    // static layout's vector.
    explicit LineReader(const std::vector<Member>& members = layout().members) : members_(members) {}

    // Member i comes from column first + i, so the row's columns must follow members_ in order.
    // Members not in the list keep whatever l held.
    void read(const Statement& st, int first, JournalLine& l)
    {
        const std::vector<Member>& members = members_;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const int c = first + int(i);
            switch (members[i]) {
            case Member::SNo: l.SNo = int(st.toInt(c)); break;
            case Member::Sub_No: l.Sub_No = int(st.toInt(c)); break;
            case Member::hizuke: l.hizuke = date(st, c); break;
            case Member::Lcode: l.Lcode = text(st, c); break;
            case Member::Rcode: l.Rcode = text(st, c); break;
            case Member::LHcode: l.LHcode = text(st, c); break;
            case Member::RHcode: l.RHcode = text(st, c); break;
            case Member::Lkingaku: amount(st, c, l.Lkingaku); break;
            case Member::Rkingaku: amount(st, c, l.Rkingaku); break;
            // Descriptions rarely repeat: made afresh rather than looked up.
            case Member::tekiyou1: l.tekiyou1 = st.toString(c); break;
            case Member::tekiyou2: l.tekiyou2 = st.toString(c); break;
            case Member::LflgS: flag(st, c, l.LflgS); break;
            case Member::RflgS: flag(st, c, l.RflgS); break;
            case Member::FlgT: flag(st, c, l.FlgT); break;
            case Member::FlgU: flag(st, c, l.FlgU); break;
            case Member::FlgV: flag(st, c, l.FlgV); break;
            case Member::FlgW: flag(st, c, l.FlgW); break;
            case Member::FlgX: flag(st, c, l.FlgX); break;
            case Member::FlgY: flag(st, c, l.FlgY); break;
            case Member::FlgZ: flag(st, c, l.FlgZ); break;
            }
        }
    }

private:
    static void flag(const Statement& st, int c, Flag& f)
    {
        // A NULL flag is cleared rather than read as 0, and bindJournalLine writes a cleared flag
        // back as NULL; amounts below follow the same rule.
        if (st.stored(c) == Statement::Stored::Null)
            f.clear();
        else
            f = int(st.toInt(c));
    }
    static void amount(const Statement& st, int c, Amount& a)
    {
        if (st.isNull(c))
            a.clear();
        else
            a = st.toCurrency(c);
    }
    QString text(const Statement& st, int c)
    {
        // Only values stored as text are shared. NULL gives an empty string, and any other storage
        // is converted on every call.
        switch (st.stored(c)) {
        case Statement::Stored::Null: return QString();
        case Statement::Stored::Text: break;
        default: return st.toString(c);
        }
        const std::string_view bytes = st.utf8(c);
        // key_ is one buffer reused for every lookup, so a hit allocates nothing; the map is keyed
        // by the raw UTF-8 bytes.
        key_.assign(bytes.data(), bytes.size());
        auto it = texts_.find(key_);
        if (it == texts_.end())
            it = texts_.emplace(key_, QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))).first;
        return it->second;
    }
    QDate date(const Statement& st, int c)
    {
        if (st.stored(c) != Statement::Stored::Text) return st.isNull(c) ? QDate() : st.toDate(c);
        const std::string_view bytes = st.utf8(c);
        key_.assign(bytes.data(), bytes.size());
        auto it = dates_.find(key_);
        // Each distinct stored text is parsed once per reader, and a text that fails to parse is
        // cached as an invalid date.
        if (it == dates_.end()) it = dates_.emplace(key_, parseDate(bytes)).first;
        return it->second;
    }

    const std::vector<Member>& members_;
    std::string key_;
    std::unordered_map<std::string, QString> texts_;
    std::unordered_map<std::string, QDate> dates_;
};

QVariant textOrNull(const QString& s)
{
    // An empty string binds as NULL, and a NULL text reads back as an empty string, so empty and
    // NULL codes round-trip alike.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

}  // namespace

QDate storedDate(std::string_view s) { return parseDate(s); }

const QStringList& journalColumns()
{
    return layout().names;
}

QString journalColumnList(const QString& alias)
{
    // With alias "d" the result is "d.SNo, d.Sub_No, ..." in catalogue order; without an alias it
    // lists the bare names.
    if (alias.isEmpty()) return journalColumns().join(QStringLiteral(", "));
    QStringList out;
    for (const QString& n : journalColumns()) out << alias + QLatin1Char('.') + n;
    return out.join(QStringLiteral(", "));
}

const QStringList& postingColumns()
{
    static const QStringList names{QStringLiteral("SNo"),      QStringLiteral("Sub_No"),   QStringLiteral("hizuke"),
                                   QStringLiteral("Lcode"),    QStringLiteral("Rcode"),    QStringLiteral("LHcode"),
                                   QStringLiteral("RHcode"),   QStringLiteral("Lkingaku"), QStringLiteral("Rkingaku"),
                                   QStringLiteral("tekiyou1"), QStringLiteral("FlgT"),     QStringLiteral("FlgU"),
                                   QStringLiteral("FlgV")};
    return names;
}

namespace {

// Runs the condition's SELECT and hands each row to take(statement, reader); the progress as
// forEachJournalLine tells it.
template <typename Take>
void walkJournal(Database& db, const QString& table, const JournalCondition& condition, pel::Progress* progress,
                 Take take, const std::function<bool(qint64)>& going = {})
{
    // The columns asked for, in the catalogue's order.
    std::vector<Member> members;
    QStringList names;
    const Layout& all = layout();
    for (std::size_t i = 0; i < all.members.size(); ++i) {
        // An empty column list selects every column. Otherwise names match case-insensitively, the
        // catalogue's order wins over the list's, and names the catalogue lacks are dropped.
        if (!condition.columns.isEmpty() && !condition.columns.contains(all.names[qsizetype(i)], Qt::CaseInsensitive))
            continue;
        members.push_back(all.members[i]);
        names << all.names[qsizetype(i)];
    }
    // where and orderBy go into the SQL as written; their values are bound from condition.params.
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), Database::quoteIdent(table));
    if (!condition.where.isEmpty()) sql += QStringLiteral(" WHERE ") + condition.where;
    if (!condition.orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + condition.orderBy;

    // Progress as the period runs report it: the table's rows as the total, a step every tenth of
    // a second, the total at the end.
    const qint64 total = progress ? db.rowCount(table) : 0;
    // The total is the whole table's row count, fetched only when progress is watched, even when
    // the WHERE selects fewer rows.
    pel::ProgressScope scope(progress, QString(), total);
    QElapsedTimer timer;
    if (progress) timer.start();
    qint64 done = 0;

    Statement st(db, sql);
    st.bindAll(condition.params);
    LineReader reader(members);
    while (st.next()) {
        ++done;
        // Makes at most one progress step per 100 ms; a step that returns false cancels with
        // pel::Cancelled.
        if (progress && timer.elapsed() >= 100) {
            if (!scope.step(done)) throw pel::Cancelled();
            timer.restart();
        }
        // going receives the row count every kJournalReadStep rows and can stop the walk the same
        // way.
        if (going && done % kJournalReadStep == 0 && !going(done)) throw pel::Cancelled();
        take(st, reader);
    }
    st.reset();
    // The last step reports the table total even when the WHERE kept fewer rows: with 5000 rows
    // and 1200 selected, it steps to 5000.
    if (progress && !scope.step(total > 0 ? total : done)) throw pel::Cancelled();
}

}  // namespace

void forEachJournalLine(Database& db, const QString& table, const JournalCondition& condition,
                        const JournalVisitor& visit, pel::Progress* progress)
{
    // One line is reused for every row, so the visitor's reference is valid only during its call,
    // and each row overwrites the selected members.
    JournalLine l;
    walkJournal(db, table, condition, progress, [&](const Statement& st, LineReader& reader) {
        reader.read(st, 0, l);
        visit(l);
    });
}

// Appends to into without clearing it and reports no progress; each new line leaves unselected
// members default-constructed.
void readJournalLines(Database& db, const QString& table, const JournalCondition& condition,
                      std::vector<JournalLine>& into, const std::function<bool(qint64)>& going)
{
    walkJournal(
        db, table, condition, nullptr,
        [&](const Statement& st, LineReader& reader) { reader.read(st, 0, into.emplace_back()); }, going);
}

std::vector<JournalLine> readJournalLines(Database& db, const QString& table, const JournalCondition& condition)
{
    std::vector<JournalLine> lines;
    readJournalLines(db, table, condition, lines);
    return lines;
}

// Uses a fresh reader on every call, so nothing is cached between calls, and reads every layout
// column starting at first.
void readJournalLine(const Statement& st, int first, JournalLine& line)
{
    LineReader().read(st, first, line);
}

void bindJournalLine(Statement& st, int first, const JournalLine& l)
{
    // Binds every layout column at positions first onward in journalColumns order, so the
    // statement's placeholders must follow that order.
    const std::vector<Member>& members = layout().members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const int p = first + int(i);
        auto flag = [&](const Flag& f) {
            if (f.isNull())
                st.bindNull(p);
            else
                st.bindInt(p, f.value());
        };
        auto amount = [&](const Amount& a) {
            if (a.isNull())
                st.bindNull(p);
            else
                st.bindCurrency(p, a.value());
        };
        switch (members[i]) {
        case Member::SNo: st.bindInt(p, l.SNo); break;
        case Member::Sub_No: st.bindInt(p, l.Sub_No); break;
        case Member::hizuke: st.bind(p, l.hizuke.isValid() ? QVariant(l.hizuke) : QVariant()); break;
        case Member::Lcode: st.bind(p, textOrNull(l.Lcode)); break;
        case Member::Rcode: st.bind(p, textOrNull(l.Rcode)); break;
        case Member::LHcode: st.bind(p, textOrNull(l.LHcode)); break;
        case Member::RHcode: st.bind(p, textOrNull(l.RHcode)); break;
        case Member::Lkingaku: amount(l.Lkingaku); break;
        case Member::Rkingaku: amount(l.Rkingaku); break;
        case Member::tekiyou1: st.bind(p, textOrNull(l.tekiyou1)); break;
        case Member::tekiyou2: st.bind(p, textOrNull(l.tekiyou2)); break;
        case Member::LflgS: flag(l.LflgS); break;
        case Member::RflgS: flag(l.RflgS); break;
        case Member::FlgT: flag(l.FlgT); break;
        case Member::FlgU: flag(l.FlgU); break;
        case Member::FlgV: flag(l.FlgV); break;
        case Member::FlgW: flag(l.FlgW); break;
        case Member::FlgX: flag(l.FlgX); break;
        case Member::FlgY: flag(l.FlgY); break;
        case Member::FlgZ: flag(l.FlgZ); break;
        }
    }
}

}  // namespace pel::core
