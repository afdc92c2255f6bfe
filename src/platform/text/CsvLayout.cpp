/*
 * Checks tokenized CSV records against a reader's declared column layout and words the faults in
 * Japanese. csvRecordFault first asks csvQuoteFault about quote faults, then lets blank records
 * pass, then compares the count of values with the layout's required and total columns.
 * isCsvLayoutHeader matches a record, column by column, against the layout's names or labels. The
 * text functions turn a fault or a count of skipped blank lines into a message.
 */
#include "platform/text/CsvLayout.h"

namespace pel::text {

bool isBlankCsvRecord(const CsvRecord& r) {
    if (r.unclosedQuote >= 0 || r.textAfterQuote >= 0) return false;
    for (const CsvValue& v : r.values)
        if (!v.text.isEmpty()) return false;
    return true;
}

CsvRecordFault csvQuoteFault(const CsvRecord& r) {
    // The earlier of the two in the record: a quote never closed can only be its last value.
    if (r.textAfterQuote >= 0) {
        if (r.textAfterQuoteOpened < r.textAfterQuoteLine)
            return {r.textAfterQuoteLine, r.textAfterQuote + 1,
                    QStringLiteral("%1 行目で始まる引用符（\"）がこの行で閉じ、その後に文字が続いています（%1 行目の値の引用符が閉じられていないようです）")
                        .arg(r.textAfterQuoteOpened)};
        return {r.textAfterQuoteLine, r.textAfterQuote + 1,
                QStringLiteral("引用符（\"）で囲んだ値の後に文字があります")};
    }
    if (r.unclosedQuote >= 0) return {r.line, r.unclosedQuote + 1, QStringLiteral("引用符（\"）が閉じられていません")};
    return {};
}

CsvRecordFault csvRecordFault(const CsvRecord& r, const CsvLayout& layout) {
    if (CsvRecordFault f = csvQuoteFault(r)) return f;
    if (isBlankCsvRecord(r)) return {};
    // valueCount includes values dropped beyond the tokenizer's limit; it is zero only when never
    // set, and then the kept values are counted instead.
    const int n = r.valueCount > 0 ? r.valueCount : static_cast<int>(r.values.size());
    // With 5 names and optionalTrailing 2, 3 to 5 values pass and the message says "3～5 個"; 6
    // passes only with extraColumnsIgnored.
    if (n < layout.required() || (n > layout.columns() && !layout.extraColumnsIgnored)) {
        const QString expected = layout.optionalTrailing > 0
                                     ? QStringLiteral("%1～%2 個").arg(layout.required()).arg(layout.columns())
                                     : QStringLiteral("%1 個").arg(layout.columns());
        return {r.line, 0,
                QStringLiteral("値の数が %1 個です（この表は %2）。カンマを含む値は引用符（\"）で囲んでください")
                    .arg(n)
                    .arg(expected)};
    }
    return {};
}

bool isCsvLayoutHeader(const CsvRecord& r, const CsvLayout& layout) {
    if (r.values.isEmpty() || isBlankCsvRecord(r) || r.textAfterQuote >= 0 || r.unclosedQuote >= 0) return false;
    if (r.valueCount > layout.columns() && !layout.extraColumnsIgnored) return false;
    // A record with fewer values than columns is still a header when each of its values matches.
    for (qsizetype i = 0; i < r.values.size() && i < layout.columns(); ++i) {
        const QString t = r.values[i].text.trimmed();
        // An empty name or label never matches, so an empty value cannot match an empty label.
        auto same = [&t](const QString& s) { return !s.isEmpty() && t.compare(s.trimmed(), Qt::CaseInsensitive) == 0; };
        if (!same(layout.names[i]) && !(i < layout.labels.size() && same(layout.labels[i]))) return false;
    }
    return true;
}

QString csvRecordFaultText(const CsvRecordFault& f) {
    return f.column > 0 ? QStringLiteral("%1 行目の %2 列目：%3。").arg(f.line).arg(f.column).arg(f.what)
                        : QStringLiteral("%1 行目：%2。").arg(f.line).arg(f.what);
}

QString skippedBlankLinesText(int count, int firstLine) {
    if (count <= 0) return {};
    return count == 1 ? QStringLiteral("%1 行目の空白行は読み飛ばしました。").arg(firstLine)
                      : QStringLiteral("空白行が %1 行ありましたので、読み飛ばしました（最初は %2 行目）。").arg(count).arg(firstLine);
}

}  // namespace pel::text
