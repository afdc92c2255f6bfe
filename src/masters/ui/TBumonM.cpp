/*
 * Runs the department dialog over the data folder's BUMON table. The constructor only builds and
 * wires the widgets; the first showing runs opening(), which prepares the folder, opens BumonTB
 * with the filter code>0 and, from whether kamoku has rows, shows either the template choice or
 * the restructuring panel. Each command posts typed cells, takes the exclusive head lock where it
 * rewrites vouchers, calls the Departments functions through a DeptContext and, on success,
 * reloads the grid and takes asLoaded_ again as the new baseline for typed work. done() lets the
 * typed-work guard decide before closing, unless 実行 has set flg.
 */
#include "masters/ui/TBumonM.h"
#include "masters/ui/MasterScreens.h"

#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "masters/ui/ScreenButton.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "masters/bumon/Departments.h"
#include "masters/chart/ChartTemplate.h"
#include "core/settings/ui/U_head.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QEvent>
#include <QGroupBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace pel::masters {

namespace {

// Shown when takeExclusive gets no lock, whether the attempt was refused or threw.
const QString kExclusive = QStringLiteral("他のユーザーが編集中なので実行できません。");

// Appended after a blank line to each of the insert, delete and swap questions.
const QString kBackupWarning =
    QStringLiteral("この処理を実行する前に必ずデータのバックアップコピーをしてデータを保全してください。");

}  // namespace

TBumonM::TBumonM(db::Database& aaa, const QString& workFolder, const QString& programDir, int HeadPM1,
                 int NaitoriMode, bool locked, QWidget* parent, const QString& templateUrl)
    : QDialog(parent), BumonTB(aaa), aaa_(aaa), workFolder_(workFolder), programDir_(programDir),
      HeadPM1_(HeadPM1), NaitoriMode_(NaitoriMode), locked_(locked), templateUrl_(templateUrl) {
    setWindowTitle(QStringLiteral("部門登録"));
    // build() opens no table; all database work waits for the first showing, in opening().
    build();
}

TBumonM::~TBumonM() {
    // BumonTB is a member, destroyed before the QDialog base deletes its child grid, so the grid
    // must drop its pointer to the dataset first.
    if (DBGrid1) DBGrid1->setDataset(nullptr);
}

