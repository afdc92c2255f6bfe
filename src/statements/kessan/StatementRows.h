#pragma once
// The row builders of the statement and budget prints that lay out the left edge and the block
// heights before a report sees the rows: the filler rows that make every block of accounts before
// a level-4 total at least seven rows high, and the vertical labels that run the section and
// subsection names down the left edge one character per row.
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace pel::statements {

// One row of a print copy; unset flags and amounts stay empty (NULL).
struct PrintRow {
    QString code;
    QString name;
    std::optional<int> FlgA, FlgB, FlgC, FlgE, FlgG, FlgK, FlgL, FlgH;
    QVariant budget, initialBudget, total, diff;  // 予算, 当初予算, 残高合計, 差異
    QVariantList extra;  // further columns of a print table of another layout; empty on filler rows

    // Filler rows carry the level -1 and print blank.
    bool filler() const { return FlgA && *FlgA == -1; }
};

// The least height of a block of accounts before its level-4 total.
inline constexpr int kBlockHeight = 7;

// The rows in order with filler rows inserted: before each level-4 total whose block holds fewer
// than blockHeight rows of the levels below 4 (an empty level counting as 0), as many filler rows
// as are missing, standing just above the total. A filler row has no code, name or amounts, the
// level -1, FlgB, FlgC, FlgE, FlgK and FlgL of the row before it (empty when it is the first) and
// no FlgG or FlgH. Rows of the levels 5 to 10 do not count.
std::vector<PrintRow> withFillerRows(const std::vector<PrintRow>& rows, int blockHeight = kBlockHeight);

// The vertical section and subsection labels. A section heading (level 10) starts the section
// label "　　" + its name, a subsection heading (level 9) the subsection label "　" + its name;
// every row, the heading rows included, takes the next character of each label, an empty one past
// its end. A new object per print, so no print starts with the characters of the one before.
class VerticalLabels {
public:
    // kamokuK and kamokuL of the next row.
    std::pair<QString, QString> next(const std::optional<int>& flgA, const QString& name);

private:
    struct Label {
        QString text;
        qsizetype used = 0;
        QString take();
    };
    Label section_, subsection_;
};

}  // namespace pel::statements
