/*
 * Keeps a voucher's lines as TDenpyou3 records and shows each one as a row of QLineEdits, one per
 * Field, inside a scroll area. Typed text goes through store() into the record, and show() writes
 * the record back out with showing_ set, so its own writes are not stored again. Focus changes,
 * caught in eventFilter or forced by focusField, pair each entered() with a left() through
 * active_. Enter runs each field's rule (account, sub-account, amount, tax, description,
 * department), and each rule ends by moving the focus on. Pickers run modally, and backToScreen
 * takes the window back after them.
 */
#include "journal/ui/DenpyoGrid.h"

#include "controls/FocusNav.h"
#include "core/deptsel/BumonChk.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/dm/SharedState.h"
#include "journal/JournalSearch.h"
#include "journal/LearningLists.h"
#include "journal/RecordingExceptions.h"
#include "journal/VoucherWrite.h"
#include "journal/ui/TInput_Work3.h"
#include "journal/ui/TWKTBL.h"
#include "journal/ui/Ttekiyou.h"
#include "journal/ui/Tsyohizeiset.h"
#include "masters/chart/ChartReader.h"
#include "masters/ui/TBumon_SEL.h"
#include "masters/ui/Thojo_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "platform/db/Database.h"
#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace pel::journal {

namespace {

const QString kMsgNoDept = QStringLiteral("該当する部門がありません。");
const QString kMsgAnbunCompound =
    QStringLiteral("自動按分仕訳では複合仕訳は出来ません。単一仕訳にしてください。");
const QString kMsgNoMoreInsert = QStringLiteral("これ以上の挿入は出来ません。");

bool isCode(DenpyoGrid::Field f)
{
    return f == DenpyoGrid::LCode || f == DenpyoGrid::RCode;
}
bool isAmount(DenpyoGrid::Field f)
{
    return f == DenpyoGrid::LAmt || f == DenpyoGrid::RAmt;
}
// These are fields the user never types in: the line number, and the names and captions that the
// rules fill in.
bool isReadOnly(DenpyoGrid::Field f)
{
    switch (f) {
    case DenpyoGrid::No: case DenpyoGrid::LKamoku: case DenpyoGrid::LHKamoku: case DenpyoGrid::LCap:
    case DenpyoGrid::RKamoku: case DenpyoGrid::RHKamoku: case DenpyoGrid::RCap: case DenpyoGrid::KisaiName:
    case DenpyoGrid::DeptName:
        return true;
    default:
        return false;
    }
}

// Where a read-only field passes the focus on.
DenpyoGrid::Field passOn(DenpyoGrid::Field f)
{
    // No goes to the debit code, a debit-side name or caption goes to the debit amount, and every
    // other read-only field goes to the credit amount.
    switch (f) {
    case DenpyoGrid::No: return DenpyoGrid::LCode;
    case DenpyoGrid::LKamoku: case DenpyoGrid::LHKamoku: case DenpyoGrid::LCap: return DenpyoGrid::LAmt;
    default: return DenpyoGrid::RAmt;
    }
}

// A field's width where the grid has room for all of them.
int fieldWidth(DenpyoGrid::Field f)
{
    switch (f) {
    case DenpyoGrid::No: return 28;
    case DenpyoGrid::LCode: case DenpyoGrid::RCode: return 56;
    case DenpyoGrid::LHCode: case DenpyoGrid::RHCode: return 40;
    case DenpyoGrid::LTax: case DenpyoGrid::RTax: case DenpyoGrid::Kisai: case DenpyoGrid::Dept: return 30;
    case DenpyoGrid::LAmt: case DenpyoGrid::RAmt: return 100;
    case DenpyoGrid::T1: case DenpyoGrid::T2: return 180;
    default: return 96;
    }
}

// Names, captions and descriptions give up width when the grid is narrow; what is typed keeps its.
bool shrinks(DenpyoGrid::Field f)
{
    switch (f) {
    case DenpyoGrid::LKamoku: case DenpyoGrid::LHKamoku: case DenpyoGrid::LCap: case DenpyoGrid::RKamoku:
    case DenpyoGrid::RHKamoku: case DenpyoGrid::RCap: case DenpyoGrid::T1: case DenpyoGrid::T2:
    case DenpyoGrid::KisaiName: case DenpyoGrid::DeptName:
        return true;
    default:
        return false;
    }
}

// The panel's margins (2 each side) and the 1-pixel spacing between its fields.
constexpr int kPanelMargins = 4;
constexpr int kFieldSpacing = 1;
// A name narrower than this shows nothing useful.
constexpr int kNarrowestName = 24;

// A tax caption of the consumption-tax table; empty for a code without one.
QString taxCaption(const core::SharedState& st, const QString& code)
{
    // A blank or non-numeric code, a negative one, or one past the end of TaxCodeName gives no
    // caption.
    bool ok = false;
    const int n = code.toInt(&ok);
    if (!ok || n < 0 || n >= int(st.TaxCodeName.size())) return {};
    return st.TaxCodeName[size_t(n)];
}

}  // namespace

// The screen takes the activation back from a closed picker at once, so that the field the
// choice moves to has the keyboard.
void DenpyoGrid::backToScreen()
{
    window()->activateWindow();
}

int DenpyoGrid::visibleRows(int screenHeight)
{
    // The result is rounded to the nearest whole number: a height of 1024 gives (1024 − 359) / 55
    // ≈ 12.09, so 12 rows.
    return int(std::lround((screenHeight - 359) / 55.0));
}

