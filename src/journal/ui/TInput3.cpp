#include "journal/ui/TInput3.h"
#include "core/startup/Today.h"

#include "controls/DocumentOpener.h"
#include "controls/FocusNav.h"
#include "controls/TypedWork.h"
#include "core/deptsel/BumonChk.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/dm/ScreenCaption.h"
#include "core/dm/SharedState.h"
#include "core/settings/Regist.h"
#include "core/startup/DataLock.h"
#include "core/startup/InstallSettings.h"
#include "journal/VoucherWrite.h"
#include "journal/ui/CheckTab.h"
#include "journal/ui/DenpyoGrid.h"
#include "journal/ui/LineListTab.h"
#include "journal/ui/SearchTab.h"
#include "journal/ui/TShiwakeMem3.h"
#include "platform/db/Database.h"
#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Tell.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pel::journal {

namespace {

const QString kNew = QStringLiteral("新規(F5)");
const QString kCopy = QStringLiteral("複写");
const QString kWrite = QStringLiteral("書込（F7)");
const QString kTanpyo = QStringLiteral("単票印刷");
const QString kDelete = QStringLiteral("伝票削除");
const QString kInsert = QStringLiteral("行挿入");
const QString kRemove = QStringLiteral("行削除");
const QString kRevert = QStringLiteral("編集前に戻す");
const QString kKisai = QStringLiteral("消費税記載特例");
const QString kAux = QStringLiteral("補助作業");
const QString kPrint = QStringLiteral("伝票印刷");
const QString kDiary = QStringLiteral("日記帳印刷");
const QString kChosho = QStringLiteral("調　書");

QString amountText(const db::Currency& c)
{
    return text::Format(QStringLiteral("%17.0n"), {c.toDouble()});
}

}  // namespace

QStringList TInput3::legendLines(int syohizeiMode)
{
    if (syohizeiMode == 0)
        return {QStringLiteral("【消費税区分】"), QStringLiteral("空白　消費税対象外の科目"), QStringLiteral("　０　　非課税科目"),
                QStringLiteral("　１　　課税科目"), QStringLiteral("　２　　課税個別対応科目"),
                QStringLiteral("　３　　使途特定の特定収入"), QStringLiteral("　４　　使途不特定の特定収入"),
                QStringLiteral("  ５　　その他特定"), QStringLiteral("  ６　　その他２"), QString(),
                QStringLiteral("　１１　課税科目8%"), QStringLiteral("　１２　課税個別対応科目8%"),
                QStringLiteral("　１３　使途特定の特定収入8%"), QString(), QStringLiteral("　２１　(80%)課税科目"),
                QStringLiteral("　２２　(80%)課税個別対応科目"), QStringLiteral("　３１　(80%)課税科目8%"),
                QStringLiteral("　３２　(80%)課税個別対応科目8%"), QString(), QStringLiteral("　４１　(50%)課税科目"),
                QStringLiteral("　４２　(50%)課税個別対応科目"), QStringLiteral("　５１　(50%)課税科目8%"),
                QStringLiteral("　５２　(50%)課税個別対応科目8%"), QString(), QStringLiteral("注意"),
                QStringLiteral("　３，４，１３は"), QStringLiteral("  課税仕入に係る特定収入"),
                QStringLiteral("　課税仕入に係らないものは空白")};
    if (syohizeiMode == 1)
        return {QStringLiteral("【消費税区分】"), QStringLiteral("空白　消費税対象外の科目"), QStringLiteral("　０　　非課税科目"),
                QStringLiteral("　1　　みなし仕入率90％(8%)"), QStringLiteral("　2　　みなし仕入率80％(8%)"),
                QStringLiteral("　3　　みなし仕入率70％(8%)"), QStringLiteral("　4　　みなし仕入率60％(8%)"),
                QStringLiteral("　5　　みなし仕入率50％(8%)"), QStringLiteral("　6　　みなし仕入率40％(8%)"),
                QStringLiteral("　7　　みなし仕入率90％(10%)"), QStringLiteral("　8　　みなし仕入率80％(10%)"),
                QStringLiteral("　9　　みなし仕入率70％(10%)"), QStringLiteral("　10　　みなし仕入率60％(10%)"),
                QStringLiteral("　11　　みなし仕入率50％(10%)"), QStringLiteral("　12　　みなし仕入率40％(10%)")};
    return {};
}

