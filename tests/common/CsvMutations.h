#pragma once
// Structural faults of CSV files, for the generators beside each reader's round trip: a reader is
// given a file its own export wrote, changed by one fault drawn from the table below, and must then
// either read it as the file it came from reads (the fault changes nothing the file says: a blank
// line, CR CR LF line ends, no header, blanks after a closing quote) or refuse it naming a line in
// the range the fault lies in, leaving the year as it was.
//
// A fault is one row of kCsvMutations: a name and a function from the file's shape to the changed
// file and what the reader must do with it. Further faults are further rows.
#include "platform/text/Cp932.h"
#include "platform/text/Csv.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace peltest {

// A file as written: its records, each a list of fields exactly as they stand in the file
// (quotes included), and whether record 0 is the header.
struct CsvShape {
    QList<QStringList> records;
    bool header = true;
    QString lineEnd = QStringLiteral("\r\n");
    // The count of values a line of the layout must hold (its optional last columns left out);
    // 0: every column of line 1.
    int required = 0;
    int requiredValues() const { return required > 0 ? required : int(records.value(0).size()); }

    // The file's text: fields joined by commas, every record ended by lineEnd.
    QString text() const
    {
        QString t;
        for (const QStringList& r : records) t += r.join(QLatin1Char(',')) + lineEnd;
        return t;
    }
    QByteArray bytes() const { return pel::text::toCp932(text()); }

    // The physical line record k begins on (a line break inside a quoted value counts, as does
    // every CR of the line end).
    int lineOf(int k) const
    {
        int line = 1;
        const int perEnd = lineEnd == QLatin1String("\r\r\n") ? 2 : 1;
        for (int j = 0; j < k; ++j) line += breaksIn(records[j].join(QLatin1Char(','))) + perEnd;
        return line;
    }
    int firstData() const { return header ? 1 : 0; }

    static int breaksIn(const QString& s)
    {
        int n = 0;
        for (qsizetype i = 0; i < s.size(); ++i)
            if (s[i] == QLatin1Char('\n') || (s[i] == QLatin1Char('\r') && (i + 1 >= s.size() || s[i + 1] != QLatin1Char('\n')))) ++n;
        return n;
    }
};

// The shape of a file our export wrote (CP932, CR LF, line 1 the header).
inline CsvShape csvShapeOf(const QByteArray& exported)
{
    CsvShape s;
    const QString text = pel::text::decodeCsvBytes(exported);
    pel::text::CsvTokenizer tok(text);
    for (pel::text::CsvRecord r; tok.next(r);) {
        QStringList fields;
        for (const pel::text::CsvValue& v : r.values) fields << (v.quoted ? pel::text::csvQuote(v.text) : v.text);
        s.records << fields;
    }
    return s;
}

// What the reader must do with a changed file.
struct CsvExpected {
    bool refused = false;
    int lineFrom = 0, lineTo = 0;  // refused: the line the refusal names lies here
    QByteArray sameAs;             // otherwise: the result equals reading this file
    // With sameAs: when that file is refused, this one is refused too, naming its line plus this.
    std::optional<int> refusedLikeItShifted;
};

struct CsvMutant {
    QByteArray bytes;
    CsvExpected expected;
    QString where;  // a word on what was changed, for the test's trace
};

using CsvMutationFn = std::optional<CsvMutant> (*)(const CsvShape& file, std::mt19937& rng);
struct CsvMutation {
    const char* name;
    CsvMutationFn apply;
};

namespace csvmut {

inline int pick(std::mt19937& rng, int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); }

// A data record (drawn), or none when the file has none.
inline std::optional<int> dataRecord(const CsvShape& f, std::mt19937& rng)
{
    if (f.records.size() <= f.firstData()) return std::nullopt;
    return pick(rng, f.firstData(), int(f.records.size()) - 1);
}