std::array<int, DenpyoGrid::FieldCount> DenpyoGrid::fieldWidths(int room, bool oneSeries)
{
    // Fixed fields keep their widths; the shrinking ones share what is left in proportion. When
    // the department fields are hidden (not one series), they count in neither sum but still get a
    // width.
    std::array<int, FieldCount> w{};
    int fixed = kPanelMargins, flexible = 0, shown = 0;
    for (int fi = 0; fi < FieldCount; ++fi) {
        const Field f = Field(fi);
        w[size_t(fi)] = fieldWidth(f);
        if (!oneSeries && (f == Dept || f == DeptName)) continue;
        ++shown;
        (shrinks(f) ? flexible : fixed) += w[size_t(fi)];
    }
    // Spacing comes only between shown fields, so n shown fields add n − 1 pixels.
    fixed += (shown - 1) * kFieldSpacing;
    const int left = room - fixed;
    // With room for everything, every field keeps its full width.
    if (left >= flexible) return w;
    // Example: with flexible at 1000 and left at 600, a description of 180 gets
    // floor(180·600/1000) = 108 and a name of 96 gets 57, but never less than kNarrowestName.
    for (int fi = 0; fi < FieldCount; ++fi)
        if (shrinks(Field(fi)))
            w[size_t(fi)] = std::max(kNarrowestName, int(std::floor(double(w[size_t(fi)]) * left / flexible)));
    return w;
}

void DenpyoGrid::fitWidths()
{
    const auto w = fieldWidths(scroll_->viewport()->width(), oneSeries_);
    for (auto& p : panels_)
        for (int fi = 0; fi < FieldCount; ++fi)
            if (p.f[size_t(fi)]->width() != w[size_t(fi)] || p.f[size_t(fi)]->minimumWidth() != w[size_t(fi)])
                p.f[size_t(fi)]->setFixedWidth(w[size_t(fi)]);
}

DenpyoGrid::DenpyoGrid(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& state,
                       VoucherState& voucher, QWidget* parent)
    : QWidget(parent), aaa_(aaa), www_(www), hm_(hm), st_(state), voucher_(voucher)
{
    // The department check is kept as a hook; lineDeptAllowed runs it and restores the shared
    // state afterwards.
    deptCheck_ = [this](int code, bool inputOnly) {
        return core::selectBumon(aaa_, st_, code, inputOnly, 0, this);
    };
    // MaxGyou outside 1…kMaxLines is clamped. lines_ and panels_ get this size once, and every
    // line number after this is 1-based into them.
    const int n = std::clamp(st_.MaxGyou, 1, kMaxLines);
    lines_.resize(size_t(n));
    panels_.resize(size_t(n));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    // The cursor goes from field to field, never to the frame around them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget(scroll_);
    auto* rows = new QVBoxLayout(inner);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);

    const QString debitHint = QStringLiteral("エンターキーを押すと、\n科目一覧または借方学習箱が出ます。");
    const QString creditHint = QStringLiteral("エンターキーを押すと、\n科目一覧または貸方学習箱が出ます。");
    // The tax tooltip lists the classes of mode 0 or, for any other SyohizeiMode, the other table.
    const QString tax = st_.SyohizeiMode == 0
        ? QStringLiteral("0　非課税\n1　課　税\n2　免　税\n3　使途特定\n4　不特定\n5　その他特定\n"
                         "6　その他２\n11 課税科目8%\n12 課税個別対応科目8%\n13 使途特定の特定収入8%\n"
                         "21 (80%)課税科目\n22 (80%)課税個別対応科目\n31 (80%)課税科目8%\n"
                         "32 (80%)課税個別対応科目8%\n41 (50%)課税科目\n42 (50%)課税個別対応科目\n"
                         "51 (50%)課税科目8%\n52 (50%)課税個別対応科目8%")
        : QStringLiteral("0 非課税\n1 率90(8%)\n2 率80(8%)\n3 率70(8%)\n4 率60(8%)\n5 率50(8%)\n"
                         "6 率40(8%)\n7 率90(10%)\n8 率80(10%)\n9 率70(10%)\n10 率60(10%)\n"
                         "11 率50(10%)\n12 率40(10%)");
    // Every line's fields share these validators. Amounts take an optional leading minus and
    // digits, and tax classes take at most two digits.
    auto* amountOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), this);
    auto* taxOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), this);
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);

    for (int k = 0; k < n; ++k) {
        auto* panel = new QWidget(inner);
        panel->setFixedHeight(57);
        auto* h = new QHBoxLayout(panel);
        h->setContentsMargins(2, 2, 2, 2);
        h->setSpacing(1);
        for (int fi = 0; fi < FieldCount; ++fi) {
            const Field f = Field(fi);
            auto* e = new QLineEdit(panel);
            e->setObjectName(QStringLiteral("line%1_%2").arg(k + 1).arg(fi));
            e->setFixedWidth(fieldWidth(f));
            e->setReadOnly(isReadOnly(f));
            // Tab goes from one typed field to the next; a click on a name still passes the
            // cursor on to the field it belongs to.
            if (f == No) e->setFocusPolicy(Qt::NoFocus);
            else if (isReadOnly(f)) e->setFocusPolicy(Qt::ClickFocus);
            if (f == LCode) e->setToolTip(debitHint);
            if (f == RCode) e->setToolTip(creditHint);
            if (f == LAmt) e->setToolTip(QStringLiteral("金額を入れて、\nエンターキーを押してください。"));
            if (f == RAmt) e->setToolTip(QStringLiteral("空白のまま、\nエンターキーを押すと、金額が自動的に入ります。"));
            if (f == LTax || f == RTax) e->setToolTip(tax);
            if (f == T1)
                e->setToolTip(QStringLiteral("空白の状態で、エンターキーを押すと\n摘要名の学習箱が出ます。\nまた、\n"
                                             "Ctrlキーを押しながら\n←　→キーを押すと、カーソルが移動します。"));
            if (f == T2) e->setToolTip(QStringLiteral("摘要名の入力"));
            if (isAmount(f)) {
                e->setValidator(amountOnly);
                e->setAlignment(Qt::AlignRight);
            }
            if (f == LTax || f == RTax) e->setValidator(taxOnly);
            if (f == Kisai || f == Dept || f == LHCode || f == RHCode) e->setValidator(digits);
            if (f == LKamoku || f == RKamoku) e->setProperty("budgetSide", f == LKamoku ? 0 : 1);
            // eventFilter and focused() map a widget back to its 1-based line and its field
            // through gridLine and gridField.
            e->setProperty("gridLine", k + 1);
            e->setProperty("gridField", fi);
            // The shared rule selects and paints a field the cursor arrives in; it watches after
            // the grid's own filter (the last installed runs first), so that an amount is
            // selected once it shows its plain figure.
            if (!isReadOnly(f)) controls::selectOnEntry(e);
            e->installEventFilter(this);
            // textEdited fires only for what the user types, not for setText, so the grid's own
            // writes do not reach store through this path.
            connect(e, &QLineEdit::textEdited, this, [this, k, f] {
                store(k + 1, f);
                emit edited();
            });
            panels_[size_t(k)].f[size_t(fi)] = e;
            h->addWidget(e);
        }
        h->addStretch();
        rows->addWidget(panel);
    }
    rows->addStretch();
    // Ctrl+Tab leaves the lines as a whole; a tax class the list does not have is not left behind.
    controls::keyboardGrid(this, [this] {
        const auto [line, f] = focused();
        return readOnly_ || (f != LTax && f != RTax) || taxClassTaken(line, f);
    });
    scroll_->setWidget(inner);
    // The viewport is watched for resizes, so the widths follow the room the grid is given.
    scroll_->viewport()->installEventFilter(this);
    outer->addWidget(scroll_);
    // The grid starts with the department fields hidden and the widths fitted to that.
    setOneSeries(false);
    // Each blank starting line carries its 1-based sub-number.
    auto empty = std::vector<TDenpyou3>(size_t(n));
    for (int k = 0; k < n; ++k) empty[size_t(k)].SuB_No = k + 1;
    setLines(std::move(empty));
}

