#include "statements/ui/TkatudoShikin.h"

#include "controls/DocumentOpener.h"
#include "controls/FocusNav.h"
#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "controls/TypedWork.h"
#include "core/dm/DM.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/settings/ui/U_head.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"
#include "statements/annex/KatudoShikin.h"
#include "statements/annex/KatudoShikinPrint.h"
#include "statements/ui/AnnexScreen.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::statements {

using pel::controls::TLibXGrid;

TkatudoShikin::TkatudoShikin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("katudoShikin"));
    setWindowTitle(QStringLiteral("活動区分資金収支計算書"));
    auto& dm = pel::core::DM();
    locked_ = dm.state().LockFlg == 1;
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;

    Table1 = new pel::db::Dataset(dm.WWW(), this);
    Table1->setTableName(QStringLiteral("kamoku3"));
    Table1->setIndexFieldNames(QStringLiteral("ID"));
    DBGrid1 = new TLibXGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(Table1);
    DBGrid1->AllowInsert = false;
    DBGrid1->AllowDelete = false;
    // Amounts are typed down the lines: Enter goes to the line below, never into FlgA beside (where
    // the next amount typed would be taken for a level).
    DBGrid1->setEnterMode(pel::controls::TLibGrid::EnterMode::NextRow);
    DBGrid1->addColumn(QStringLiteral("ID"), QStringLiteral("ID"), 6).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("科目名"), QStringLiteral("科目名"), 30).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("残高合計"), QStringLiteral("金　　額"), 14, QStringLiteral("#,#"));
    DBGrid1->addColumn(QStringLiteral("FlgA"), QStringLiteral("FlgA"), 5);
    DBGrid1->setRowColor2(QColor(0xF4, 0xF4, 0xF4));
    // Headings and totals are worked out, never typed: blue on pale green and read-only.
    DBGrid1->OnGetCellParams = [](const pel::controls::GridRow& row, const pel::controls::GridColumn&,
                                  pel::controls::CellParams& p) {
        if (row.asInteger(QStringLiteral("FlgA")) != 0) {
            p.foreground = Qt::blue;
            p.background = QColor(0xED, 0xFE, 0xED);
        }
    };
    DBGrid1->RowReadOnly = [this](const pel::controls::GridRow& row) {
        return locked_ || row.asInteger(QStringLiteral("FlgA")) != 0;
    };
    DBGrid1->setReadOnly(locked_);
    // Only detail lines are typed, and they stay detail lines: a level slip would take the line's
    // amount out of every sum without a word. The level is refused as it is typed, so the line
    // keeps its level and its cell takes keys again at once; the check before the write covers
    // whatever else might change it.
    DBGrid1->CellRefusal = [](const pel::controls::GridColumn& column, const QVariant& typed) {
        const QString text = typed.toString().trimmed();
        if (column.field != QLatin1String("FlgA") || text.isEmpty()) return QString();
        // What the field cannot hold it refuses itself, in its own words.
        bool held = false;
        const int level = text.toShort(&held);
        return !held || katudoLevelAllowed(level) ? QString() : kKatudoLevelRefused.arg(level);
    };
    Table1->beforePost = [this](pel::db::Dataset& ds) {
        const int level = ds.field(QStringLiteral("FlgA")).asInteger();
        if (katudoLevelAllowed(level)) return true;
        pel::controls::beep();
        pel::ui::Prompt::show(kKatudoLevelRefused.arg(level), this);
        return false;
    };
    typed_.watch(DBGrid1);
    typed_.write = [this] { return DBGrid1->postEdits(); };
    body->addWidget(DBGrid1, 1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Every adjusting line reaches 教育活動's 調整勘定等 (one 未払金 account cannot tell what it was
    // for): the note tells the clerk to move the facility and other ones by hand here.
    Memo1->setPlainText(QStringLiteral("金額は資金収支計算書から連結コードにより\n"
                                       "自動的に代入されますが、\n"
                                       "必要に応じて金額を編集して印刷をすることも\n"
                                       "可能です。\n"
                                       "\n"
                                       "金額を変更した場合は、”計算”ボタンを押して\n"
                                       "ください。\n"
                                       "\n"
                                       "調整勘定等（未払金・前払金・未収入金・前受金）は\n"
                                       "すべて教育活動に集計されます。\n"
                                       "施設設備や借入金などに係るものは、\n"
                                       "教育活動の調整勘定等から差し引き、\n"
                                       "施設整備等活動またはその他の活動の\n"
                                       "調整勘定等に金額を入力してください。\n"
                                       "\n"
                                       "変更した金額は保存されません。\n"
                                       "画面を開くたびに資金収支計算書から\n"
                                       "集計し直されますので、閉じる前に\n"
                                       "印刷してください。"));
    body->addWidget(Memo1);
    top->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        buttons->addWidget(b);
        return b;
    };
    BtnCalc = button("計　　算");
    BtnPrint = button("印　　刷");
    BtnExcel = button("エクセル出力");
    BtnHelp = button("操作説明");
    BtnClose = button("閉じる");
    top->addLayout(buttons);

    // A button pressed while a box is open (the grid's refusal of a typed value, say) does
    // nothing: the grid is still in the middle of that edit.
    auto onClick = [this](QPushButton* b, auto fn) {
        connect(b, &QPushButton::clicked, this, [fn] {
            if (!pel::ui::Prompt::isOpen()) fn();
        });
    };
    onClick(BtnCalc, [this] { calculate(); });
    onClick(BtnPrint, [this] { print(); });
    onClick(BtnExcel, [this] { pel::controls::GridToExcel(DBGrid1); });
    BtnHelp->setEnabled(!pel::core::helpAddress(QStringLiteral("TkatudoShikin")).isEmpty());
    onClick(BtnHelp, [] {
        const QString address = pel::core::helpAddress(QStringLiteral("TkatudoShikin"));
        if (!address.isEmpty()) pel::controls::openDocument(address);
    });
    onClick(BtnClose, [this] { reject(); });
    resize(900, 640);
}