inline bool isQuoted(const QString& field) { return field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')); }

inline CsvMutant refusedAt(const CsvShape& changed, int from, int to, const QString& where)
{
    return {changed.bytes(), {true, from, to, {}, std::nullopt}, where};
}
inline CsvMutant readAs(const CsvShape& changed, const CsvShape& same, const QString& where)
{
    return {changed.bytes(), {false, 0, 0, same.bytes(), std::nullopt}, where};
}

// `"2500"5`: a quoted value of a data record followed by text.
inline std::optional<CsvMutant> textAfterQuote(const CsvShape& f, std::mt19937& rng)
{
    const auto at = dataRecord(f, rng);
    if (!at) return std::nullopt;
    CsvShape c = f;
    QStringList& r = c.records[*at];
    const int col = pick(rng, 0, int(r.size()) - 1);
    if (!isQuoted(r[col])) r[col] = pel::text::csvQuote(r[col]);
    r[col] += pick(rng, 0, 1) ? QStringLiteral("5") : QStringLiteral("cd");
    // The text stands on the line where the value's closing quote is.
    const int line = c.lineOf(*at) + CsvShape::breaksIn(r.mid(0, col + 1).join(QLatin1Char(',')));
    return refusedAt(c, line, line, QStringLiteral("record %1 column %2").arg(*at).arg(col));
}

// A quote opened in a data record's last value and never closed there: it closes, if at all, on
// a later line, where text follows it or the count of values breaks. Refused, naming a line from
// the record's own to the file's last; never read with the lines between swallowed.
inline std::optional<CsvMutant> quoteClosedLater(const CsvShape& f, std::mt19937& rng)
{
    const auto at = dataRecord(f, rng);
    if (!at || *at + 1 >= f.records.size()) return std::nullopt;
    CsvShape c = f;
    QStringList& r = c.records[*at];
    r.last() = QStringLiteral("\"交通費Ｂ");
    return refusedAt(c, c.lineOf(*at), c.lineOf(int(c.records.size()) - 1) + 1, QStringLiteral("record %1").arg(*at));
}

// One value more: an unquoted "1,234.5" splits in two.
inline std::optional<CsvMutant> oneMore(const CsvShape& f, std::mt19937& rng)
{
    const auto at = dataRecord(f, rng);
    if (!at) return std::nullopt;
    CsvShape c = f;
    QStringList& r = c.records[*at];
    r.insert(pick(rng, 0, int(r.size())), QStringLiteral("1"));
    return refusedAt(c, c.lineOf(*at), c.lineOf(*at), QStringLiteral("record %1").arg(*at));
}

// One value fewer: the last one left out. A layout whose last columns are optional reads it as
// the same line with that value empty.
inline std::optional<CsvMutant> oneFewer(const CsvShape& f, std::mt19937& rng)
{
    const auto at = dataRecord(f, rng);
    if (!at) return std::nullopt;
    CsvShape c = f;
    c.records[*at].removeLast();
    if (c.records[*at].size() >= f.requiredValues()) {
        CsvShape same = f;
        same.records[*at].last() = QString();
        return readAs(c, same, QStringLiteral("record %1 (optional)").arg(*at));
    }
    return refusedAt(c, c.lineOf(*at), c.lineOf(*at), QStringLiteral("record %1").arg(*at));
}

// A blank line between two lines (or at the end): no row, the rest read.
inline std::optional<CsvMutant> blankLine(const CsvShape& f, std::mt19937& rng)
{
    CsvShape c = f;
    const int at = pick(rng, f.firstData(), int(f.records.size()));
    c.records.insert(at, QStringList{QString()});
    return readAs(c, f, QStringLiteral("before record %1").arg(at));
}

// A file converted twice: every line ends in CR CR LF.
inline std::optional<CsvMutant> crCrLf(const CsvShape& f, std::mt19937&)
{
    CsvShape c = f;
    c.lineEnd = QStringLiteral("\r\r\n");
    return readAs(c, f, QString());
}

// The header taken off: line 1 is data.
inline std::optional<CsvMutant> noHeader(const CsvShape& f, std::mt19937&)
{
    if (!f.header || f.records.size() < 2) return std::nullopt;
    CsvShape c = f;
    c.records.removeFirst();
    c.header = false;
    return readAs(c, f, QString());
}

// The header taken off and a digit of a bare number on line 1 written full-width (`３`): line 1
// is data and is refused as line 2 would be.
inline std::optional<CsvMutant> noHeaderFullWidth(const CsvShape& f, std::mt19937& rng)
{
    if (!f.header || f.records.size() < 2) return std::nullopt;
    CsvShape c = f;
    c.records.removeFirst();
    c.header = false;
    QStringList& r = c.records[0];
    QList<int> bare;
    static const QRegularExpression number(QStringLiteral("^-?[0-9]"));
    for (int i = 0; i < r.size(); ++i)
        if (!isQuoted(r[i]) && number.match(r[i]).hasMatch()) bare << i;
    if (bare.isEmpty()) return std::nullopt;
    const int col = bare[pick(rng, 0, int(bare.size()) - 1)];
    QString& v = r[col];
    for (QChar& ch : v)
        if (ch.isDigit() && ch.unicode() < 0x80) {
            ch = QChar(ch.unicode() - u'0' + 0xFF10);
            break;
        }
    // Line 1 passes the conversion line 2 passes: the same change on line 2 of the file with its
    // header is the reference.
    CsvShape line2 = f;
    line2.records[1] = r;
    CsvMutant m{c.bytes(), {false, 0, 0, line2.bytes(), -1}, QStringLiteral("column %1").arg(col)};
    return m;
}

// Blanks between a closing quote and the separator: layout, not text.
inline std::optional<CsvMutant> blanksAfterQuote(const CsvShape& f, std::mt19937& rng)
{
    const auto at = dataRecord(f, rng);
    if (!at) return std::nullopt;
    CsvShape c = f;
    QList<int> quoted;
    for (int i = 0; i < c.records[*at].size(); ++i)
        if (isQuoted(c.records[*at][i])) quoted << i;
    if (quoted.isEmpty()) return std::nullopt;
    c.records[*at][quoted[pick(rng, 0, int(quoted.size()) - 1)]] += QStringLiteral("  ");
    return readAs(c, f, QStringLiteral("record %1").arg(*at));
}

}  // namespace csvmut

