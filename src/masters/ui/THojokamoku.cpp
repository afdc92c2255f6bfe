/*
 * Two dialogs over sub-account tables. THojokamoku edits one account's rows in the chart's
 * hojokamoku: the dataset is ranged to kamokuCode, beforePost stamps the account code and refuses
 * codes that are not sub-account codes or are already taken, and a hidden count box numbers the
 * sub-accounts in bulk. Tkamoku_hojo edits the per-department names in Mhojokamoku for the account
 * in kamoku_CD, with a department combo tied to the current department in SharedState. Switching
 * department and closing both pass the typed-work guard first.
 */
#include "masters/ui/THojokamoku.h"

#include "controls/KeyAccess.h"
#include "controls/TLibGrid.h"
#include "controls/TypedWork.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "masters/chart/ChartFlags.h"
#include "masters/editor/SubAccounts.h"
#include "masters/ui/ScreenButton.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pel::masters {

// ---- THojokamoku -----------------------------------------------------------------------------------

THojokamoku::THojokamoku(db::Database& chart, const QString& kamokuCode, int flgH, bool locked, QWidget* parent)
    : QDialog(parent), Table1(chart), chart_(chart), kamokuCode_(kamokuCode), locked_(locked || chart.isReadOnly()) {
    setWindowTitle(QStringLiteral("補助科目の設定"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    DBGrid1 = new controls::TLibGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Enter moves from the code to the name, then on to the next row.
    DBGrid1->setEnterMode(controls::TLibGrid::EnterMode::NextColumnThenRow);
    left->addWidget(DBGrid1, 1);
    AddNote = new QLabel(QStringLiteral("科目の追加は［↓］キーを押してください。"), this);
    AddNote->setObjectName(QStringLiteral("Label1"));
    left->addWidget(AddNote);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    CodeNote = new QLabel(QStringList{QStringLiteral("コード　科目名"), QStringLiteral("001　　○○○○"),
                                      QStringLiteral("002　　○○○○"), QStringLiteral("003　　○○○○")}
                              .join(QLatin1Char('\n')),
                          this);
    CodeNote->setObjectName(QStringLiteral("CodeNote"));
    BorrowNote = new QLabel(QStringList{QStringLiteral("コード　　　科目名"), QStringLiteral("101～  　　公的金融機関"),
                                        QStringLiteral("201～　　　市中金融機関"), QStringLiteral("301～　　　その他")}
                                .join(QLatin1Char('\n')),
                            this);
    BorrowNote->setObjectName(QStringLiteral("BorrowNote"));
    // The borrowing-source note stands for every account; the general one only where it fits.
    CodeNote->setVisible(flgH != chart::fundlink::LongTermBorrowing && flgH != chart::fundlink::ShortTermBorrowing);
    Button1 = button(this, "Button1", QStringLiteral("削    除"));
    CloseButton = button(this, "CloseButton", QStringLiteral("閉じる"));
    BlankLabel = new QLabel(QStringLiteral("　　　　"), this);
    BlankLabel->setObjectName(QStringLiteral("BlankLabel"));
    BlankLabel->installEventFilter(this);
    CountEdit = new QLineEdit(this);
    CountEdit->setObjectName(QStringLiteral("CountEdit"));
    // Hidden until the blank label beside it is double-clicked.
    CountEdit->setVisible(false);
    CountEdit->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(CodeNote), static_cast<QWidget*>(BorrowNote),
                       static_cast<QWidget*>(Button1), static_cast<QWidget*>(BlankLabel),
                       static_cast<QWidget*>(CountEdit)})
        right->addWidget(w);
    right->addStretch(1);
    right->addWidget(CloseButton);
    layout->addLayout(right);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });

    Table1.setTableName(QStringLiteral("hojokamoku"));
    Table1.setIndexFieldNames(QStringLiteral("kamoku_CD;hojo_CD"));
    Table1.open();
    // The range on the first index field limits the rows to this account, ordered by hojo_CD.
    Table1.setRange({kamokuCode_}, {kamokuCode_});
    connect(&Table1, &db::Dataset::afterScroll, this, [this] {
        // rowCode_ keeps the code the current row had while browsing; scrolls during an edit leave
        // it alone, so beforePost can tell an edited code from the stored one.
        if (Table1.state() == db::Dataset::State::Browse)
            rowCode_ = Table1.isEmpty() ? QString() : Table1.field(QStringLiteral("hojo_CD")).asString();
    });
    rowCode_ = Table1.isEmpty() ? QString() : Table1.field(QStringLiteral("hojo_CD")).asString();
    // Returning false refuses the post and the row stays in editing.
    Table1.beforePost = [this](db::Dataset& t) {
        // Stamped on every post, so an inserted row always belongs to this account.
        t.field(QStringLiteral("kamoku_CD")).setValue(kamokuCode_);
        const QString code = t.field(QStringLiteral("hojo_CD")).asString();
        if (!chart::isSubAccountCode(code)) {
            ui::Prompt::show(chart::subAccountCodeMessage(), this);
            return false;
        }
        // Only a new row or a changed code is checked, since an unchanged row would find itself:
        // e.g. rowCode_ "001" edited to "002" while 002 exists is refused.
        const bool moved = t.state() == db::Dataset::State::Insert || code != rowCode_;
        if (moved && chart_.scalar(QStringLiteral("SELECT COUNT(*) FROM hojokamoku WHERE kamoku_CD = ? AND hojo_CD = ?"),
                                   {kamokuCode_, code})
                             .toInt() > 0) {
            ui::Prompt::show(chart::subAccountTakenMessage(), this);
            return false;
        }
        return true;
    };
    // After a post, the stored code is the one just written.
    connect(&Table1, &db::Dataset::afterPost, this, [this] { rowCode_ = Table1.field(QStringLiteral("hojo_CD")).asString(); });

    DBGrid1->setDataset(&Table1);
    // "1000" must not be stored as "100": another sub-account in every department copy.
    DBGrid1->addColumn(QStringLiteral("hojo_CD"), QStringLiteral("コード"), 6).tooLongMessage =
        chart::subAccountCodeMessage();
    DBGrid1->addColumn(QStringLiteral("補助科目名"), {}, 24);
    DBGrid1->setReadOnly(locked_);
    DBGrid1->AllowInsert = !locked_;
    DBGrid1->AllowDelete = !locked_;
    DBGrid1->applyColumns();
    // Escape on a typed name or a new code asks before dropping them.
    typed_.watch(DBGrid1);
    typed_.write = [this] { return DBGrid1->postEdits(); };
    // Leaving a column checks the row's code: one that is not a sub-account code is cleared.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // Only a column move within one row checks; a row move posts, and beforePost
                // checks there.
                if (before.isValid() && now.row() == before.row() && now.column() != before.column()) checkCode();
            });
    resize(560, 480);
}

