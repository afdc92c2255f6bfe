/*
 * Builds the 調書作成 dialog, keeps its options in two Regist tables and prints the slips. The first
 * showing loads the options, calls recreateCyosyo on WWW, sets the 起票日 to today, snapshots the
 * shown values and sizes the window to the checked format; later showings do nothing. Every way of
 * closing goes through done, which writes back only the values that differ from the snapshot:
 * program options to Regist in HM, year options to Regist2 in AAA. The format buttons switch which
 * panels are visible, and 調書印刷 turns the voucher range and the texts into one or more report jobs.
 */
#include "journal/ui/Tcyosyosettei.h"

#include "controls/FocusNav.h"
#include "core/dm/DM.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/startup/Today.h"
#include "journal/print/Slips.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::journal {

namespace print = pel::journal::print;

namespace {

const QString kReceiptText = QStringLiteral("上記の金額確かに領収しました。");

// Lays the buttons out column by column, each column holding ceil(n / columns) of them: five items
// in two columns give three rows, so the fourth item (index 3) lands at row 0, column 1. Button
// ids equal item indexes.
QButtonGroup* radios(QWidget* box, const QStringList& items, int columns)
{
    auto* group = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    return group;
}

QLineEdit* captioned(QGridLayout* grid, int row, const QString& caption, const QString& example, QWidget* parent)
{
    grid->addWidget(new QLabel(caption, parent), row, 0);
    auto* e = new QLineEdit(parent);
    grid->addWidget(e, row, 1);
    if (!example.isEmpty()) grid->addWidget(new QLabel(example, parent), row, 2);
    return e;
}

void check(QButtonGroup* g, int id)
{
    // An id without a button leaves the group as it was.
    if (auto* b = g->button(id)) b->setChecked(true);
}

int checked(QButtonGroup* g)
{
    // checkedId is -1 when no button is checked; that reads as the first option, 0.
    return std::max(0, g->checkedId());
}

// A row of a Regist table as name → value; empty when the row is missing.
QVariantMap registRow(db::Database& db, const QString& table, int id)
{
    QVariantMap row;
    // The table name is quoted as an identifier and the ID bound as a parameter; the first
    // matching row gives the map from column name to value.
    auto q = db.query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(db::Database::quoteIdent(table)), {id});
    if (q.next())
        for (int i = 0; i < q.columnCount(); ++i) row.insert(q.columnName(i), q.value(i));
    return row;
}

// Writes the values into the Regist row, appending it when missing (one transaction).
void writeRegist(db::Database& db, const QString& table, int id, const QVariantMap& values)
{
    db::Transaction tx(db);
    const QString t = db::Database::quoteIdent(table);
    // A missing row is first created holding only its ID, so the UPDATEs below always find it;
    // each changed column is then written by its own statement, its name quoted as an identifier.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(t), {id}).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO %1 (ID) VALUES (?)").arg(t), {id});
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(t, db::Database::quoteIdent(it.key())),
                {it.value(), id});
    tx.commit();
}

// The values of `now` that differ from `shown`.
QVariantMap changedValues(const QVariantMap& now, const QVariantMap& shown)
{
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (shown.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    return changed;
}

}  // namespace