QLineEdit* DenpyoGrid::edit(int line, Field f) const
{
    if (line < 1 || line > maxGyou()) return nullptr;
    return panels_[size_t(line - 1)].f[size_t(f)];
}

QString DenpyoGrid::text(int line, Field f) const
{
    return edit(line, f)->text();
}

void DenpyoGrid::setText(int line, Field f, const QString& s)
{
    edit(line, f)->setText(s);
}

std::pair<int, DenpyoGrid::Field> DenpyoGrid::focused() const
{
    QWidget* w = QApplication::focusWidget();
    if (!w || !isAncestorOf(w)) return {0, No};
    return {w->property("gridLine").toInt(), Field(w->property("gridField").toInt())};
}

void DenpyoGrid::focusField(int line, Field f)
{
    // Line numbers past either end are clamped, so moving down from the last line stays on it.
    line = std::clamp(line, 1, maxGyou());
    const std::pair<int, Field> target{line, f};
    // The leave rules of the field being edited run first, also when the window is not active
    // (just after a picker closed), when no focus event arrives.
    if (active_.first && active_ != target) {
        const auto was = active_;
        // active_ is reset before left() runs, so anything that happens during the leave rules
        // sees no field being edited.
        active_ = {0, No};
        left(was.first, was.second);
    }
    QLineEdit* e = edit(line, f);
    current_ = line;
    // The scroll area scrolls until the target field is in view.
    scroll_->ensureWidgetVisible(e);
    // The field shows what is typed into it (an amount its plain figure) before the shared rule
    // selects it.
    if (active_ != target && !isReadOnly(f)) {
        active_ = target;
        entered(line, f);
    }
    controls::enterField(e);
}

void DenpyoGrid::move(int line, Field f)
{
    focusField(line, f);
}

void DenpyoGrid::setOneSeries(bool on)
{
    // Department fields show only under one series. The widths are fitted again because the shown
    // set has changed.
    oneSeries_ = on;
    for (auto& p : panels_) {
        p.f[Dept]->setVisible(on);
        p.f[DeptName]->setVisible(on);
    }
    fitWidths();
}

void DenpyoGrid::setSmallFont(bool on)
{
    small_ = on;
    applyFont();
}

void DenpyoGrid::applyFont()
{
    // Only the names and descriptions change size: 8 points when small, 11 otherwise.
    for (auto& p : panels_)
        for (Field f : {LKamoku, LHKamoku, RKamoku, RHKamoku, T1, T2}) {
            QFont font = p.f[f]->font();
            font.setPointSize(small_ ? 8 : 11);
            p.f[f]->setFont(font);
        }
}

void DenpyoGrid::setReadOnlyGrid(bool on)
{
    readOnly_ = on;
    // Turning read-only off gives each field back its own read-only state; it does not make every
    // field editable.
    for (auto& p : panels_)
        for (int fi = 0; fi < FieldCount; ++fi) p.f[size_t(fi)]->setReadOnly(on || isReadOnly(Field(fi)));
}

VoucherTotals DenpyoGrid::totals() const
{
    return voucherTotals(lines_);
}