void TBumonM::build() {
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 3);
    TopPanel = new QLabel(QStringLiteral("部門登録"), this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    // The filter turns a double-click on this label into TopPanelDblClick; other events pass on.
    TopPanel->installEventFilter(this);
    left->addWidget(TopPanel);

    // Only the name is set here; opening() sets the filter and opens the dataset.
    BumonTB.setTableName(QStringLiteral("BUMON"));
    DBGrid1 = new controls::TLibGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEnterMode(controls::TLibGrid::EnterMode::NextRow);
    // Rows come only from 部門の新規追加 and 部門挿入 and go only through 部門削除, so the grid itself neither
    // inserts nor deletes.
    DBGrid1->AllowInsert = false;
    DBGrid1->AllowDelete = false;
    left->addWidget(DBGrid1, 1);

    RadioGroup1 = new QGroupBox(QStringLiteral("ひな形科目の選択"), this);
    auto* rl = new QVBoxLayout(RadioGroup1);
    Template1 = new QRadioButton(QStringLiteral("教育・管理分離型"), RadioGroup1);
    Template2 = new QRadioButton(
        QStringLiteral("経費一体型(おもにや幼稚園など。ただし都道府県により異なりま）)"), RadioGroup1);
    rl->addWidget(Template1);
    rl->addWidget(Template2);
    EditTemplate = button(RadioGroup1, "EditTemplate", QStringLiteral("科目編集"),
                          QStringLiteral("雛形科目のカスタマイズ（変更）が出来ます。\n"
                                         "ただし、雛形科目を変更する必要は特にはありません。"));
    // Hidden until a double-click on TopPanel reveals it.
    EditTemplate->setVisible(false);
    rl->addWidget(EditTemplate);
    left->addWidget(RadioGroup1);

    Label6 = new QLabel(QStringLiteral("部門の追加・挿入・削除・移動などは、復元できませんので\n"
                                       "データのバックアップをしてから、おこなってください。"),
                        this);
    left->addWidget(Label6);

    SwapPanel = new QWidget(this);
    auto* sp = new QVBoxLayout(SwapPanel);
    auto* swapRow = new QHBoxLayout;
    swapRow->addWidget(new QLabel(QStringLiteral("部門入替"), SwapPanel));
    Bum1 = new QLineEdit(SwapPanel);
    Bum1->setObjectName(QStringLiteral("Bum1"));
    // A swap code has at most two characters, as does Bum2 below.
    Bum1->setMaxLength(2);
    Bum2 = new QLineEdit(SwapPanel);
    Bum2->setObjectName(QStringLiteral("Bum2"));
    Bum2->setMaxLength(2);
    swapRow->addWidget(Bum1);
    swapRow->addWidget(new QLabel(QStringLiteral("→"), SwapPanel));
    swapRow->addWidget(Bum2);
    SwapButton = button(SwapPanel, "SwapButton", QStringLiteral("部門移動の実行"));
    swapRow->addWidget(SwapButton);
    sp->addLayout(swapRow);
    sp->addWidget(new QLabel(QStringLiteral("【注意】新規の部門登録以外では、必ずこの部門挿入や削除を行わないと、データが移動しません。"),
                             SwapPanel));
    auto* editRow = new QHBoxLayout;
    Button6 = button(SwapPanel, "Button6", QStringLiteral("部門挿入"));
    Button5 = button(SwapPanel, "Button5", QStringLiteral("部門削除"));
    editRow->addWidget(Button6);
    editRow->addWidget(Button5);
    sp->addLayout(editRow);
    left->addWidget(SwapPanel);

    auto* buttons = new QHBoxLayout;
    Button7 = button(this, "Button7", QStringLiteral("部門の新規追加"));
    Button9 = button(this, "Button9", QStringLiteral("エクセル出力"));
    // 操作説明: the help document's address is an installation setting; none set, nothing opens.
    Panel8 = button(this, "Panel8", QStringLiteral("操作説明"));
    // Checked once at build; the click handler asks again, so an address cleared later opens
    // nothing.
    Panel8->setEnabled(!core::helpAddress(QStringLiteral("部門登録")).isEmpty());
    connect(Panel8, &QPushButton::clicked, this, [] {
        const QString address = core::helpAddress(QStringLiteral("部門登録"));
        if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
    });
    Button2 = button(this, "Button2", QStringLiteral("実　行"), QStringLiteral("勘定科目の設定モードに入ります。"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("キャンセル"),
                     QStringLiteral("データフォルダを作成しないで終了します。"));
    for (QPushButton* b : {Panel8, Button7, Button9, Button2, BitBtn1}) buttons->addWidget(b);
    left->addLayout(buttons);

    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo5"));
    memo->setReadOnly(true);
    memo->setPlainText(QStringLiteral(
        "部門区分\n"
        "　上位階層（全体をまとめる部門）は 1\n"
        "　下位階層は 2～4\n"
        "入力区分\n"
        "　伝票の入力を行う部門のみに1\n"
        "\n"
        "例1　幼稚園が一つの法人\n"
        "　1 法人本部　区分 1　入力 1\n"
        "　2 さくら幼稚園　区分 1　入力 1\n"
        "例2　幼稚園が二つの法人\n"
        "　1 法人本部　区分 1　入力 1\n"
        "　2 幼稚園計　区分 1　入力 空白\n"
        "　3 ひかり幼稚園　区分 2　入力 1\n"
        "　4 みどり幼稚園　区分 2　入力 1"));
    // The memo takes two parts of the width against the left column's three.
    layout->addWidget(memo, 2);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(SwapButton, &QPushButton::clicked, this, [this] { SwapClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(EditTemplate, &QPushButton::clicked, this, [this] { EditTemplateClick(); });
    connect(Button9, &QPushButton::clicked, this, [this] { controls::GridToExcel(DBGrid1); });
    // typed_ gets the grid and three hooks: shows renders each department row as one text, e.g.
    // code 2, さくら幼稚園, 1, 1 as "2|さくら幼稚園|1|1"; write posts the grid and reports success; discard
    // puts back asLoaded_.
    typed_.watch(DBGrid1);
    typed_.shows = [this] {
        QStringList out;
        for (const QVariantList& r : readDepartments()) {
            QStringList cells;
            for (const QVariant& v : r) cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    typed_.write = [this] { return DBGrid1->postEdits(); };
    typed_.discard = [this] { putBackDepartments(); };
    resize(900, 600);
}

void TBumonM::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Once per showing: a message box or the spreadsheet export must not run the opening again.
    if (!opened_) {
        opened_ = true;
        opening();
    }
}

bool TBumonM::hasChart() {
    // An existing but empty kamoku counts as no chart, so the folder is treated as new.
    return aaa_.tableExists(QStringLiteral("kamoku")) && aaa_.rowCount(QStringLiteral("kamoku")) > 0;
}

void TBumonM::opening() {
    DeptContext ctx{aaa_, workFolder_, HeadPM1_, NaitoriMode_};
    try {
        // A locked year skips the folder preparation entirely, so NewDataFlag stays 0.
        if (!locked_) {
            const OpeningResult r = openDepartments(ctx);
            // Button2Click passes NewDataFlag == 1 to finishDepartments.
            NewDataFlag = r.newData ? 1 : 0;
            if (r.ratiosRebuilt) ui::Prompt::warning(depttext::RatiosRebuilt, this);
            // The work folder is opened as a Database of its own; its DMem rows without a GID are
            // deleted, and only when DMem exists.
            if (!workFolder_.isEmpty()) {
                db::Database www;
                www.open(workFolder_);
                if (www.tableExists(QStringLiteral("DMem")))
                    www.exec(QStringLiteral("DELETE FROM DMem WHERE GID IS NULL"));
            }
        }
    } catch (const db::DbError& e) {
        // After an error the dataset is still opened below, so the screen shows whatever BUMON
        // holds.
        ui::Prompt::error(e.message(), this);
    }
    // Row code 0 is hidden: only departments 1 and up are listed and edited.
    BumonTB.setFilter(QStringLiteral("code>0"));
    BumonTB.setFiltered(true);
    BumonTB.open();
    BumonTB.field(QStringLiteral("Bumonmei")).setDisplayLabel(QStringLiteral("部門の名称"));
    DBGrid1->setDataset(&BumonTB);
    // Codes are given by the commands, never typed.
    DBGrid1->addColumn(QStringLiteral("code")).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("Bumonmei"), QStringLiteral("部門の名称"), 30);
    DBGrid1->addColumn(QStringLiteral("F4"), QStringLiteral("部門区分"), 8);
    DBGrid1->addColumn(QStringLiteral("F1"), QStringLiteral("入力区分=1"), 8);
    DBGrid1->addColumn(QStringLiteral("F12"), QStringLiteral("集計=1")).visible = false;
    DBGrid1->setReadOnly(locked_);
    // A locked year shows its departments only: adding, inserting, deleting and moving them, or
    // 実　行 (which writes the departments and the chart), would rewrite it.
    for (QPushButton* b : {Button7, Button6, Button5, SwapButton, Button2}) b->setEnabled(!locked_);
    // Template1 is chosen on each opening; templateDir() maps it to KM/Data1.
    Template1->setChecked(true);
    const bool chart = hasChart();
    // No chart means a new folder: the template choice shows and the restructuring panel and its
    // warning hide; a folder with a chart shows the reverse.
    RadioGroup1->setVisible(!chart);
    SwapPanel->setVisible(chart);
    Label6->setVisible(chart);
    // A new folder takes the newest templates when the installation names a template server.
    if (!chart) chart::DownloadTemplateCharts(programDir_, templateUrl_);
    // The baseline is taken after the grid is set up, so nothing counts as typed at the start.
    asLoaded_ = readDepartments();
    typed_.loaded();
}

QList<QVariantList> TBumonM::readDepartments() const {
    // Without BUMON the list is empty, so the guard compares nothing and put-back restores
    // nothing.
    if (!aaa_.tableExists(QStringLiteral("BUMON"))) return {};
    // The column order fixes the indexes putBackDepartments uses: r[0] code, r[1] name, r[2] F4,
    // r[3] F1.
    return aaa_.rows(QStringLiteral("SELECT code, Bumonmei, F4, F1 FROM BUMON WHERE code > 0 ORDER BY code"));
}

void TBumonM::putBackDepartments() {
    // A locked screen has a read-only grid, so nothing can need putting back.
    if (locked_) return;
    try {
        // All rows are restored in one transaction, matched by code; an error rolls back with
        // nothing committed.
        db::Transaction tx(aaa_);
        for (const QVariantList& r : asLoaded_)
            aaa_.exec(QStringLiteral("UPDATE BUMON SET Bumonmei = ?, F4 = ?, F1 = ? WHERE code = ?"), {r[1], r[2], r[3], r[0]});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    // Reloads even after an error, so the grid shows the table as it now is, at the same code.
    reload(cursorCode());
}

void TBumonM::done(int r) {
    // 実行 has written the departments and made the folder: nothing is left to ask about.
    if (!flg && opened_ && !typed_.settle()) return;
    QDialog::done(r);
}

QString TBumonM::templateDir() const {
    // E.g. programDir "/opt/pel" with Template2 checked gives "/opt/pel/KM/Data2/".
    return programDir_ + (Template2->isChecked() ? QStringLiteral("/KM/Data2/") : QStringLiteral("/KM/Data1/"));
}

int TBumonM::cursorCode() const {
    // 0 stands for no current row; reload(0) then leaves the cursor where refresh puts it.
    if (!BumonTB.isActive() || BumonTB.isEmpty()) return 0;
    // field() is not const, hence the cast on a method that only reads.
    return const_cast<db::Dataset&>(BumonTB).field(QStringLiteral("code")).asInteger();
}

void TBumonM::reload(int code) {
    DBGrid1->refresh();
    // When no row has the code any more, e.g. after deleting the last department, the cursor goes
    // to the last row.
    if (code > 0 && !BumonTB.locate(QStringLiteral("code"), {code})) BumonTB.last();
}

// Insert, delete and swap rewrite every department's vouchers: like the main menu's commands that
// rewrite the year, they first take the exclusive use of the year's settings.
static bool takeExclusive(db::Database& aaa, db::ExclusiveLock& lock, QWidget* parent) {
    try {
        // A thrown error counts as refused; the lock lives in the caller's variable, held as long
        // as that command keeps it.
        lock = aaa.locks().tryExclusive(QStringLiteral("head"));
    } catch (const db::DbError&) {
    }
    if (lock) return true;
    ui::Prompt::show(kExclusive, parent);
    return false;
}

bool TBumonM::showResult(const DeptResult& r) {
    // Cancelled results and failures without a message stay silent; the caller still stops on
    // every failure.
    if (!r.ok && !r.cancelled && !r.message.isEmpty()) ui::Prompt::warning(r.message, this);
    return r.ok;
}

void TBumonM::Button7Click() {
    // Typed cells are posted first; if posting fails, the command does nothing.
    if (!DBGrid1->postEdits()) return;
    DeptContext ctx{aaa_, workFolder_, HeadPM1_, NaitoriMode_};
    const DeptResult r = addDepartment(ctx);
    if (!showResult(r)) return;
    // Pcode keeps the new department's code, so reload puts the cursor on it.
    Pcode = r.code;
    BitBtn1->setEnabled(false);
    // After an add, swap, insert and delete are no longer offered for the rest of this showing.
    SwapPanel->setVisible(false);
    reload(Pcode);
    // The restructured table becomes the new baseline, so the added row is not typed work.
    asLoaded_ = readDepartments();
    typed_.loaded();
    // The keys go where the highlight is: the new row's name is typed next.
    DBGrid1->setSelectedColumn(DBGrid1->columnOfField(QStringLiteral("Bumonmei")));
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TBumonM::Button6Click() {
    if (!DBGrid1->postEdits()) return;
    db::ExclusiveLock lock;
    // The lock is taken before the question, so a refused lock asks nothing.
    if (!takeExclusive(aaa_, lock, this)) return;
    if (!ui::Prompt::yesNo(QStringLiteral("カーソル行に部門を挿入できるようにします。実行してもいいですか。\n\n") +
                               kBackupWarning,
                           this))
        return;
    // Taken after the question: the department is inserted at the cursor row's code.
    Pcode = cursorCode();
    DeptContext ctx{aaa_, workFolder_, HeadPM1_, NaitoriMode_};
    if (!showResult(insertDepartment(ctx, Pcode))) return;
    BitBtn1->setEnabled(false);
    reload(Pcode);
    asLoaded_ = readDepartments();
    typed_.loaded();
}

void TBumonM::Button5Click() {
    if (!DBGrid1->postEdits()) return;
    db::ExclusiveLock lock;
    if (!takeExclusive(aaa_, lock, this)) return;
    // One department or none: the last department is never deleted.
    if (aaa_.scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON WHERE code > 0")).toInt() <= 1) {
        ui::Prompt::show(depttext::NothingToDelete, this);
        return;
    }
    // Deleting takes the department's vouchers with it: the question opens on いいえ.
    if (!ui::Prompt::yesNo(QStringLiteral("カーソルポインタがある部門を削除します。\n\n") + kBackupWarning, this,
                           ui::Icon::Question, ui::Answer::No))
        return;
    Pcode = cursorCode();
    DeptContext ctx{aaa_, workFolder_, HeadPM1_, NaitoriMode_};
    if (!showResult(deleteDepartment(ctx, Pcode))) return;
    BitBtn1->setEnabled(false);
    // When no row has Pcode any more, reload goes to the last row.
    reload(Pcode);
    asLoaded_ = readDepartments();
    typed_.loaded();
}

void TBumonM::SwapClick() {
    // An empty box ignores the click without a message.
    if (Bum1->text().isEmpty() || Bum2->text().isEmpty()) return;
    if (!DBGrid1->postEdits()) return;
    db::ExclusiveLock lock;
    if (!takeExclusive(aaa_, lock, this)) return;
    if (!ui::Prompt::yesNo(QStringLiteral("部門移動をします。実行してもいいですか。\n\n") + kBackupWarning, this))
        return;
    // a1COde and a2Code keep toInt values, 0 for text that is not a number; swapDepartments
    // receives the texts themselves.
    a1COde = Bum1->text().toInt();
    a2Code = Bum2->text().toInt();
    DeptContext ctx{aaa_, workFolder_, HeadPM1_, NaitoriMode_};
    if (!showResult(swapDepartments(ctx, Bum1->text(), Bum2->text()))) return;
    reload(cursorCode());
    asLoaded_ = readDepartments();
    typed_.loaded();
}

void TBumonM::Button2Click() {
    if (!DBGrid1->postEdits()) return;
    DeptContext ctx{aaa_, workFolder_, HeadPM1_, NaitoriMode_};
    // The callback asks depttext::ConfirmTemplate with a warning icon and hands the yes/no answer
    // back to finishDepartments.
    const DeptResult r = finishDepartments(ctx, NewDataFlag == 1, templateDir(), [this] {
        return ui::Prompt::yesNo(depttext::ConfirmTemplate, this, ui::Icon::Warning);
    });
    if (!r.ok) {
        showResult(r);
        // A cancel leaves the grid as it is; any other failure reloads at the cursor's code.
        if (!r.cancelled) reload(cursorCode());
        return;
    }
    ui::Prompt::show(r.message, this);
    // flg is set before accept(), so done() skips the typed-work guard.
    flg = true;
    accept();
}

bool TBumonM::eventFilter(QObject* watched, QEvent* e) {
    if (watched == TopPanel && e->type() == QEvent::MouseButtonDblClick) {
        TopPanelDblClick();
        // The double-click is consumed here and never reaches the label.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TBumonM::TopPanelDblClick() {
    // Shows the template choice and 科目編集 even on a folder with a chart, and hides 部門の新規追加; nothing
    // here hides them again.
    RadioGroup1->setVisible(true);
    EditTemplate->setVisible(true);
    Button7->setVisible(false);
}

void TBumonM::EditTemplateClick() {
    // The folder follows the radio choice at the time of the click.
    const QString dir = templateDir();
    try {
        // The template's tables are upgraded before the editor opens; after a database error the
        // editor does not open.
        chart::UpgradeTemplateTables(dir);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        return;
    }
    // The options carry the template folder, so the chart editor works on the template and not on
    // the data folder's chart.
    core::ScreenRegistry::open(QStringLiteral("Tkamoku"), this, ChartEditorOptions{dir});
}

void TBumonM::BitBtn1Click() {
    // reject() goes through done(), where the typed-work guard may still keep the dialog open.
    flg = false;
    reject();
}

}  // namespace pel::masters