TInput3::TInput3(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& state, QWidget* parent)
    : QDialog(parent), aaa_(aaa), www_(www), hm_(hm), st_(state)
{
    setWindowTitle(QStringLiteral("伝票入力"));
    setObjectName(QStringLiteral("Input3"));
    setWindowState(Qt::WindowMaximized);
    deptCheck_ = [this](int code, bool inputOnly) { return core::selectBumon(aaa_, st_, code, inputOnly, 0, this); };
    // Typed work: the number and mode, the date, the two marks and every line as shown against
    // the voucher as loaded. いいえ shows the voucher as loaded again (a change of tab leaves it
    // in place for the clerk's return).
    typed_.shows = [this] { return typedNow(); };
    typed_.write = [this] { return writeVoucher(); };
    typed_.discard = [this] { load(); };

    auto* outer = new QVBoxLayout(this);
    auto addButton = [this](QLayout* to, const QString& caption, const QString& hint, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(hint);
        // Reached by Tab and pressed by Enter or Space; a click leaves the cursor where it was.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        to->addWidget(b);
        buttons_.push_back(b);
        return b;
    };

    // The bar above the tabs.
    auto* bar = new QHBoxLayout;
    entryBar_ = new QWidget(this);
    auto* eb = new QHBoxLayout(entryBar_);
    eb->setContentsMargins(0, 0, 0, 0);
    mode_ = new QLabel(entryBar_);
    mode_->setAutoFillBackground(true);
    eb->addWidget(mode_);
    const QStringList nav = {QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
    for (int i = 0; i < 4; ++i) addButton(eb, nav[i], QString(), [this, i] { navigate(i); });
    addButton(eb, kAux, QStringLiteral("伝票番号のﾘﾅﾝﾊﾞﾘﾝｸﾞなど"), [this] { subScreen(kAux); });
    template_ = addButton(eb, QStringLiteral("雛型読出"), QString(), [this] { templateClick(); });
    addButton(eb, kPrint, QStringLiteral("仕訳伝票を印刷します。"), [this] { subScreen(kPrint); });
    addButton(eb, kDiary, QStringLiteral("仕訳日記帳を印刷します。"), [this] { subScreen(kDiary); });
    addButton(eb, kChosho, QStringLiteral("伝票番号のﾘﾅﾝﾊﾞﾘﾝｸﾞなど"), [this] { subScreen(kChosho); });
    for (const auto& [caption, doc] : {std::pair{QStringLiteral("仕訳例"), QStringLiteral("shiwake_rei.pdf")},
                                       std::pair{QStringLiteral("仕訳入力"), QStringLiteral("shiwake_input.pdf")},
                                       std::pair{QStringLiteral("ひな型"), QStringLiteral("shiwake_mem.pdf")}}) {
        auto* help = new QPushButton(caption, entryBar_);
        help->setFlat(true);
        help->setFocusPolicy(Qt::TabFocus);
        const QString d = doc;
        connect(help, &QPushButton::clicked, this, [this, d] { openHelp(d); });
        eb->addWidget(help);
        buttons_.push_back(help);
    }
    bar->addWidget(entryBar_);
    // On the search tab the bar explains what the tab's totals and editing can do.
    searchNotes_ = new QWidget(this);
    auto* sn = new QHBoxLayout(searchNotes_);
    sn->setContentsMargins(0, 0, 0, 0);
    for (const QString& note : {QStringLiteral("複合仕訳がある場合は、検索条件により\n借方合計＝貸方合計にならない場合もあります。"),
                                QStringLiteral("単一仕訳は、この画面でも編集できます。\n複合仕訳（青色）の場合は、ダブルクリックして\n"
                                               "「仕訳入力」画面で編集してください。")})
        sn->addWidget(new QLabel(note, searchNotes_));
    searchNotes_->hide();
    bar->addWidget(searchNotes_);
    bar->addStretch();
    addButton(bar, QStringLiteral("閉じる"), QString(), [this] { close(); });
    outer->addLayout(bar);

    tabs_ = new QTabWidget(this);
    // The tab bar is in the Tab order (Left and Right change the tab); a click keeps the cursor.
    tabs_->setFocusPolicy(Qt::TabFocus);
    auto* entry = new QWidget(tabs_);
    auto* el = new QVBoxLayout(entry);

    // Header.
    auto* h1 = new QHBoxLayout;
    h1->addWidget(new QLabel(QStringLiteral("伝票番号"), entry));
    number_ = new QLineEdit(entry);
    number_->setReadOnly(true);
    number_->setFocusPolicy(Qt::NoFocus);
    number_->setFixedWidth(80);
    h1->addWidget(number_);
    h1->addWidget(new QLabel(QStringLiteral("／"), entry));
    count_ = new QLineEdit(entry);
    count_->setReadOnly(true);
    count_->setFocusPolicy(Qt::NoFocus);
    count_->setFixedWidth(60);
    h1->addWidget(count_);
    dept_ = new QComboBox(entry);
    dept_->setMaxVisibleItems(25);
    dept_->setFocusPolicy(Qt::NoFocus);
    connect(dept_, &QComboBox::activated, this, [this] {
        if (!leaveTyped()) {
            selectDept(voucherDept());
            return;
        }
        deptChanged();
    });
    h1->addWidget(dept_);
    addButton(h1, kNew, QStringLiteral("新規登録のモードになります。"), [this] { newVoucher(); });
    addButton(h1, kCopy, QStringLiteral("部門間の伝票移動をします。"), [this] { copyVoucher(); });
    addButton(h1, kWrite, QStringLiteral("画面のデータを書き込みます。"), [this] { writeVoucher(); });
    addButton(h1, kTanpyo, QStringLiteral("表示されている伝票を印刷します。"), [this] { subScreen(kTanpyo); });
    addButton(h1, kDelete, QString(), [this] { deleteVoucher(); });
    h1->addWidget(new QLabel(QStringLiteral("伝票番号検索"), entry));
    search_ = new QLineEdit(entry);
    search_->setFixedWidth(80);
    search_->installEventFilter(this);
    controls::selectOnEntry(search_);
    h1->addWidget(search_);
    h1->addStretch();
    el->addLayout(h1);

    auto* h2 = new QHBoxLayout;
    auto dateField = [&](int digits, const QString& unit) {
        auto* f = new QLineEdit(entry);
        f->setMaxLength(digits);
        f->setFixedWidth(digits * 14 + 10);
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f));
        f->installEventFilter(this);
        controls::selectOnEntry(f);
        h2->addWidget(f);
        h2->addWidget(new QLabel(unit, entry));
        return f;
    };
    year_ = dateField(4, QStringLiteral("年"));
    month_ = dateField(2, QStringLiteral("月"));
    day_ = dateField(2, QStringLiteral("日"));
    seiri_ = new QCheckBox(QStringLiteral("整理伝票"), entry);
    mikessai_ = new QCheckBox(QStringLiteral("未決済伝票"), entry);
    budget_ = new QCheckBox(QStringLiteral("予算表示"), entry);
    small_ = new QCheckBox(QStringLiteral("小さい文字"), entry);
    for (QCheckBox* c : {seiri_, mikessai_, budget_, small_}) {
        // Reached by Tab and ticked by Space (a year-end adjusting voucher needs 整理伝票); a
        // click leaves the cursor in the voucher.
        c->setFocusPolicy(Qt::TabFocus);
        h2->addWidget(c);
    }
    written_ = new QLabel(QStringLiteral("書込完了"), entry);
    written_->hide();
    h2->addWidget(written_);
    addButton(h2, kInsert, QString(), [this] { grid_->insertLine(); });
    addButton(h2, kRemove, QString(), [this] { grid_->deleteLine(); });
    addButton(h2, kRevert, QString(), [this] { revert(); });
    addButton(h2, kKisai, QString(), [this] { grid_->chooseRecordingException(); });
    h2->addStretch();
    el->addLayout(h2);

    auto* body = new QHBoxLayout;
    grid_ = new DenpyoGrid(aaa_, www_, hm_, st_, voucher_, entry);
    grid_->setDeptCheck([this](int code, bool inputOnly) { return deptCheck_(code, inputOnly); });
    if (QScreen* s = QGuiApplication::primaryScreen())
        grid_->setMinimumHeight(std::max(1, DenpyoGrid::visibleRows(s->size().height())) * 57);
    body->addWidget(grid_, 1);
    legend_ = new QLabel(entry);
    legend_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    body->addWidget(legend_);
    el->addLayout(body, 1);

    auto* totals = new QHBoxLayout;
    auto totalField = [&](const QString& caption) {
        totals->addWidget(new QLabel(caption, entry));
        auto* l = new QLabel(entry);
        l->setMinimumWidth(140);
        l->setAlignment(Qt::AlignRight);
        totals->addWidget(l);
        return l;
    };
    debitTotal_ = totalField(QStringLiteral("借方合計"));
    creditTotal_ = totalField(QStringLiteral("貸方合計"));
    difference_ = totalField(QStringLiteral("差額"));
    totals->addStretch();
    el->addLayout(totals);

    tabs_->addTab(entry, QStringLiteral("仕訳入力"));
    lineHost_ = lineTabsHost();
    tabs_->addTab(listTab_ = new LineListTab(aaa_, hm_, st_, lineHost_, tabs_), QStringLiteral("仕訳一覧表"));
    tabs_->addTab(searchTab_ = new SearchTab(aaa_, www_, hm_, st_, lineHost_, tabs_), QStringLiteral("仕訳検索"));
    tabs_->addTab(checkTab_ = new CheckTab(aaa_, www_, hm_, st_, lineHost_, tabs_), QStringLiteral("仕訳点検"));
    outer->addWidget(tabs_, 1);

    connect(grid_, &DenpyoGrid::totalsChanged, this, [this] { showTotals(); });
    connect(grid_, &DenpyoGrid::leftAtTop, this, [this] { controls::enterField(day_); });
    connect(budget_, &QCheckBox::toggled, grid_, &DenpyoGrid::setBudgetPopup);
    connect(small_, &QCheckBox::toggled, grid_, &DenpyoGrid::setSmallFont);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(i); });

    // Handled by the screen before any control sees them, on every tab.
    auto shortcut = [this](QKeySequence k, auto slot) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_F5), [this] {
        if (st_.LockFlg != 1) newVoucher();
    });
    shortcut(QKeySequence(Qt::Key_F7), [this] {
        if (st_.LockFlg != 1) writeVoucher();
        else if (lockedSince_) ui::Prompt::show(lockedSinceText_, this);
    });
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { pageUp(); });
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { pageDown(); });
}