void DenpyoGrid::setLines(std::vector<TDenpyou3> lines)
{
    // Lines are padded or cut to maxGyou, and SuB_No is renumbered 1…n, so sub-numbers always
    // match the panel rows.
    lines.resize(size_t(maxGyou()));
    lines_ = std::move(lines);
    for (int k = 1; k <= maxGyou(); ++k) {
        lines_[size_t(k - 1)].SuB_No = k;
        captions(k);
        show(k);
    }
    current_ = 1;
    emit totalsChanged();
}

// The line's record into its panel (amounts shown "#,0" unless the field is being edited).
void DenpyoGrid::show(int line)
{
    // showing_ makes store() ignore the writes below.
    showing_ = true;
    const TDenpyou3& l = lines_[size_t(line - 1)];
    auto amount = [&](Field f, const QString& v) {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        const bool editing = active_ == std::pair<int, Field>{line, f};
        // Example: an amount of 1234567 shows as 1,234,567, but the field being edited shows the
        // plain figure. Text that does not parse as a number is shown as it is.
        setText(line, f, ok && !editing ? text::FormatThousands(n) : v);
    };
    setText(line, No, QString::number(line));
    setText(line, LCode, l.LCode);
    setText(line, LKamoku, l.Lkamoku);
    setText(line, LHCode, l.LHCode);
    setText(line, LHKamoku, l.LHkamoku);
    amount(LAmt, l.Lkingaku);
    setText(line, LTax, l.LflgS);
    setText(line, LCap, taxCaption(st_, l.LflgS));
    setText(line, RCode, l.RCode);
    setText(line, RKamoku, l.Rkamoku);
    setText(line, RHCode, l.RHCode);
    setText(line, RHKamoku, l.RHkamoku);
    amount(RAmt, l.Rkingaku);
    setText(line, RTax, l.RflgS);
    setText(line, RCap, taxCaption(st_, l.RflgS));
    setText(line, T1, l.tekiyou1);
    setText(line, T2, l.tekiyou2);
    // An exception code of 0 shows as blank.
    setText(line, Kisai, l.flgX ? QString::number(l.flgX) : QString());
    setText(line, KisaiName, l.Skisai);
    setText(line, Dept, l.flgT);
    setText(line, DeptName, l.Bumonmei);
    showing_ = false;
}

// What was typed into a field goes to the line's record.
void DenpyoGrid::store(int line, Field f)
{
    // Writes made by show() and the other rules are not fed back into the record.
    if (showing_) return;
    TDenpyou3& l = lines_[size_t(line - 1)];
    const QString v = text(line, f);
    switch (f) {
    case LCode: l.LCode = v; break;
    case LHCode:
    case RHCode: {
        // A sub-account code erased takes its name with it: a name beside no code would be read
        // as the line's sub-account.
        (f == LHCode ? l.LHCode : l.RHCode) = v;
        QString& name = f == LHCode ? l.LHkamoku : l.RHkamoku;
        if (v.isEmpty() && !name.isEmpty()) {
            name.clear();
            showing_ = true;
            setText(line, f == LHCode ? LHKamoku : RHKamoku, name);
            showing_ = false;
        }
        break;
    }
    // Commas are stripped so the record keeps a plain figure: 1,200 is stored as 1200.
    case LAmt: l.Lkingaku = QString(v).remove(QLatin1Char(',')); break;
    case LTax: l.LflgS = v; break;
    case RCode: l.RCode = v; break;
    case RAmt: l.Rkingaku = QString(v).remove(QLatin1Char(',')); break;
    case RTax: l.RflgS = v; break;
    case T1: l.tekiyou1 = v; break;
    case T2: l.tekiyou2 = v; break;
    case Kisai:
        // Text that is blank or not a number gives 0, and the exception's name is looked up again
        // on every edit.
        l.flgX = v.toInt();
        l.Skisai = recordingExceptionName(aaa_, l.flgX);
        setText(line, KisaiName, l.Skisai);
        break;
    case Dept: l.flgT = v; break;
    default: break;
    }
}

void DenpyoGrid::captions(int line)
{
    TDenpyou3& l = lines_[size_t(line - 1)];
    setText(line, LCap, taxCaption(st_, l.LflgS));
    setText(line, RCap, taxCaption(st_, l.RflgS));
}