TkatudoShikin::~TkatudoShikin() = default;

void TkatudoShikin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (activated_) return;
    activated_ = true;
    auto& dm = pel::core::DM();
    openKatudoShikin(dm.AAA(), dm.WWW());
    filled_ = katudoLines(dm.WWW());
    Table1->open();
    DBGrid1->refresh();
    Table1->first();
    if (!katudoClosing(dm.WWW()).agrees()) pel::ui::Prompt::show(kKatudoUnbalancedMessage, this);
}

void TkatudoShikin::calculate()
{
    if (!DBGrid1->postEdits()) return;
    // The cursor stays on the line and column the clerk was on.
    const QVariant id = Table1->isActive() && !Table1->isEmpty() ? Table1->value(QStringLiteral("ID")) : QVariant();
    const int column = DBGrid1->selectedColumn();
    SumSections(pel::core::DM().WWW());
    DBGrid1->refresh();
    if (id.isNull() || !Table1->locate(QStringLiteral("ID"), {id})) Table1->first();
    if (column >= 0) DBGrid1->setSelectedColumn(column);
}

void TkatudoShikin::print()
{
    if (!DBGrid1->postEdits()) return;
    showAnnexPrint(this, [] { return setupKatudoShikinPrint(pel::core::DM()); });
}

bool TkatudoShikin::amountsChanged()
{
    return Table1->isActive() && katudoLines(pel::core::DM().WWW()) != filled_;
}

void TkatudoShikin::done(int r)
{
    if (pel::ui::Prompt::isOpen()) return;
    if (Table1->isActive() && (!typed_.settle() || !DBGrid1->postEdits())) return;
    // The statement is filled again at every opening: corrections live only as long as the screen.
    if (amountsChanged()) {
        switch (pel::ui::Prompt::yesNoCancel(kKatudoChangedQuestion, this)) {
        case pel::ui::Answer::Yes:
            print();
            break;
        case pel::ui::Answer::No:
            break;
        default:
            return;
        }
    }
    Table1->close();
    QDialog::done(r);
}

}  // namespace pel::statements