TInput3::~TInput3() = default;

void TInput3::setDeptCheck(DeptCheck check)
{
    deptCheck_ = std::move(check);
}

QPushButton* TInput3::button(const QString& caption) const
{
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

// ---- preparation, activation, closing ---------------------------------------------------------

void TInput3::prepare()
{
    const QStringList legend = legendLines(st_.SyohizeiMode);
    legend_->setText(legend.join(QLatin1Char('\n')));
    legend_->setVisible(!legend.isEmpty());
    tabs_->setCurrentIndex(0);

    budget_->setChecked(core::readRegist(hm_, kRegInput3).choice(1) == 1);
    grid_->setOneSeries(st_.HeadPM1 == 0);
    // A view-only login writes no program settings: the print screens read a missing row as empty.
    if (!hm_.isReadOnly() && !core::readRegist(hm_, kRegDenpyoPrint).exists)
        hm_.exec(QStringLiteral("INSERT INTO Regist (ID) VALUES (?)"), {kRegDenpyoPrint});

    // The voucher department: the current one; a voucher number of department 0's block opens
    // department 0; without any current department, department 1.
    voucher_.DenpyoBumonNo = st_.CurBumonCode.isEmpty() ? 1 : st_.CurBumonNo;
    voucher_.DenpyoBumonCode = QString::number(voucher_.DenpyoBumonNo);
    voucher_.DenpyoBumonMei = st_.CurBumonMei;
    if (st_.DenpyoFlg == 0) {
        if (auto d = departmentOfNumber(st_.OpenDenpyoNo.toInt())) {
            voucher_.DenpyoBumonNo = *d;
            voucher_.DenpyoBumonCode = QString::number(*d);
            voucher_.DenpyoBumonMei = kAutoApportionName;
        }
    }
    if (st_.DenpyoFlg == 1 && refreshChartCopy) refreshChartCopy();

    dept_->clear();
    for (const core::Department& d : core::DepartmentReader(aaa_).all()) {
        const int code = d.code;
        const QString name = code == 0 ? QStringLiteral(" 0 自動按分")
                                       : text::Format(QStringLiteral("%2d "), {code}) + text::TrimSpaces(d.name);
        dept_->addItem(name, code);
    }
    dept_->setVisible(st_.HeadPM1 == 1);
    selectDept(voucherDept());

    if (!prepared_) {
        prepared_ = true;
        try {
            aaa_.rows(QStringLiteral("SELECT SNo FROM denpyou1 LIMIT 1"));
        } catch (const std::exception&) {
            ui::Prompt::show(kMsgProblem, this);
            QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
            return;
        }
    }
    if (st_.DenpyoFlg == 1) dateHeld_ = false;

    if (st_.DenpyoFlg == 0) {
        setVoucherDept(voucherDept());
        reopenList();
        const auto it = std::find(list_.begin(), list_.end(), st_.OpenDenpyoNo.toInt());
        if (it == list_.end()) {
            st_.DenpyoFlg = 1;  // a number that is not in the list opens a new voucher
        } else {
            pos_ = int(it - list_.begin());
        }
        load();
    } else {
        deptChanged();
    }
    controls::enterField(day_);
}

void TInput3::activate()
{
    setWindowTitle(core::screenCaption(QStringLiteral("振替仕訳入力"), st_.DataPathName));
    const bool locked = st_.LockFlg == 1;
    for (const QString& c : {kNew, kCopy, kWrite, kDelete, kInsert, kRemove, kRevert})
        if (QPushButton* b = button(c)) b->setEnabled(!locked && !(tooMany_ && (c == kWrite || c == kInsert || c == kRemove)));
}

void TInput3::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The preparation waits for the first showing: the opener hands its hooks (the refresh of
    // the work chart among them) to the constructed screen, and a new voucher needs the work
    // chart of its department before the first code is typed.
    if (!shown_) {
        shown_ = true;
        prepare();
    }
    activate();
}

void TInput3::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) activate();
}