bool DenpyoGrid::eventFilter(QObject* watched, QEvent* e)
{
    // The fields follow the width the grid is given (the screen's width when maximised).
    if (watched == scroll_->viewport() && e->type() == QEvent::Resize) {
        fitWidths();
        // Resizes are passed on, not consumed.
        return QWidget::eventFilter(watched, e);
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only the grid's own fields carry gridLine; any other watched object goes to the base filter.
    if (!edit || !edit->property("gridLine").isValid()) return QWidget::eventFilter(watched, e);
    const int line = edit->property("gridLine").toInt();
    const Field f = Field(edit->property("gridField").toInt());
    switch (e->type()) {
    case QEvent::KeyPress:
        return key(line, f, static_cast<QKeyEvent*>(e));
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // A picker or a message box taking the window's activation is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        const std::pair<int, Field> here{line, f};
        if (e->type() == QEvent::FocusIn) {
            // A repeated FocusIn on the field being edited does nothing, so an amount being typed
            // is not reset.
            if (active_ == here) break;
            if (active_.first) {
                const auto was = active_;
                active_ = {0, No};
                left(was.first, was.second);
            }
            // Read-only fields are entered but never become active_, so they never get a left();
            // entered() passes them on.
            if (!isReadOnly(f)) active_ = here;
            entered(line, f);
        } else if (active_ == here) {
            active_ = {0, No};
            left(line, f);
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double-click on an account name opens the budget popup for that side's code and
        // consumes the click.
        if (f == LKamoku || f == RKamoku) {
            const TDenpyou3& l = lines_[size_t(line - 1)];
            budgetFor(f == LKamoku ? l.LCode : l.RCode);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void DenpyoGrid::entered(int line, Field f)
{
    current_ = line;
    QLineEdit* e = edit(line, f);
    // No keeps the focus; any other read-only field passes it on.
    if (isReadOnly(f) && f != No) {
        focusField(line, passOn(f));
        return;
    }
    // The code held on entry is kept in enterText_. amountRules compares it with lastChosen_ to
    // decide whether to set the default tax class.
    if (isCode(f)) enterText_ = e->text();
    if (isAmount(f)) {
        showing_ = true;
        // While the amount is being edited, the field shows the record's plain figure in place of
        // the formatted one.
        e->setText(f == LAmt ? lines_[size_t(line - 1)].Lkingaku : lines_[size_t(line - 1)].Rkingaku);
        showing_ = false;
    }
}

bool DenpyoGrid::taxClassTaken(int line, Field f)
{
    const QString typed = text(line, f);
    // An unlisted class is reported and the focus goes back to the field; false tells callers to
    // stay there.
    if (taxClassListed(st_, typed)) return true;
    ui::Prompt::show(kMsgNoTaxClass.arg(typed), this);
    backToScreen();
    focusField(line, f);
    return false;
}

void DenpyoGrid::left(int line, Field f)
{
    // Nothing runs for read-only fields or when the whole grid is read-only.
    if (isReadOnly(f) || readOnly_) return;
    TDenpyou3& l = lines_[size_t(line - 1)];
    if (f == LCode) {
        // An erased account takes its whole side with it, and the totals change because its amount
        // went too.
        if (l.LCode.isEmpty()) {
            l.LHCode.clear(); l.LHkamoku.clear(); l.Lkingaku.clear(); l.LflgS.clear(); l.Lkamoku.clear();
            show(line);
            emit totalsChanged();
        }
        // Learning uses the shared CurLcode (and CurRcode for credit), and only when the code has
        // five characters.
        if (st_.CurLcode.size() == 5) learnDebit(www_, st_.CurLcode);
    } else if (f == RCode) {
        if (l.RCode.isEmpty()) {
            l.RHCode.clear(); l.RHkamoku.clear(); l.Rkingaku.clear(); l.RflgS.clear(); l.Rkamoku.clear();
            show(line);
            emit totalsChanged();
        }
        if (st_.CurLcode.size() == 5 && st_.CurRcode.size() == 5) learnCredit(www_, st_.CurLcode, st_.CurRcode);
    } else if (isAmount(f)) {
        show(line);
        // On a voucher whose department is 0, a credit amount that differs from the debit only
        // gets a warning; the value stays.
        if (f == RAmt && voucher_.DenpyoBumonNo == 0 && l.Rkingaku != l.Lkingaku)
            ui::Prompt::show(kMsgAnbunCompound, this);
    }
}

bool DenpyoGrid::key(int line, Field f, QKeyEvent* e)
{
    const int k = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int prev = line - 1, next = line + 1;
    // Enter is always consumed, but it acts only when the grid can be edited.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (!readOnly_) enter(line, f);
        return true;
    }
    if (!readOnly_ && f == LCode && line >= 2 && e->text() == QStringLiteral("*")) {
        copyAbove(line);
        return true;
    }
    // A decimal point is swallowed in amounts, which stay whole numbers.
    if (isAmount(f) && e->text() == QStringLiteral(".")) return true;
    // "/" adds three zeros (12 becomes 12000). store is called because setText does not emit
    // textEdited.
    if (!readOnly_ && isAmount(f) && e->text() == QStringLiteral("/")) {
        QLineEdit* ed = edit(line, f);
        ed->setText(ed->text() + QStringLiteral("000"));
        store(line, f);
        emit edited();
        return true;
    }
    // A tax class the list does not have is not left behind by a move either.
    const bool moves = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right ||
                       k == Qt::Key_Tab || k == Qt::Key_Backtab;
    if (!readOnly_ && (f == LTax || f == RTax) && moves && !taxClassTaken(line, f)) return true;
    // d says whether the field under this one on the same line (sub-account under a code, tax
    // class under an amount) holds something; Down goes there only then.
    const bool d = !text(line, f == LCode ? LHCode : f == RCode ? RHCode : f == LAmt ? LTax : RTax).isEmpty();
    switch (k) {
    case Qt::Key_Up:
        switch (f) {
        case LCode:
            if (line == 1) emit leftAtTop();
            else move(prev, LCode);
            return true;
        case LHCode: move(line, LCode); return true;
        case LTax: move(line, LAmt); return true;
        case RHCode: move(line, RCode); return true;
        case RTax: move(line, RAmt); return true;
        case T2: case Kisai: move(line, T1); return true;
        case LAmt: case RCode: case RAmt: case T1: case Dept:
            if (line > 1) move(prev, f);
            return true;
        default: return false;
        }
    case Qt::Key_Down:
        switch (f) {
        case LCode: d ? move(line, LHCode) : move(next, LCode); return true;
        case LHCode: move(next, LCode); return true;
        case LAmt: d ? move(line, LTax) : move(next, LAmt); return true;
        case LTax: move(next, LAmt); return true;
        case RCode: d ? move(line, RHCode) : move(next, RCode); return true;
        case RHCode: move(next, RCode); return true;
        case RAmt: d ? move(line, RTax) : move(next, RAmt); return true;
        case RTax: move(next, RAmt); return true;
        case T1: move(line, T2); return true;
        case T2: case Kisai: move(next, T1); return true;
        case Dept: move(next, Dept); return true;
        default: return false;
        }
    case Qt::Key_Left:
        // Ctrl with an arrow in these fields returns false, so the QLineEdit moves its own text
        // cursor.
        if (ctrl && (f == T1 || f == T2 || f == Kisai || f == Dept)) return false;
        switch (f) {
        case LHCode: move(line, LCode); return true;
        case LAmt: move(line, LCode); return true;
        case LTax: move(line, LAmt); return true;
        case RCode: move(line, LAmt); return true;
        case RHCode: move(line, RCode); return true;
        case RAmt: move(line, RCode); return true;
        case RTax: move(line, RAmt); return true;
        case T1: case T2: case Kisai: move(line, RAmt); return true;
        case Dept: move(line, T1); return true;
        default: return false;
        }
    case Qt::Key_Right:
        if (ctrl && (f == T1 || f == T2 || f == Kisai)) return false;
        switch (f) {
        case LCode: case LHCode: move(line, LAmt); return true;
        case LAmt: case LTax: move(line, RCode); return true;
        case RCode: case RHCode: move(line, RAmt); return true;
        case RAmt: case RTax: move(line, T1); return true;
        case T1: case T2: case Kisai:
            // Without one series the department field is hidden, so Right stays put.
            if (oneSeries_) move(line, Dept);
            return true;
        default: return false;
        }
    default:
        return false;
    }
}

void DenpyoGrid::enter(int line, Field f)
{
    switch (f) {
    case LCode: chooseAccount(line, true); break;
    case RCode: chooseAccount(line, false); break;
    case LHCode: chooseSubAccount(line, true); break;
    case RHCode: chooseSubAccount(line, false); break;
    case LAmt: amountRules(line, true); break;
    case RAmt: amountRules(line, false); break;
    case LTax:
        // An unlisted class keeps the focus; a listed one refreshes the captions and moves on.
        if (!taxClassTaken(line, LTax)) break;
        captions(line);
        move(line, RCode);
        break;
    case RTax:
        if (!taxClassTaken(line, RTax)) break;
        captions(line);
        move(line, T1);
        break;
    case T1: descriptionRules(line); break;
    case T2: case Kisai: {
        TDenpyou3& l = lines_[size_t(line - 1)];
        // T2 is cut to 40 bytes before it is stored. Enter in Kisai saves T2 the same way.
        l.tekiyou2 = text::LeftBytes(text(line, T2), 40);
        setText(line, T2, l.tekiyou2);
        if (oneSeries_) move(line, Dept);
        else move(line + 1, LCode);
        break;
    }
    case Dept: departmentRules(line); break;
    default: break;
    }
}

void DenpyoGrid::chooseAccount(int line, bool debit)
{
    const Field codeF = debit ? LCode : RCode;
    QString code = text(line, codeF);
    // A code shorter than KamokuCodeLen counts as incomplete and opens a picker. A blank code gets
    // the learning list when that list has entries; otherwise the chart picker opens near what was
    // typed.
    if (code.size() < st_.KamokuCodeLen) {
        bool viaList = false;
        if (code.isEmpty()) {
            // The credit list depends on the debit code last chosen.
            const bool any = debit ? !debitList(www_).empty() : !creditList(www_, st_.CurLcode).empty();
            if (any) {
                viaList = true;
                if (debit) {
                    st_.CurLcode.clear();
                    TWKTBL0 list(www_, aaa_, st_, this);
                    list.exec();
        backToScreen();
                    code = st_.CurLcode;
                } else {
                    st_.CurRcode.clear();
                    TWKTBL1 list(www_, aaa_, st_, this);
                    list.exec();
        backToScreen();
                    code = st_.CurRcode;
                }
            }
        }
        if (!viaList) {
            masters::Tkamoku_SEL picker(aaa_, this);
            picker.Button1Click();
            if (code.isEmpty()) picker.Table1.first();
            else picker.Table1.findNearest({code});
            picker.exec();
        backToScreen();
            // A cancelled picker gives an empty code, which then counts as not found.
            code = picker.accepted() ? picker.Table1.value(QStringLiteral("code")).toString() : QString();
        }
    }
    (debit ? st_.CurLcode : st_.CurRcode) = code;

    QString name, defaultTax;
    bool found = false;
    bool subAccounts = false;
    if (!code.isEmpty()) {
        // The code must be in the work copy of the chart and be postable. Otherwise it is cleared
        // and the focus goes back to the code field.
        if (const std::optional<chart::ChartRow> r = chart::ChartReader::workCopy(www_).account(code)) {
            const bool postable = isPostableAccount(*r);
            defaultTax = defaultTaxClass(*r);
            if (postable) {
                found = true;
                name = text::TrimSpaces(r->name);
                subAccounts = r->flgD == 1;
            }
        }
    }
    if (!found) code.clear();
    TDenpyou3& l = lines_[size_t(line - 1)];
    if (debit) {
        // LflgF holds the account's default tax class, which amountRules applies later.
        l.LCode = code; l.Lkamoku = name; l.LflgF = found ? defaultTax : QString();
        l.LflgD = subAccounts ? 1 : 0;
        // A found account without sub-accounts (flgD not 1) drops the line's sub-account.
        if (found && !subAccounts) { l.LHCode.clear(); l.LHkamoku.clear(); }
    } else {
        l.RCode = code; l.Rkamoku = name; l.RflgF = found ? defaultTax : QString();
        l.RflgD = subAccounts ? 1 : 0;
        if (found && !subAccounts) { l.RHCode.clear(); l.RHkamoku.clear(); }
    }
    // Under one series a line takes the voucher's department with its first account, debit or
    // credit, when it has none of its own yet.
    if (found && oneSeries_) {
        if (l.flgT.isEmpty()) l.flgT = st_.CurBumonCode;
        const int dept = l.flgT.toInt();
        // The department name is filled only when lineDeptAllowed accepts the code. Department 0
        // takes kAutoApportionName.
        if (lineDeptAllowed(dept)) {
            l.Bumonmei = dept == 0 ? kAutoApportionName
                                   : text::TrimSpaces(core::DepartmentReader(aaa_).departmentName(dept));
        }
    }
    show(line);
    // lastChosen_ is compared with enterText_ in amountRules.
    lastChosen_ = code;
    // A new debit clears the shared credit code, so the credit side starts without one.
    if (debit) st_.CurRcode.clear();
    if (!found) {
        focusField(line, codeF);
        return;
    }
    if (budget_) budgetFor(code);
    // The focus goes to the sub-account when the account has sub-accounts, and to the amount
    // otherwise.
    focusField(line, subAccounts ? (debit ? LHCode : RHCode) : (debit ? LAmt : RAmt));
}

void DenpyoGrid::chooseSubAccount(int line, bool debit)
{
    const Field f = debit ? LHCode : RHCode;
    TDenpyou3& l = lines_[size_t(line - 1)];
    // The sub-account belongs to the account of its own line and side, whatever account was
    // chosen last elsewhere (a stored line is edited without its account being chosen again).
    const QString account = debit ? l.LCode : l.RCode;
    QString code = text(line, f);
    (debit ? st_.CurLHcode : st_.CurRHcode) = code;
    if (account.isEmpty()) {
        // No account on this side: there is nothing for a sub-account to belong to.
        (debit ? l.LHCode : l.RHCode).clear();
        (debit ? l.LHkamoku : l.RHkamoku).clear();
        (debit ? st_.CurLHcode : st_.CurRHcode).clear();
        show(line);
        focusField(line, debit ? LCode : RCode);
        return;
    }
    // Fewer than 3 characters opens the sub-account picker, limited to this line's account.
    if (code.size() < 3) {
        masters::Thojo_SEL picker(www_, this);
        picker.Table1.setRange({account}, {account});
        picker.Table1.first();
        picker.exec();
        backToScreen();
        code = picker.accepted() && !picker.Table1.isEmpty()
                   ? picker.Table1.value(QStringLiteral("hojo_CD")).toString() : QString();
    }
    // The name comes from hojokamoku in the work folder, matched on both the account and the
    // sub-account code.
    const auto rows = code.isEmpty() ? QList<QVariantList>{}
                                     : www_.rows(QStringLiteral("SELECT 補助科目名 FROM hojokamoku WHERE kamoku_CD = ? "
                                                                "AND hojo_CD = ?"), {account, code});
    // A code that is not under the account is refused here; the write would take it unnamed.
    if (rows.isEmpty()) code.clear();
    const QString name = rows.isEmpty() ? QString() : text::TrimSpaces(rows.front()[0].toString());
    (debit ? l.LHCode : l.RHCode) = code;
    (debit ? l.LHkamoku : l.RHkamoku) = name;
    (debit ? st_.CurLHcode : st_.CurRHcode) = code;
    show(line);
    // A refused code keeps the focus; a found one moves on to the amount.
    if (code.isEmpty()) focusField(line, f);
    else focusField(line, debit ? LAmt : RAmt);
}

void DenpyoGrid::amountRules(int line, bool debit)
{
    TDenpyou3& l = lines_[size_t(line - 1)];
    // The field's text is stored first, so the rules below see what is shown.
    store(line, debit ? LAmt : RAmt);
    // A blank credit amount on a line with a debit account takes the debit's amount: a debit of
    // 5000 fills the credit with 5000.
    if (!debit && !l.LCode.isEmpty() && l.Rkingaku.isEmpty()) {
        l.Rkingaku = l.Lkingaku;
        showing_ = true;
        setText(line, RAmt, l.Rkingaku);
        showing_ = false;
    }
    const QString& deflt = debit ? l.LflgF : l.RflgF;
    QString& tax = debit ? l.LflgS : l.RflgS;
    Field to;
    if (!deflt.isEmpty()) {
        // A blank tax class gets the default only when the account last chosen differs from the
        // code the field held on entry. Confirming an unchanged account leaves an erased class
        // blank.
        if (lastChosen_ != enterText_ && tax.isEmpty()) tax = deflt;
        to = debit ? LTax : RTax;
    } else {
        // Without a default class the tax class is cleared and the tax field is skipped: the debit
        // side goes to the credit code, the credit side to the description.
        tax.clear();
        to = debit ? RCode : T1;
    }
    captions(line);
    setText(line, debit ? LTax : RTax, tax);
    emit totalsChanged();
    focusField(line, to);
}

void DenpyoGrid::descriptionRules(int line)
{
    TDenpyou3& l = lines_[size_t(line - 1)];
    const QString typed = text(line, T1);
    // Typed text, or a line with no account, is taken as it is. A blank description on a line with
    // an account opens the dictionary, which leaves its choice in TekiyouChoice.
    if (!typed.isEmpty() || (l.LCode.isEmpty() && l.RCode.isEmpty())) {
        st_.TekiyouChoice = typed;
    } else {
        st_.TekiyouChoice.clear();
        st_.CurLcode = l.LCode;
        st_.CurRcode = l.RCode;
        Ttekiyou dict(www_, hm_, st_, this);
        dict.exec();
        backToScreen();
    }
    // The description is cut to 40 bytes.
    l.tekiyou1 = text::LeftBytes(st_.TekiyouChoice, 40);
    setText(line, T1, l.tekiyou1);
    focusField(line, T2);
}

bool DenpyoGrid::lineDeptAllowed(int dept)
{
    // A line's department is checked, not made the screen's: whatever the check makes current
    // goes back, so that the next voucher still opens on the screen's own department.
    const core::SharedState before = st_;
    // Department 0 is checked with inputOnly false; any other code with true.
    const bool allowed = deptCheck_(dept, dept != 0);
    st_ = before;
    return allowed;
}

void DenpyoGrid::departmentRules(int line)
{
    TDenpyou3& l = lines_[size_t(line - 1)];
    QString code = text(line, Dept);
    // A blank department opens the picker; cancelling it keeps the focus on the field.
    if (code.isEmpty()) {
        masters::TBumon_SEL picker(aaa_, this);
        picker.exec();
        backToScreen();
        code = picker.accepted() ? picker.Table1.value(QStringLiteral("code")).toString() : QString();
        if (code.isEmpty()) {
            focusField(line, Dept);
            return;
        }
    }
    const std::optional<core::Department> department = core::DepartmentReader(aaa_).department(code.toInt());
    auto refuse = [&] {
        l.flgT.clear();
        l.Bumonmei.clear();
        show(line);
        focusField(line, Dept);
    };
    // An unknown department gets a message, while one the check refuses gets none from here.
    // Either way the line loses its department and name.
    if (!department) {
        ui::Prompt::show(kMsgNoDept, this);
        refuse();
        return;
    }
    const int dept = code.toInt();
    if (!lineDeptAllowed(dept)) {
        refuse();
        return;
    }
    l.flgT = QString::number(dept);
    l.Bumonmei = dept == 0 ? kAutoApportionName : text::TrimSpaces(department->name);
    show(line);
    // An accepted department sends the focus to the next line's debit code.
    focusField(line + 1, LCode);
}

void DenpyoGrid::copyAbove(int line)
{
    const TDenpyou3& a = lines_[size_t(line - 2)];
    TDenpyou3& l = lines_[size_t(line - 1)];
    // The line takes everything from the line above except its voucher number, sub-number, date
    // and the flgX, Skisai, flgY and flgZ values, which it keeps.
    const TDenpyou3 keep = l;
    l = a;
    l.SNo = keep.SNo;
    l.SuB_No = keep.SuB_No;
    l.hizuke = keep.hizuke;
    l.flgX = keep.flgX;
    l.Skisai = keep.Skisai;
    l.flgY = keep.flgY;
    l.flgZ = keep.flgZ;
    captions(line);
    show(line);
    emit totalsChanged();
    emit edited();
    focusField(line, T1);
}

void DenpyoGrid::budgetFor(const QString& code)
{
    if (code.isEmpty()) return;
    TInput_Work3 popup(this, &aaa_);
    // The popup gets the voucher's department and the account code.
    popup.BumonNo = voucher_.DenpyoBumonNo;
    popup.keyCode = code;
    popup.exec();
        backToScreen();
}

void DenpyoGrid::insertLine()
{
    const int cur = current_;
    const TDenpyou3& last = lines_.back();
    // Inserting drops the last line, so it is refused when the cursor is on the last line or the
    // last line has either account.
    if (cur == maxGyou() || !last.LCode.isEmpty() || !last.RCode.isEmpty()) {
        ui::Prompt::show(kMsgNoMoreInsert, this);
        return;
    }
    lines_.pop_back();
    TDenpyou3 blank;
    blank.SNo = st_.DenpyoNo;
    lines_.insert(lines_.begin() + (cur - 1), blank);
    for (int k = 1; k <= maxGyou(); ++k) {
        lines_[size_t(k - 1)].SuB_No = k;
        show(k);
    }
    emit totalsChanged();
    emit edited();
    focusField(cur, LCode);
}

void DenpyoGrid::deleteLine()
{
    const int cur = current_;
    if (!ui::Prompt::yesNo(QStringLiteral("  枝番号") + QString::number(cur) + QStringLiteral("  を削除しても良いですか？"),
                           this, ui::Icon::Warning))
        return;
    // The line is removed and a blank is appended, so the count stays maxGyou. Every line is then
    // given st_.DenpyoNo and its new position.
    lines_.erase(lines_.begin() + (cur - 1));
    TDenpyou3 blank;
    lines_.push_back(blank);
    for (int k = 1; k <= maxGyou(); ++k) {
        lines_[size_t(k - 1)].SNo = st_.DenpyoNo;
        lines_[size_t(k - 1)].SuB_No = k;
        show(k);
    }
    emit totalsChanged();
    emit edited();
    focusField(cur, LCode);
}

void DenpyoGrid::chooseRecordingException()
{
    const int line = current_;
    Tsyohizeiset dlg(this, &aaa_);
    dlg.exec();
        backToScreen();
    TDenpyou3& l = lines_[size_t(line - 1)];
    // The dialog's gFlgX becomes the current line's exception code, and its name is looked up
    // again.
    l.flgX = dlg.gFlgX;
    l.Skisai = recordingExceptionName(aaa_, l.flgX);
    show(line);
    emit edited();
}

}  // namespace pel::journal