Tcyosyosettei::Tcyosyosettei(core::TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setWindowTitle(QStringLiteral("調書作成"));
    auto* main = new QGridLayout(this);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("* 伝票番号を入れて下さい。"), this));
    fromNo_ = new QLineEdit(this);
    toNo_ = new QLineEdit(this);
    for (QLineEdit* e : {fromNo_, toNo_}) {
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        // The screen opens on the voucher shown: a number typed replaces it.
        controls::selectOnEntry(e);
    }
    range->addWidget(fromNo_);
    range->addWidget(new QLabel(QStringLiteral("～"), this));
    range->addWidget(toNo_);
    main->addLayout(range, 0, 0, 1, 2);

    auto* left = new QGridLayout;
    meishou_ = captioned(left, 0, QStringLiteral("* 名称"), QStringLiteral("例）　○○○○　殿"), this);
    for (int i = 0; i < 8; ++i)
        yaku_[i] = captioned(left, 1 + i, i == 0 ? QStringLiteral("* 役職名") : QString(), QString(), this);
    diagonals_ = new QCheckBox(QStringLiteral("空白印欄には斜線を入れる"), this);
    left->addWidget(diagonals_, 9, 0, 1, 3);
    main->addLayout(left, 1, 0);

    auto* right = new QVBoxLayout;
    auto* formatBox = new QGroupBox(QStringLiteral("書式選択"), this);
    QStringList formats;
    for (int i = 1; i <= print::kSlipFormatCount; ++i) {
        QString digits = QString::number(i);
        // Turns each ASCII digit into its full-width form: '1' (0x31) becomes 0x31 − 0x30 + 0xFF10
        // = 0xFF11. In a number of two digits, each digit converts on its own.
        for (QChar& c : digits) c = QChar(c.unicode() - '0' + 0xFF10);  // full-width
        formats << QStringLiteral("書式") + digits;
    }
    format_ = radios(formatBox, formats, 2);
    right->addWidget(formatBox);
    tekiAPanel_ = new QGroupBox(QStringLiteral("摘要名表示"), this);
    tekiA_ = radios(tekiAPanel_, {QStringLiteral("摘要１＝相手先　摘要２＝内容"), QStringLiteral("摘要１＝内容     摘要２＝相手先")}, 1);
    right->addWidget(tekiAPanel_);
    tekiBPanel_ = new QGroupBox(QStringLiteral("摘要名表示"), this);
    tekiB_ = radios(tekiBPanel_, {QStringLiteral("一行印刷"), QStringLiteral("複数行印刷")}, 1);
    right->addWidget(tekiBPanel_);
    noReceipt_ = new QCheckBox(QStringLiteral("領収書・請求書の表示しない"), this);
    right->addWidget(noReceipt_);
    auto* receiptBox = new QGroupBox(QStringLiteral("書式１の領収書文言"), this);
    auto* rl = new QVBoxLayout(receiptBox);
    receiptText_ = new QLineEdit(receiptBox);
    noNameSeal_ = new QCheckBox(QStringLiteral("書式１の領収書　氏名　印の欄: 表示しない"), receiptBox);
    rl->addWidget(receiptText_);
    rl->addWidget(noNameSeal_);
    right->addWidget(receiptBox);
    bikouPanel_ = new QGroupBox(QStringLiteral("* 備考"), this);
    bikou_ = new QPlainTextEdit(bikouPanel_);
    (new QVBoxLayout(bikouPanel_))->addWidget(bikou_);
    right->addWidget(bikouPanel_);
    main->addLayout(right, 1, 1);

    panel1_ = new QGroupBox(this);
    auto* p1 = new QGridLayout(panel1_);
    p1->addWidget(new QLabel(QStringLiteral("* 起票日を設定して下さい。"), panel1_), 0, 0);
    kihyoubi_ = new QDateEdit(panel1_);
    kihyoubi_->setCalendarPopup(true);
    kihyoubi_->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    p1->addWidget(kihyoubi_, 0, 1);
    nendo_ = captioned(p1, 1, QStringLiteral("* 年度"), QStringLiteral("例）　2009年度"), panel1_);
    method_ = captioned(p1, 2, QStringLiteral("* 収入・支出方法を記入して下さい。"),
                        QStringLiteral("例：現金・預金引落・小切手"), panel1_);
    kaikei_ = new QLineEdit(panel1_);  // 会計名称: its label is hidden
    p1->addWidget(kaikei_, 3, 1);
    main->addWidget(panel1_, 2, 0);

    codePanel_ = new QGroupBox(this);
    auto* cp = new QGridLayout(codePanel_);
    codes_[0] = new QLineEdit(codePanel_);
    codes_[1] = new QLineEdit(codePanel_);
    cp->addWidget(codes_[0], 0, 0);
    cp->addWidget(new QLabel(QStringLiteral("～"), codePanel_), 0, 1);
    cp->addWidget(codes_[1], 0, 2);
    auto* note = new QLabel(QStringLiteral("下記に科目コード設定すると設定したコード科目が借方にあるときは収入調書が、"
                                           "貸方にあるときには支出調書が出力されます。"),
                            codePanel_);
    note->setWordWrap(true);
    cp->addWidget(note, 1, 0, 1, 3);
    cp->addWidget(new QLabel(QStringLiteral("空白の場合は、従来通りＦｌｇで判断します。"), codePanel_), 2, 0, 1, 3);
    main->addWidget(codePanel_, 2, 1);

    namesPanel_ = new QGroupBox(QStringLiteral("上）団体名　　下）氏名"), this);
    auto* np = new QGridLayout(namesPanel_);
    for (int i = 0; i < 6; ++i) {
        names_[i] = new QLineEdit(namesPanel_);
        // Filled column by column: even indexes go on the top row and odd ones below, so names 0
        // and 1 form the first column, 2 and 3 the second, 4 and 5 the third, matching the box's
        // 上/下 caption.
        np->addWidget(names_[i], i % 2, i / 2);
    }
    auto* choiceBox = new QWidget(namesPanel_);
    namesChoice_ = radios(choiceBox, {QStringLiteral("県職"), QStringLiteral("連合"), QStringLiteral("病院")}, 3);
    // The 県職/連合/病院 choice is not among the saved values, so each new dialog starts on 県職.
    check(namesChoice_, 0);
    np->addWidget(choiceBox, 2, 0, 1, 3);
    main->addWidget(namesPanel_, 3, 0, 1, 2);

    print_ = new QPushButton(QStringLiteral("調書印刷"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(close);
    main->addLayout(buttons, 4, 0, 1, 2);

    // Only clicks re-run applyVisibility; the check() calls in load emit no idClicked, so
    // showEvent calls it itself.
    connect(format_, &QButtonGroup::idClicked, this, [this](int) { applyVisibility(); });
    connect(print_, &QPushButton::clicked, this, [this] { printSlips(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

Tcyosyosettei::~Tcyosyosettei() = default;

void Tcyosyosettei::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next control (the notes field keeps its own line breaks).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() != bikou_) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Tcyosyosettei::applyVisibility()
{
    // Each call first shows the first panel and hides every other optional panel, then shows only
    // what the checked format uses; ids without a case, such as 3, keep just the first panel.
    const int f = checked(format_);
    panel1_->setVisible(true);
    for (QWidget* w : {tekiAPanel_, tekiBPanel_, codePanel_, bikouPanel_, namesPanel_}) w->setVisible(false);
    switch (f) {
    case 0:
    case 4:
        tekiAPanel_->setVisible(true);
        codePanel_->setVisible(true);
        break;
    case 1: tekiAPanel_->setVisible(true); break;
    case 2: panel1_->setVisible(false); break;
    case 5:
        codePanel_->setVisible(true);
        tekiBPanel_->setVisible(true);
        bikouPanel_->setVisible(true);
        break;
    case 6: tekiBPanel_->setVisible(true); break;
    case 7:
    case 8:
    case 9: namesPanel_->setVisible(true); break;
    default: break;
    }
    // The window takes the height of the panels this format shows, not of all of them: with every
    // panel shown it would reach below a screen of 1,024 lines, 調書印刷 and 閉じる with it.
    layout()->activate();
    adjustSize();
}

void Tcyosyosettei::load()
{
    const QVariantMap r = registRow(dm_.HM(), QStringLiteral("Regist"), kRegCyosyo);
    // The defaults apply only when the row lacks the column; a missing row gives registRow's empty
    // map and so the defaults too, while a present but null S4 gives an empty field.
    method_->setText(r.contains(QStringLiteral("S4")) ? r.value(QStringLiteral("S4")).toString() : QStringLiteral("現金"));
    kaikei_->setText(r.contains(QStringLiteral("S5")) ? r.value(QStringLiteral("S5")).toString() : QStringLiteral("○○会計"));
    meishou_->setText(r.value(QStringLiteral("S6")).toString());
    const QString receipt = r.value(QStringLiteral("S7")).toString();
    receiptText_->setText(receipt.isEmpty() ? kReceiptText : receipt);
    // showEvent overwrites this loaded date with today right after load.
    kihyoubi_->setDate(r.value(QStringLiteral("D1")).toDate());
    noNameSeal_->setChecked(r.value(QStringLiteral("P1")).toInt() == 1);

    QVariantMap y;
    try {
        // A failing read of the year's table leaves y empty, so every year option below falls back
        // to its empty or zero default.
        y = registRow(dm_.AAA(), QStringLiteral("Regist2"), kRegCyosyo);
    } catch (const std::exception&) {
    }
    nendo_->setText(y.value(QStringLiteral("S11")).toString());
    for (int i = 0; i < 8; ++i) yaku_[i]->setText(y.value(QStringLiteral("S%1").arg(i + 1)).toString());
    codes_[0]->setText(y.value(QStringLiteral("S9")).toString());
    codes_[1]->setText(y.value(QStringLiteral("S10")).toString());
    bikou_->setPlainText(y.value(QStringLiteral("S12")).toString());
    for (int i = 0; i < 6; ++i) names_[i]->setText(y.value(QStringLiteral("S%1").arg(13 + i)).toString());
    // A saved format is clamped into the valid ids, so 99 becomes the last format; a missing or
    // null value gives Format6.
    check(format_, y.contains(QStringLiteral("P1")) && !y.value(QStringLiteral("P1")).isNull()
                       ? std::clamp(y.value(QStringLiteral("P1")).toInt(), 0, print::kSlipFormatCount - 1)
                       : int(print::Format6));
    check(tekiA_, y.value(QStringLiteral("P2")).toInt());
    diagonals_->setChecked(y.value(QStringLiteral("P3")).toInt() == 1);
    noReceipt_->setChecked(y.value(QStringLiteral("P4")).toInt() == 1);
    check(tekiB_, y.value(QStringLiteral("P5")).toInt());
    // The fiscal year, not the calendar year: January to March belong to the year before.
    if (nendo_->text().isEmpty()) {
        // Without a valid start-of-term date, the year of today is used.
        const QDate kisyu = dm_.state().KisyuDate.isValid() ? dm_.state().KisyuDate : core::today();
        nendo_->setText(QString::number(kisyu.year()) + QStringLiteral("年度"));
    }
}

QVariantMap Tcyosyosettei::programValues() const
{
    return {{QStringLiteral("S4"), method_->text()},
            {QStringLiteral("S5"), kaikei_->text()},
            {QStringLiteral("S6"), meishou_->text()},
            {QStringLiteral("S7"), receiptText_->text()},
            {QStringLiteral("D1"), kihyoubi_->date()},
            {QStringLiteral("P1"), noNameSeal_->isChecked() ? 1 : 0}};
}

QVariantMap Tcyosyosettei::yearValues() const
{
    QVariantMap y{{QStringLiteral("S11"), nendo_->text()},
                  {QStringLiteral("S9"), codes_[0]->text()},
                  {QStringLiteral("S10"), codes_[1]->text()},
                  {QStringLiteral("S12"), bikou_->toPlainText()},
                  {QStringLiteral("P1"), checked(format_)},
                  {QStringLiteral("P2"), checked(tekiA_)},
                  {QStringLiteral("P3"), diagonals_->isChecked() ? 1 : 0},
                  {QStringLiteral("P4"), noReceipt_->isChecked() ? 1 : 0},
                  {QStringLiteral("P5"), checked(tekiB_)}};
    for (int i = 0; i < 8; ++i) y.insert(QStringLiteral("S%1").arg(i + 1), yaku_[i]->text());
    for (int i = 0; i < 6; ++i) y.insert(QStringLiteral("S%1").arg(13 + i), names_[i]->text());
    return y;
}

void Tcyosyosettei::save()
{
    // Only what the clerk changed since the screen showed its options is written: a screen opened
    // and closed leaves the year and the program settings as they were.
    if (!activated_) return;
    // Program and year options are compared separately, so one table is not written just because
    // the other changed.
    const QVariantMap program = changedValues(programValues(), shownProgram_);
    if (!program.isEmpty()) {
        writeRegist(dm_.HM(), QStringLiteral("Regist"), kRegCyosyo, program);
        // The snapshot moves to what was written, so a second save with no further edits writes
        // nothing.
        shownProgram_ = programValues();
    }
    const QVariantMap year = changedValues(yearValues(), shownYear_);
    if (year.isEmpty()) return;
    // The program settings written above stay written even when this write fails.
    try {
        writeRegist(dm_.AAA(), QStringLiteral("Regist2"), kRegCyosyo, year);
        shownYear_ = yearValues();
    } catch (const std::exception&) {
        // The year's options are a convenience: a locked year keeps its saved ones.
    }
}

void Tcyosyosettei::showEvent(QShowEvent* e)
{
    // The guard makes this run once per dialog: hiding and showing again keeps the clerk's edits
    // instead of reloading.
    QDialog::showEvent(e);
    if (activated_) return;
    activated_ = true;
    load();
    print::recreateCyosyo(dm_.WWW());
    // The snapshots are taken after today is set, so D1 is written only when the clerk changes the
    // date, not merely because today differs from the saved one.
    kihyoubi_->setDate(core::today());
    shownProgram_ = programValues();
    shownYear_ = yearValues();
    applyVisibility();
}

void Tcyosyosettei::done(int r)
{
    // Accept and reject both end in done, so the close button and Esc also save.
    save();
    QDialog::done(r);
}

bool Tcyosyosettei::printSlips()
{
    // A format without a form leaves the button without effect.
    const int f = checked(format_);
    if (!print::slipFormatPrints(f)) return false;
    bool okFrom = false, okTo = false;
    // Both numbers must parse as integers after trimming; an empty or non-numeric field stops here
    // with the range message.
    const int from = fromNo_->text().trimmed().toInt(&okFrom);
    const int to = toNo_->text().trimmed().toInt(&okTo);
    if (!okFrom || !okTo) {
        ui::Prompt::show(kMsgSlipRange, this);
        return false;
    }
    // The last argument tells buildCyosyo whether the checked format is Format4.
    const auto rows = print::buildCyosyo(dm_.AAA(), dm_.WWW(), from, to, f == print::Format4);
    print::SlipTexts t;
    t.houjin = dm_.WWW().scalar(QStringLiteral("SELECT \"法人名\" FROM head")).toString();
    t.nendo = nendo_->text();
    t.meishou = meishou_->text();
    for (QLineEdit* e : yaku_) t.yakushoku << e->text();
    t.diagonals = diagonals_->isChecked();
    t.namesChoice = checked(namesChoice_);
    for (QLineEdit* e : names_) t.names << e->text();
    t.kihyoubi = kihyoubi_->date();
    bool shown = false;
    // A plan may hold several reports; the result is true when at least one of them was shown.
    for (auto& job : print::planSlipPrints(f, rows, t, dm_.AAA()))
        shown |= core::print::ShowWithHead(*job.report, nullptr, this);
    return shown;
}

}  // namespace pel::journal