THojokamoku::~THojokamoku() {
    if (DBGrid1) DBGrid1->setDataset(nullptr);
}

void THojokamoku::checkCode() {
    // Only a row in editing or insert is checked.
    if (Table1.state() == db::Dataset::State::Browse || Table1.state() == db::Dataset::State::Inactive) return;
    db::Field& code = Table1.field(QStringLiteral("hojo_CD"));
    // A code that is not a sub-account code is cleared; an empty one is left as it is.
    if (!code.isNull() && !chart::isSubAccountCode(code.asString())) code.clear();
}

bool THojokamoku::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (watched == BlankLabel) {
            BlankLabelDblClick();
            return true;
        }
        if (watched == CountEdit) {
            CountEditDblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void THojokamoku::Button1Click() {
    if (locked_) {
        ui::Prompt::show(core::lockedMessage(QStringLiteral("hojokamoku")), this);
        return;
    }
    // An empty list has nothing to delete.
    if (Table1.isEmpty()) return;
    try {
        // A pending edit or insert is cancelled first; cancelling a new row can leave the table
        // empty, hence the second check.
        if (Table1.state() != db::Dataset::State::Browse) Table1.cancel();
        if (Table1.isEmpty()) return;
        Table1.deleteRecord();
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    // Focus goes back to the grid, whether or not anything was deleted.
    DBGrid1->setFocus();
}

void THojokamoku::BlankLabelDblClick() { CountEdit->setVisible(true); }

void THojokamoku::CountEditDblClick() {
    if (locked_) {
        ui::Prompt::show(core::lockedMessage(QStringLiteral("hojokamoku")), this);
        return;
    }
    bool ok = false;
    const int n = CountEdit->text().trimmed().toInt(&ok);
    // Accepts 1 to 999 only: e.g. "1000", "0" or "abc" shows the setup message and numbers
    // nothing.
    if (!ok || n < 1 || n > 999) {
        ui::Prompt::show(chart::numberedSetupMessage(), this);
        return;
    }
    try {
        // A pending edit is cancelled before numbering, so no unposted row is left over the
        // rewritten table.
        if (Table1.state() != db::Dataset::State::Browse) Table1.cancel();
        chart::numberSubAccounts(chart_, kamokuCode_, n);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    // Refreshed even after an error, so the grid shows the table as it is now, from the first row.
    Table1.refresh();
    Table1.first();
    DBGrid1->refresh();
}

void THojokamoku::reject() {
    // A false settle() keeps the dialog open with the typed work.
    if (!typed_.settle()) return;
    QDialog::reject();
}

// ---- Tkamoku_hojo --------------------------------------------------------------------------------

Tkamoku_hojo::Tkamoku_hojo(db::Database& aaa, core::SharedState& state, QWidget* parent, bool locked)
    : QDialog(parent), Table1(aaa), aaa_(aaa), st_(state), locked_(locked || aaa.isReadOnly()) {
    setWindowTitle(QStringLiteral("kamoku_hojo"));
    auto* layout = new QVBoxLayout(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    layout->addWidget(ComboBox1);
    auto* body = new QHBoxLayout;
    DBGrid1 = new controls::TLibGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEnterMode(controls::TLibGrid::EnterMode::NextRow);
    // Rows come from the chart's setup; here only names change, so the grid neither inserts nor
    // deletes.
    DBGrid1->AllowInsert = false;
    DBGrid1->AllowDelete = false;
    body->addWidget(DBGrid1, 1);
    Memo1 = new QLabel(QStringList{QStringLiteral("補助科目名の変更しか出来ません。"),
                                   QStringLiteral("補助科目の追加をしたい場合は、"),
                                   QStringLiteral("勘定科目の設定画面で追加してから"),
                                   QStringLiteral("この画面に再度入ってください。"),
                                   QStringLiteral("補助科目名を空白にすると、共通の"), QStringLiteral("補助科目名になります。"),
                                   QStringLiteral("補助科目名を表示させたくない場合は"),
                                   QStringLiteral("空白のスペースを一文字入れてください。")}
                           .join(QLatin1Char('\n')),
                       this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    body->addWidget(Memo1);
    layout->addLayout(body, 1);
    CloseButton = button(this, "CloseButton", QStringLiteral("閉じる"));
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
    typed_.watch(DBGrid1);
    typed_.write = [this] { return DBGrid1->postEdits(); };
    resize(620, 460);
}

Tkamoku_hojo::~Tkamoku_hojo() {
    if (DBGrid1) DBGrid1->setDataset(nullptr);
}

void Tkamoku_hojo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // opened_ is never reset, so opening() runs on the first showing only.
    if (!opened_) {
        opened_ = true;
        opening();
    }
}

void Tkamoku_hojo::opening() {
    // Each item shows the department's name and carries its code as data.
    for (const core::Department& d : core::DepartmentReader(aaa_).all()) ComboBox1->addItem(d.name, d.code);
    // With no current department (empty code or number -1) department 1 becomes current; its name
    // comes from the combo, or stays empty when no department 1 is listed.
    if (st_.CurBumonCode.isEmpty() || st_.CurBumonNo == -1) {
        const int one = ComboBox1->findData(1);
        st_.CurBumonMei = one >= 0 ? ComboBox1->itemText(one) : QString();
        st_.CurBumonCode = QStringLiteral("1");
        st_.CurBumonNo = 1;
    }
    Table1.setTableName(QStringLiteral("Mhojokamoku"));
    Table1.setIndexFieldNames(QStringLiteral("B_ID;kamoku_CD;hojo_CD"));
    Table1.open();
    DBGrid1->setDataset(&Table1);
    DBGrid1->addColumn(QStringLiteral("hojo_CD"), QStringLiteral("補助科目コード"), 8).readOnly = true;
    // One blank hides the name in this department; an empty one takes the common name.
    DBGrid1->addColumn(QStringLiteral("補助科目名"), {}, 24).keepBlank = true;
    DBGrid1->setReadOnly(locked_);
    DBGrid1->applyColumns();
    {
        const QSignalBlocker block(ComboBox1);
        // The blocker keeps this first selection from counting as a change; findData gives -1, no
        // selection, when the current code is not listed.
        ComboBox1->setCurrentIndex(ComboBox1->findData(st_.CurBumonCode.toInt()));
    }
    showDepartment();
    // Another department shows other names: only a deliberate choice, and a typed name first
    // passes the guard (キャンセル keeps the department shown).
    controls::chooseDeliberately(ComboBox1);
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
}

void Tkamoku_hojo::showDepartment() {
    // Ranges on B_ID and kamoku_CD, the first two index fields: department 2 shows the rows (2,
    // kamoku_CD, any hojo_CD).
    Table1.setRange({st_.CurBumonCode.toInt(), kamoku_CD}, {st_.CurBumonCode.toInt(), kamoku_CD});
    DBGrid1->refresh();
}

void Tkamoku_hojo::ComboBox1Change() {
    if (!typed_.settle()) {
        const QSignalBlocker block(ComboBox1);
        // Goes back to CurBumonNo, the department still shown, without firing the combo's signals.
        ComboBox1->setCurrentIndex(ComboBox1->findData(st_.CurBumonNo));
        return;
    }
    const int i = ComboBox1->currentIndex();
    // No selection: the shown department and the shared state stay as they are.
    if (i < 0) return;
    // The chosen department becomes the program's current one, as the other screens see it.
    st_.CurBumonNo = ComboBox1->itemData(i).toInt();
    // The code is the number as text, e.g. 3 becomes "3".
    st_.CurBumonCode = QString::number(st_.CurBumonNo);
    st_.CurBumonMei = ComboBox1->itemText(i);
    showDepartment();
}

void Tkamoku_hojo::reject() {
    // A false settle() keeps the dialog open with the typed work.
    if (!typed_.settle()) return;
    QDialog::reject();
}

}  // namespace pel::masters