void TInput3::saveOptions()
{
    const int p1 = budget_->isChecked() ? 1 : 0;
    core::writeRegist(hm_, kRegInput3, {{1, p1}});
}

void TInput3::done(int r)
{
    // Closing (閉じる, Escape, the window's close) asks before typed lines that were not written
    // are dropped: はい writes them (a refusal keeps the screen open on them), いいえ drops them,
    // キャンセル stays. A view-only login keeps no options.
    if (shown_ && !leaveTyped()) return;
    try {
        if (!hm_.isReadOnly()) saveOptions();
    } catch (const std::exception&) {
        // The option is a convenience; closing goes on.
    }
    QDialog::done(r);
}

// ---- the voucher list and loading -------------------------------------------------------------

void TInput3::reopenList()
{
    list_ = voucherList(aaa_, voucherDept(), st_.HeadPM1);
    pos_ = list_.empty() ? -1 : int(list_.size()) - 1;
}

void TInput3::moveListTo(int sno)
{
    const auto it = std::find(list_.begin(), list_.end(), sno);
    pos_ = it != list_.end() ? int(it - list_.begin()) : (list_.empty() ? -1 : int(list_.size()) - 1);
}

void TInput3::showStored(int sno)
{
    reopenList();
    const auto it = std::lower_bound(list_.begin(), list_.end(), sno);
    if (!list_.empty()) pos_ = it != list_.end() ? int(it - list_.begin()) : int(list_.size()) - 1;
    st_.DenpyoFlg = list_.empty() ? 1 : 0;
    load();
}

void TInput3::setMode(bool isNew)
{
    st_.DenpyoFlg = isNew ? 1 : 0;
    QPalette pal = mode_->palette();
    pal.setColor(QPalette::Window, isNew ? Qt::yellow : Qt::red);
    mode_->setPalette(pal);
    mode_->setText(isNew ? QStringLiteral("新規登録モード") : QStringLiteral("訂正モード"));
    for (const QString& c : {kCopy, kRevert, kDelete, kNew}) button(c)->setVisible(!isNew);
    button(kTanpyo)->setEnabled(!isNew);
    template_->setText(isNew ? QStringLiteral("雛型読出") : QStringLiteral("雛型登録"));
    template_->setToolTip(isNew ? QStringLiteral("登録した振替仕訳の雛型を読み込みます。")
                                : QStringLiteral("画面の振替伝票を雛型として登録します。"));
}

