#pragma once
// Index labels (タックインデックス): the names of accounts of the work chart, or of fund-statement
// lines, two to a label on A4 sheets of 42 labels (six columns of seven), filled column by column.
// The rows come from one statement built from the screen's choices; names print without blanks.
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace pel::db {
class Database;
}
namespace pel::report {
class MemoryTable;
class Report;
}  // namespace pel::report

namespace pel::books {

inline const QString kMsgIndexNoLevel = QStringLiteral("印刷する科目の階層を選んでください。");
inline const QString kMsgIndexNoKind = QStringLiteral("印刷する科目の種類を選んでください。");
inline const QStringList kIndexStocks = {QStringLiteral("KPC-T691B-R"), QStringLiteral("LBP-T691B-R(販売完了品)")};

// The screen's choices, with its design values.
struct IndexChoice {
    int CF = 0;  // 0 accounts of the work chart, 1 lines of the work fund statement (FlgG 500–510)
    // 資産科目, 負債科目, 収入科目, 支出科目
    std::array<bool, 4> kinds{true, true, true, true};
    // 大科目(FlgA=3), 中科目(FlgA=2), 小科目の計科目(FlgA=1), 入力科目(FlgA=0)
    std::array<bool, 4> levels{false, false, false, true};
    bool usedOnly = true;  // "使用科目のみ"
    int stock = 0;         // kIndexStocks
    QString fontCount = QStringLiteral("8");
};

// The statement of the choices; a choice without a level or a kind has none (empty text).
QString IndexSql(const IndexChoice& c);

struct IndexPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::MemoryTable> rows;  // code, 科目名 (without blanks), FlgA …
};
// The labels of the choices. Throws IndexRefused (no level or no kind ticked: nothing printed),
// core::print::NotANumber (a font count that is no whole number), report::ReportError.
class IndexRefused : public std::exception {
public:
    explicit IndexRefused(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return "index labels refused"; }

private:
    QString message_;
};
IndexPrintJob setupIndexPrint(pel::db::Database& www, const IndexChoice& c);

}  // namespace pel::books
