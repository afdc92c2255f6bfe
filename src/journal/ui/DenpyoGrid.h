#pragma once
// The line grid of the voucher entry screen: one panel per voucher line (MaxGyou of them), typed
// with the keyboard. Enter on a code field opens a picker or a learning list when the code is
// incomplete, fills the names and moves on; amounts and tax categories take defaults from the
// chosen accounts. Tab skips the names and captions. The fields follow the shared keyboard rule
// (controls/FocusNav): arriving in one selects its text, so that typing replaces it, and paints
// it; Ctrl+Tab (Ctrl+Shift+Tab) leaves the grid. Nothing is written to the journal here: the
// screen hands lines() to the write.
#include "journal/Voucher.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QLineEdit;
class QScrollArea;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class DenpyoGrid : public QWidget {
    Q_OBJECT
public:
    // The fields of one line panel, left to right.
    enum Field {
        No, LCode, LKamoku, LHCode, LHKamoku, LAmt, LTax, LCap,
        RCode, RKamoku, RHCode, RHKamoku, RAmt, RTax, RCap,
        T1, T2, Kisai, KisaiName, Dept, DeptName,
        FieldCount
    };

    // aaa: the data folder (pickers of accounts and departments, BUMON); www: the work folder
    // (chart copy, sub-accounts, learning lists, dictionary); hm: the program folder.
    DenpyoGrid(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& state,
               VoucherState& voucher, QWidget* parent = nullptr);

    // Department check of the current department (BumonChk): code, and whether a total department
    // is refused. Replaceable; the default selects the department without the member dialog.
    using DeptCheck = std::function<bool(int code, bool inputOnly)>;
    void setDeptCheck(DeptCheck check) { deptCheck_ = std::move(check); }

    // One series shows the department of each line.
    void setOneSeries(bool on);
    bool oneSeries() const { return oneSeries_; }
    void setBudgetPopup(bool on) { budget_ = on; }
    bool budgetPopup() const { return budget_; }
    void setSmallFont(bool on);
    void setReadOnlyGrid(bool on);

    // The lines 1 … MaxGyou (element k − 1 is line k), as typed.
    const std::vector<TDenpyou3>& lines() const { return lines_; }
    // Shows these lines (the screen's load); captions are filled and the cursor goes to line 1.
    void setLines(std::vector<TDenpyou3> lines);
    int maxGyou() const { return int(lines_.size()); }

    QLineEdit* edit(int line, Field f) const;  // line 1 … MaxGyou
    int currentLine() const { return current_; }
    // The field of the grid that has the focus (line 0 when none).
    std::pair<int, Field> focused() const;
    void focusField(int line, Field f);
    // Rows shown at once for a screen of this height: round((height − 359) / 55).
    static int visibleRows(int screenHeight);
    // The widths of a line's fields in a grid `room` pixels wide: codes, amounts and tax fields
    // keep theirs, names, captions and descriptions share what is left, so that a line needs no
    // sideways scrolling. The department fields count only with one series.
    static std::array<int, FieldCount> fieldWidths(int room, bool oneSeries);

    VoucherTotals totals() const;

    void insertLine();  // 行挿入
    void deleteLine();  // 行削除
    // 消費税記載特例: the recording exception of the current line.
    void chooseRecordingException();

signals:
    // Up from line 1's debit code: the header's day field takes the focus.
    void leftAtTop();
    // After every amount entry, load and line copy.
    void totalsChanged();
    // Something was typed.
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Panel {
        std::array<QLineEdit*, FieldCount> f{};
    };
    bool key(int line, Field f, QKeyEvent* e);
    void enter(int line, Field f);
    void entered(int line, Field f);
    void left(int line, Field f);
    void chooseAccount(int line, bool debit);
    void chooseSubAccount(int line, bool debit);
    void amountRules(int line, bool debit);
    // The tax class typed in f is one the screen lists; otherwise it is refused with a message
    // and the cursor stays on it, its text selected.
    bool taxClassTaken(int line, Field f);
    void descriptionRules(int line);
    void departmentRules(int line);
    // The department check of one line's department: the check selects the department it
    // checks, but a line's department is the line's alone, so the screen's department (the
    // default of later lines and vouchers) is put back after it.
    bool lineDeptAllowed(int dept);
    void copyAbove(int line);
    void budgetFor(const QString& code);
    void captions(int line);
    void show(int line);
    void store(int line, Field f);
    void move(int line, Field f);  // to another line, clamped
    QString text(int line, Field f) const;
    void setText(int line, Field f, const QString& s);
    void applyFont();
    void fitWidths();
    void backToScreen();

    db::Database& aaa_;
    db::Database& www_;
    db::Database& hm_;
    core::SharedState& st_;
    VoucherState& voucher_;
    DeptCheck deptCheck_;
    std::vector<TDenpyou3> lines_;
    std::vector<Panel> panels_;
    QScrollArea* scroll_ = nullptr;
    int current_ = 1;
    bool oneSeries_ = false;
    bool budget_ = false;
    bool small_ = false;
    bool readOnly_ = false;
    bool showing_ = false;
    std::pair<int, Field> active_{0, No};  // the field whose leave rules are still to run
    QString enterText_;   // what the code field held when the cursor entered it
    QString lastChosen_;  // the code chosen last on either side
};

}  // namespace pel::journal