// The structural faults, one row each; a further fault is a further row.
inline const std::vector<CsvMutation>& csvMutations()
{
    static const std::vector<CsvMutation> rows{
        {"text after a closing quote", &csvmut::textAfterQuote},
        {"a quote closed on a later line", &csvmut::quoteClosedLater},
        {"one value more", &csvmut::oneMore},
        {"one value fewer", &csvmut::oneFewer},
        {"a blank line", &csvmut::blankLine},
        {"CR CR LF line ends", &csvmut::crCrLf},
        {"no header", &csvmut::noHeader},
        {"no header, a full-width digit on line 1", &csvmut::noHeaderFullWidth},
        {"blanks after a closing quote", &csvmut::blanksAfterQuote},
    };
    return rows;
}

// One fault drawn from the rows for the file, with its name; nullopt when the drawn fault has no
// place in this file.
inline std::optional<std::pair<QString, CsvMutant>> drawCsvMutant(const CsvShape& f, std::mt19937& rng,
                                                                 const std::vector<CsvMutation>& rows = csvMutations())
{
    const CsvMutation& row = rows[size_t(csvmut::pick(rng, 0, int(rows.size()) - 1))];
    auto m = row.apply(f, rng);
    if (!m) return std::nullopt;
    return std::pair{QString::fromUtf8(row.name), *m};
}

// The line a refusal names: the first "N 行目" / "N行目" of its message; 0 when none.
inline int lineNamedIn(const QString& message)
{
    static const QRegularExpression re(QStringLiteral("(\\d+)\\s*行目"));
    const auto m = re.match(message);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// What a read did to the year: its refusal (none when it read the file), the rows of the tables
// it writes afterwards, and whether the year's files kept their bytes through the read.
struct CsvRun {
    std::optional<QString> refusal;
    QStringList rows;
    bool bytesKept = true;
};

// The invariant: the year afterwards equals the year before plus exactly what the file says (what
// the reference file reads as), or the file is refused naming a line in the fault's range and the
// year's rows and bytes are as before. run(bytes) puts the year back as it was before, reads the
// file and says what happened; run(nullopt) only puts it back.
inline void expectCsvInvariant(const CsvMutant& m, const std::function<CsvRun(const std::optional<QByteArray>&)>& run)
{
    const CsvRun before = run(std::nullopt);
    const CsvRun got = run(m.bytes);
    auto expectRefused = [&](int from, int to) {
        ASSERT_TRUE(got.refusal.has_value()) << "read, expected a refusal naming a line in " << from << "…" << to;
        const int line = lineNamedIn(*got.refusal);
        EXPECT_GE(line, from) << got.refusal->toStdString();
        EXPECT_LE(line, to) << got.refusal->toStdString();
        EXPECT_EQ(got.rows, before.rows);
        EXPECT_TRUE(got.bytesKept) << "the year's bytes changed";
    };
    if (m.expected.refused) return expectRefused(m.expected.lineFrom, m.expected.lineTo);
    const CsvRun reference = run(m.expected.sameAs);
    if (reference.refusal) {
        ASSERT_TRUE(m.expected.refusedLikeItShifted.has_value()) << "the reference was refused: " << reference.refusal->toStdString();
        const int line = lineNamedIn(*reference.refusal) + *m.expected.refusedLikeItShifted;
        return expectRefused(line, line);
    }
    ASSERT_FALSE(got.refusal.has_value()) << got.refusal->toStdString();
    EXPECT_EQ(got.rows, reference.rows);
}

// The seeds of a suite: 1 … n, n from the variable when set (a longer run outside the suite).
inline std::vector<unsigned> csvMutationSeeds(const char* variable, int inSuite)
{
    int n = inSuite;
    if (const char* e = std::getenv(variable)) n = std::max(1, std::atoi(e));
    std::vector<unsigned> out;
    for (int i = 1; i <= n; ++i) out.push_back(unsigned(i));
    return out;
}

}  // namespace peltest
