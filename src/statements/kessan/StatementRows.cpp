/*
 * Lays out print rows before a report sees them: it pads short blocks of accounts with blank
 * filler rows before each level-4 total, and hands out the section and subsection labels one
 * character per row.
 */
#include "statements/kessan/StatementRows.h"

namespace pel::statements {

std::vector<PrintRow> withFillerRows(const std::vector<PrintRow>& rows, int blockHeight)
{
    std::vector<PrintRow> out;
    out.reserve(rows.size());
    int counted = 0;
    for (const PrintRow& row : rows) {
        const int level = row.FlgA.value_or(0);
        if (level == 4) {
            // `counted` holds the block's rows of levels below 4, so only the missing ones are
            // added; for example, 4 counted with blockHeight 7 adds 3 fillers, and 7 or more adds
            // none.
            for (; counted < blockHeight; ++counted) {
                PrintRow filler;
                filler.FlgA = -1;
                if (!out.empty()) {
                    const PrintRow& before = out.back();
                    filler.FlgB = before.FlgB;
                    filler.FlgC = before.FlgC;
                    filler.FlgE = before.FlgE;
                    filler.FlgK = before.FlgK;
                    filler.FlgL = before.FlgL;
                }
                out.push_back(std::move(filler));
            }
            // Each total closes its block, so the next block counts from zero.
            counted = 0;
        }
        out.push_back(row);
        if (level < 4) ++counted;
    }
    return out;
}

QString VerticalLabels::Label::take()
{
    // Once past the end, `used` stops growing and every further row gets an empty character.
    if (used > text.size()) return {};
    return text.mid(used++, 1);
}

std::pair<QString, QString> VerticalLabels::next(const std::optional<int>& flgA, const QString& name)
{
    // A heading replaces the label and restarts it at 0, so the heading row itself takes the
    // label's first blank.
    if (flgA == 10) section_ = {QStringLiteral("　　") + name, 0};
    if (flgA == 9) subsection_ = {QStringLiteral("　") + name, 0};
    QString k = section_.take();
    QString l = subsection_.take();
    return {std::move(k), std::move(l)};
}

}  // namespace pel::statements