void TInput3::load()
{
    tooMany_ = false;
    grid_->setReadOnlyGrid(false);
    if (st_.DenpyoFlg == 0 && !loadExisting()) st_.DenpyoFlg = 1;
    if (st_.DenpyoFlg == 1) loadNew();
    number_->setText(QString::number(st_.DenpyoNo));
    count_->setText(QString::number(list_.size()));
    activate();
    showTotals();
    typed_.loaded();
    if (tabs_->currentIndex() == 0) controls::enterField(day_);
}

TInput3::Typed TInput3::typedNow() const
{
    // The number and the mode too: a stored voucher copied (複写) is a new voucher to write. The
    // date of a new voucher is no work by itself (it is held for the next voucher and chooses the
    // day the line list shows; a voucher of a date alone has nothing to write); a stored voucher's is.
    const bool isNew = st_.DenpyoFlg == 1;
    Typed t{number_->text(), QString::number(st_.DenpyoFlg), isNew ? QString() : year_->text(),
            isNew ? QString() : month_->text(), isNew ? QString() : day_->text(),
            seiri_->isChecked() ? QStringLiteral("1") : QString(), mikessai_->isChecked() ? QStringLiteral("1") : QString()};
    // What a line stores; the names beside the codes follow them.
    for (const TDenpyou3& l : grid_->lines())
        t << QStringList{l.LCode, l.LHCode, l.Lkingaku, l.LflgS, l.RCode, l.RHCode, l.Rkingaku, l.RflgS,
                         l.tekiyou1, l.tekiyou2, l.flgT, l.Skisai}
                 .join(QLatin1Char('|'));
    return t;
}

bool TInput3::lockedAtOpen() const
{
    return st_.LockFlg == 1 && !lockedSince_;
}

bool TInput3::typedUnwritten()
{
    if (lockedAtOpen() || tooMany_) return false;
    return typed_.typed();
}

void TInput3::loadNew()
{
    setMode(true);
    reopenList();
    st_.DenpyoNo = NextDenpyoNo(aaa_, voucherDept(), st_.HeadPM1);
    if (!dateHeld_) {
        const QDate today = core::today();
        year_->setText(QString::number(today.year()));
        month_->setText(QString::number(today.month()));
        day_->setText(QString::number(today.day()));
        dateHeld_ = true;
    }
    voucher_.clearLines(st_.DenpyoNo, grid_->maxGyou());
    voucher_.asLoaded.clear();
    voucher_.deletionsAtLoad = 0;
    std::vector<TDenpyou3> lines(voucher_.DenpyoLines.begin() + 1,
                                 voucher_.DenpyoLines.begin() + 1 + grid_->maxGyou());
    grid_->setLines(std::move(lines));
    seiri_->setChecked(false);
    mikessai_->setChecked(false);
}

bool TInput3::loadExisting()
{
    if (pos_ < 0 || pos_ >= int(list_.size())) return false;
    const int sno = list_[size_t(pos_)];
    const std::optional<LoadedVoucher> loaded = loadVoucher(aaa_, www_, sno);
    if (!loaded) return false;
    st_.DenpyoNo = sno;
    setMode(false);
    const int maxGyou = grid_->maxGyou();
    voucher_.clearLines(sno, maxGyou);
    const int stored = int(loaded->lines.size());
    for (int k = 1; k <= maxGyou && k <= stored; ++k) voucher_.DenpyoLines[size_t(k)] = loaded->lines[size_t(k - 1)];
    voucher_.asLoaded = loaded->stored;
    voucher_.deletionsAtLoad = loaded->deletions;
    const bool seiri = loaded->seiri, mikessai = loaded->mikessai;
    seiri_->setChecked(seiri);
    mikessai_->setChecked(mikessai);
    const QDate d = voucher_.DenpyoLines[1].hizuke;
    if (d.isValid()) {
        year_->setText(QString::number(d.year()));
        month_->setText(QString::number(d.month()));
        day_->setText(QString::number(d.day()));
    }
    std::vector<TDenpyou3> lines(voucher_.DenpyoLines.begin() + 1, voucher_.DenpyoLines.begin() + 1 + maxGyou);
    grid_->setLines(std::move(lines));
    if (stored > maxGyou) {
        // Shown for reading; the write could not store it whole.
        tooMany_ = true;
        grid_->setReadOnlyGrid(true);
        ui::Prompt::show(kMsgTooManyLines, this);
    }
    return true;
}

void TInput3::showTotals()
{
    const VoucherTotals t = grid_->totals();
    if (t.outOfRange) {
        // No wrapped figure: the registration refuses the voucher with its message.
        for (QLabel* e : {debitTotal_, creditTotal_, difference_}) e->setText(QStringLiteral("********"));
        return;
    }
    debitTotal_->setText(amountText(t.debit));
    creditTotal_->setText(amountText(t.credit));
    difference_->setText(amountText(t.difference()));
}

// ---- departments --------------------------------------------------------------------------

void TInput3::selectDept(int code)
{
    const QSignalBlocker block(dept_);
    const int i = dept_->findData(code);
    if (i >= 0) dept_->setCurrentIndex(i);
}

void TInput3::setVoucherDept(int code)
{
    voucher_.DenpyoBumonNo = code;
    voucher_.DenpyoBumonCode = QString::number(code);
    voucher_.DenpyoBumonMei = code == 0 ? kAutoApportionName
                                        : text::TrimSpaces(core::DepartmentReader(aaa_).departmentName(code));
    st_.CurBumonNo = code;
    st_.CurBumonCode = voucher_.DenpyoBumonCode;
    st_.CurBumonMei = voucher_.DenpyoBumonMei;
    st_.InputBumon = code == 0 ? core::kInputBumonAuto : code;
}

void TInput3::deptChanged()
{
    const int code = dept_->currentIndex() >= 0 ? dept_->currentData().toInt() : voucherDept();
    if (core::DepartmentReader(aaa_).contains(code) && !deptCheck_(code, code != 0)) {
        selectDept(voucherDept());
        return;
    }
    setVoucherDept(code);
    if (st_.HeadPM1 == 1) {
        reopenList();
        if (refreshSubAccountCopy) refreshSubAccountCopy();
        load();
    } else if (st_.DenpyoFlg == 1) {
        load();
    }
}

// ---- commands ---------------------------------------------------------------------------------

void TInput3::newVoucher()
{
    if (!leaveTyped()) return;
    listTab_->closeList();
    st_.DenpyoFlg = 1;
    load();
}

bool TInput3::writeVoucher()
{
    if (st_.LockFlg == 1) return false;
    const QPointer<QWidget> was = QApplication::focusWidget();
    // Leaving the grid field ends its edit: its leave rules run before the lines are read.
    day_->setFocus();
    VoucherInput input;
    input.year = year_->text();
    input.month = month_->text();
    input.day = day_->text();
    input.seiri = seiri_->isChecked();
    input.mikessai = mikessai_->isChecked();
    input.grid = grid_->lines();
    const bool wasNew = st_.DenpyoFlg == 1;
    const int shownNo = st_.DenpyoNo;
    VoucherWriter writer(aaa_, st_, voucher_);
    const WriteResult r = writer.write(input);
    ui::tell(r.shown(), this);
    if (r.outcome == WriteOutcome::Conflict) {
        // Another clerk's work stands: the voucher as now stored (the message said the typed
        // change was not written), or the one that follows a deleted voucher.
        showStored(r.DenpyoNo);
        return false;
    }
    if (!r.written()) {
        // Refused or failed: the typed lines stay (as the check handed them back).
        grid_->setLines(input.grid);
        showTotals();
        cursorAfterRefusal(r.fault, was);
        noteLockedSince();
        return false;
    }
    if (wasNew && r.DenpyoNo > shownNo) ui::Prompt::show(kMsgStoredAs.arg(shownNo).arg(r.DenpyoNo), this);
    tellNextYear(VoucherWriter::voucherDate(input, nullptr));
    try {
        reopenList();
        moveListTo(r.DenpyoNo);
    } catch (const std::exception&) {
        ui::Prompt::show(kMsgWriteErrorD, this);
    }
    written_->show();
    dateHeld_ = true;
    load();
    return true;
}

void TInput3::noteLockedSince()
{
    if (lockedSince_) return;
    bool unreadable = false;
    if (st_.LockFlg != 1) {
        // Found here too when no menu took note of the lock the write met, and a lock row that
        // cannot be read (which no menu is told of) is told as such, not as another's lock.
        try {
            const core::LockState lock = core::readLock(aaa_);
            if (lock.locked) st_.LockFlg = 1;
            unreadable = lock.unreadable;
        } catch (const std::exception&) {
        }
    }
    if (st_.LockFlg != 1) return;
    lockedSince_ = true;
    lockUnreadableSince_ = unreadable;
    lockedSinceText_ = unreadable ? kMsgLockUnreadableSince : kMsgLockedSince;
    activate();
    ui::Prompt::show(lockedSinceText_, this);
}

void TInput3::tellNextYear(const QDate& date)
{
    if (const QString notice = nextYearNotice(st_.KisyuDate, date); !notice.isEmpty()) ui::Prompt::show(notice, this);
}

void TInput3::deleteVoucher()
{
    if (st_.LockFlg == 1 || st_.DenpyoFlg != 0) return;
    // Deleting cannot be undone: the question defaults to いいえ.
    if (!ui::Prompt::yesNo(kAskDelete, this, ui::Icon::Warning, ui::Answer::No)) return;
    VoucherWriter writer(aaa_, st_, voucher_);
    if (const ui::Outcome o = writer.remove(); !o) ui::tell(o.message, this);
    // Deleted: the voucher that followed; refused: the voucher as another clerk left it.
    showStored(st_.DenpyoNo);
}

void TInput3::copyVoucher()
{
    if (!ui::Prompt::yesNo(kMsgCopyVoucher, this, ui::Icon::Information)) return;
    reopenList();
    st_.DenpyoNo = NextDenpyoNo(aaa_, voucherDept(), st_.HeadPM1);
    number_->setText(QString::number(st_.DenpyoNo));
    std::vector<TDenpyou3> lines = grid_->lines();
    for (TDenpyou3& l : lines) l.SNo = st_.DenpyoNo;
    grid_->setLines(std::move(lines));
    setMode(true);
    button(kTanpyo)->setVisible(false);
    dateHeld_ = true;
    showTotals();
}

void TInput3::revert()
{
    st_.DenpyoFlg = 0;
    load();
}

void TInput3::navigate(int how)
{
    if (list_.empty() || !leaveTyped()) return;
    if (st_.DenpyoFlg == 1) {
        pos_ = int(list_.size()) - 1;
    } else {
        const int last = int(list_.size()) - 1;
        switch (how) {
        case 0: pos_ = 0; break;
        case 1: pos_ = std::max(0, pos_ - 1); break;
        case 2: pos_ = std::min(last, pos_ + 1); break;
        default: pos_ = last; break;
        }
    }
    st_.DenpyoFlg = 0;
    load();
}

void TInput3::pageUp()
{
    navigate(1);
}

void TInput3::pageDown()
{
    navigate(2);
}

void TInput3::searchEnter()
{
    const QString typed = search_->text().trimmed();
    if (typed.isEmpty() || !leaveTyped()) return;
    bool number = false;
    const int n = typed.toInt(&number);
    // Read again: another clerk may have stored or deleted the voucher since the list was read.
    const int shown = st_.DenpyoFlg == 0 ? st_.DenpyoNo : 0;
    reopenList();
    bool found = number && std::binary_search(list_.begin(), list_.end(), n);
    if (!found && number && st_.HeadPM1 == 1) {
        // A voucher of another department: shown under its own department, as the line lists do.
        const QVariant dept = aaa_.scalar(QStringLiteral("SELECT COALESCE(FlgT, 0) FROM denpyou1 WHERE SNo = ? LIMIT 1"), {n});
        if (!dept.isNull() && core::DepartmentReader(aaa_).contains(dept.toInt())) {
            const int code = dept.toInt();
            if (!deptCheck_(code, code != 0)) {
                if (shown) moveListTo(shown);
                return;
            }
            selectDept(code);
            setVoucherDept(code);
            if (refreshSubAccountCopy) refreshSubAccountCopy();
            reopenList();
            found = std::binary_search(list_.begin(), list_.end(), n);
        }
    }
    if (!found) {
        // Never another voucher under the number asked for: the screen stays as it was.
        ui::Prompt::show(kMsgNoSuchVoucher.arg(typed), this);
        if (shown) moveListTo(shown);
        count_->setText(QString::number(list_.size()));
        // The next number typed replaces the one that was not found.
        controls::enterField(search_);
        return;
    }
    moveListTo(n);
    st_.DenpyoFlg = 0;
    load();
}

bool TInput3::askSaveUnsaved()
{
    return leaveTyped();
}

bool TInput3::leaveTyped()
{
    // Locked since the screen opened: nothing can be written any more, so typed work is dropped
    // only when the clerk says so.
    if (lockedSince_)
        return !typedUnwritten() ||
               ui::Prompt::yesNo(lockUnreadableSince_ ? kAskDropLockUnreadable : kAskDropLocked, this, ui::Icon::Warning);
    if (!typedUnwritten()) return true;
    return typed_.settle();
}

void TInput3::cursorAfterRefusal(const WriteFault& fault, QWidget* was)
{
    if (fault.line > 0) {
        using F = DenpyoGrid::Field;
        const F f = fault.field == WriteFault::Field::SubAccount ? (fault.credit ? F::RHCode : F::LHCode)
                                                                 : (fault.credit ? F::RTax : F::LTax);
        grid_->focusField(fault.line, f);
        return;
    }
    // A refusal that names no field: the cursor stays where the clerk was.
    if (!was || !isAncestorOf(was)) return;
    if (grid_->isAncestorOf(was) && was->property("gridLine").isValid())
        grid_->focusField(was->property("gridLine").toInt(), DenpyoGrid::Field(was->property("gridField").toInt()));
    else
        controls::enterField(was);
}

void TInput3::templateClick()
{
    const int maxGyou = grid_->maxGyou();
    const std::vector<TDenpyou3>& lines = grid_->lines();
    for (int k = 1; k <= maxGyou; ++k) voucher_.DenpyoLines[size_t(k)] = lines[size_t(k - 1)];
    st_.HinagataFlg = 0;
    {
        TShiwakeMem3 mem(www_, hm_, st_, voucher_, this);
        mem.shinki = st_.DenpyoFlg;
        mem.showMovePanel = st_.DenpyoFlg == 1 && st_.HeadPM1 == 1;
        mem.exec();
    }
    if (st_.HinagataFlg == 1 && st_.DenpyoFlg == 1) {
        std::vector<TDenpyou3> from(voucher_.DenpyoLines.begin() + 1, voucher_.DenpyoLines.begin() + 1 + maxGyou);
        for (TDenpyou3& l : from) {
            if (!l.LflgS.isEmpty()) l.LflgF = l.LflgS;
            if (!l.RflgS.isEmpty()) l.RflgF = l.RflgS;
        }
        grid_->setLines(std::move(from));
        selectDept(voucherDept());
        showTotals();
    }
    controls::enterField(day_);
}

void TInput3::subScreen(const QString& command)
{
    // Every one loads the voucher again afterwards.
    if (!leaveTyped()) return;
    if (command == kChosho) {
        if (openSubScreen) openSubScreen(command);
        return;
    }
    const int at = pos_;
    if (command == kTanpyo) {
        // A line without a department prints under the voucher's department.
        const auto [line, field] = grid_->focused();
        const int cur = line > 0 ? line : grid_->currentLine();
        const QString d = grid_->lines()[size_t(cur - 1)].flgT;
        st_.CurBumonNo = d.isEmpty() ? voucherDept() : d.toInt();
        st_.CurBumonCode = QString::number(st_.CurBumonNo);
    }
    if (openSubScreen) openSubScreen(command);
    selectDept(voucherDept());
    // The auxiliary tasks may renumber or delete vouchers in either numbering.
    if (st_.HeadPM1 == 1 || command == kAux) reopenList();
    if (at >= 0 && at < int(list_.size())) pos_ = at;
    load();
}

void TInput3::openHelp(const QString& document)
{
    QString base;
    try {
        base = core::readSetting(hm_, QString::fromLatin1(core::setting::HomePageUrl));
    } catch (const std::exception&) {
        return;
    }
    if (base.isEmpty()) return;
    controls::openDocument(base + document);
}

// ---- tabs and header fields -------------------------------------------------------------------

void TInput3::showBar(int tab)
{
    // What leaves the bar goes first: showing a widget lays its window out at once, and a bar
    // holding both would widen the window past the screen, where it stays.
    QWidget* shown = tab == 0 ? entryBar_ : tab == 2 ? searchNotes_ : nullptr;
    for (QWidget* w : {entryBar_, searchNotes_})
        if (w != shown) w->hide();
    if (shown) shown->show();
}

void TInput3::tabChanged(int index)
{
    const int from = lastTab_;
    lastTab_ = index;
    showBar(index);
    searchTab_->confirm();
    if (from == 0 && index != 0 && !leaveTyped()) {
        // The clerk stays, or the write was refused: back to the typed lines instead of losing them.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(0);
        lastTab_ = 0;
        showBar(0);
        return;
    }
    if (index != 0) st_.DenpyoFlg = 0;
    // The entry tab, left with nothing unwritten, is read again when the clerk comes back: what
    // it shows is no typed work, whatever mode the other tabs set meanwhile (a new voucher's mode
    // taken away would otherwise read as a change, and closing would ask to write it).
    if (from == 0 && index != 0) typed_.loaded();
    if (index == 1) listTab_->enter();
    if (index == 2) searchTab_->enter();
    if (index != 0 || from == 0) return;
    // A line chosen in a list read earlier: its voucher may have been deleted or renumbered since,
    // and the number then opens another voucher. The tab tells the clerk and shows its list again.
    if ((from == 1 && !listTab_->chosenStands()) || (from == 2 && !searchTab_->chosenStands()) ||
        (from == 3 && !checkTab_->chosenStands())) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(from);
        lastTab_ = from;
        showBar(from);
        return;
    }
    const int code = dept_->currentIndex() >= 0 ? dept_->currentData().toInt() : voucherDept();
    setVoucherDept(code);
    reopenList();
    bool ok = false;
    const int n = st_.OpenDenpyoNo.toInt(&ok);
    if (ok) moveListTo(n);
    st_.DenpyoFlg = 0;
    if (refreshSubAccountCopy) refreshSubAccountCopy();
    load();
}

LineTabsHost TInput3::lineTabsHost()
{
    LineTabsHost h;
    h.headerDate = [this](bool* numbers) {
        bool y = false, m = false, d = false;
        const int yy = year_->text().toInt(&y), mm = month_->text().toInt(&m), dd = day_->text().toInt(&d);
        *numbers = y && m && d;
        return *numbers ? QDate(yy, mm, dd) : QDate();
    };
    h.setHeaderDate = [this](const QDate& d) {
        if (!d.isValid()) return;
        year_->setText(QString::number(d.year()));
        month_->setText(QString::number(d.month()));
        day_->setText(QString::number(d.day()));
    };
    h.selectDept = [this](int code) { selectDept(code); };
    h.voucherDept = [this] { return voucherDept(); };
    h.setVoucherDept = [this](int code) { setVoucherDept(code); };
    h.deptCheck = [this](int code, bool inputOnly) { return deptCheck_(code, inputOnly); };
    h.confirmSearch = [this] { return searchTab_->confirm(); };
    h.openEntry = [this] { tabs_->setCurrentIndex(0); };
    return h;
}

bool TInput3::dateLeft(QLineEdit* field)
{
    if (field == year_ && year_->text().toInt() > 3000) {
        ui::Prompt::warning(kMsgYearTooLarge, this);
        year_->clear();
        year_->setFocus();
        return false;
    }
    if (field == month_ && !month_->text().isEmpty()) {
        const int m = month_->text().toInt();
        if (m < 1 || m > 12) {
            ui::Prompt::warning(kMsgMonthAgain, this);
            month_->clear();
            month_->setFocus();
            return false;
        }
    }
    if (field == day_) written_->hide();
    return true;
}

bool TInput3::eventFilter(QObject* watched, QEvent* e)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == year_ || field == month_ || field == day_)) {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                if (!dateLeft(field)) return true;
                if (field == year_) controls::enterField(month_);
                else if (field == month_) controls::enterField(day_);
                else grid_->focusField(grid_->currentLine(), DenpyoGrid::LCode);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) dateLeft(field);
        }
    }
    if (watched == search_ && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            searchEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace pel::journal
