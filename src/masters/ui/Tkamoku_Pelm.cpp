/*
 * A dialog that ties kamoku2 fund lines to kamoku3 activity-section lines: DBGrid1 shows kamoku2
 * by SNo with an editable 連結コード (FlgM), and DBGrid2 shows kamoku3 by ID. build lays out the
 * widgets and handlers in the constructor. The tables open only on the first show, through
 * opening, which may first fill an empty kamoku3 from the template. A double-click in DBGrid2
 * writes its ID into the current kamoku2 row's FlgM. Renumbering, printing and closing each post
 * pending grid edits first and stop if that fails; locked_ blocks the tie, the renumber and the
 * closing write.
 */
#include "masters/ui/Tkamoku_Pelm.h"

#include "controls/TLibGrid.h"
#include "masters/ui/ScreenButton.h"
#include "core/settings/ui/U_head.h"
#include "core/startup/DataLock.h"
#include "masters/tools/ActivityLinks.h"
#include "masters/tools/LinkListReport.h"
#include "platform/report/Document.h"
#include "platform/report/ui/Preview.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace pel::masters {

namespace {

const QColor kPaleGreen(0xED, 0xFE, 0xED);
const QColor kPaleBlue(0xE6, 0xF0, 0xFF);
const QString kHelpTopic = QStringLiteral("活動区分資金科目の設定");

}  // namespace

// locked_ is set when the caller asks for it or when the database itself is read-only.
Tkamoku_Pelm::Tkamoku_Pelm(db::Database& aaa, const QString& programDir, bool locked, QWidget* parent)
    : QDialog(parent), Table1(aaa), Table2(aaa), locked_(locked || aaa.isReadOnly()), aaa_(aaa),
      programDir_(programDir) {
    setWindowTitle(QStringLiteral("活動区分資金収支計算書の科目連結"));
    build();
}

// The Dataset members are destroyed before QDialog deletes the child grids, so the grids are
// detached first and never point at a destroyed dataset.
Tkamoku_Pelm::~Tkamoku_Pelm() {
    if (DBGrid1) DBGrid1->setDataset(nullptr);
    if (DBGrid2) DBGrid2->setDataset(nullptr);
}

void Tkamoku_Pelm::build() {
    auto* layout = new QVBoxLayout(this);
    auto* grids = new QGridLayout;
    grids->addWidget(new QLabel(QStringLiteral("資金収支科目"), this), 0, 0);
    grids->addWidget(new QLabel(QStringLiteral("活動区分資金収支計算書"), this), 0, 1);
    DBGrid1 = new controls::TLibGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->AllowInsert = false;
    DBGrid1->AllowDelete = false;
    DBGrid1->setEnterMode(controls::TLibGrid::EnterMode::NextRow);
    DBGrid2 = new controls::TLibGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // A double-click ties the current fund line; the lines are edited by typing.
    DBGrid2->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    grids->addWidget(DBGrid1, 1, 0);
    grids->addWidget(DBGrid2, 1, 1);
    layout->addLayout(grids, 1);

    auto* note = new QLabel(QStringLiteral("ダブルクリックすると、”連結コード”欄にIDの数値が入ります。"), this);
    note->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(note);
    auto* help = new QLabel(QStringList{
        QStringLiteral("活動区分資金科目の上でダブルクリックをすると、"),
        QStringLiteral("資金収支科目の”連結コード”欄にIDコードが書き"), QStringLiteral("込まれます。"),
        QStringLiteral("または、”連結コード”欄に直接IDコードを入力して"), QStringLiteral("も構いません。"),
        QStringLiteral("カーソルポインタのレコード位置を確認しながら連結"), QStringLiteral("させてください。"),
        QStringLiteral("活動区分計算書の規定科目は必要に応じて編"), QStringLiteral("集してください。")}
                                .join(QLatin1Char('\n')),
                            this);
    help->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(help);

    auto* buttons = new QHBoxLayout;
    Button1 = button(this, "Button1", QStringLiteral("IDのリナンバー"));
    Button1->setToolTip(QStringLiteral("この処理を実行すると、10刻みでリナンバリングされます。"));
    Button2 = button(this, "Button2", QStringLiteral("連結表印刷"));
    // 操作説明: the help document's address is an installation setting; none set, nothing opens.
    Panel8 = button(this, "Panel8", QStringLiteral("操作説明"));
    Panel8->setEnabled(!core::helpAddress(kHelpTopic).isEmpty());
    CloseButton = button(this, "CloseButton", QStringLiteral("閉じる"));
    for (QPushButton* b : {Button1, Button2, Panel8, CloseButton}) buttons->addWidget(b);
    layout->addLayout(buttons);
    Button1->setEnabled(!locked_);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Panel8, &QPushButton::clicked, this, [] {
        const QString address = core::helpAddress(kHelpTopic);
        if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
    });
    connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { DBGrid2DblClick(); });

    // Rows with a nonzero FlgA can never be edited, and every row is read-only when locked_ is
    // set.
    DBGrid1->RowReadOnly = [this](const controls::GridRow& r) { return locked_ || r.asInteger(QStringLiteral("FlgA")) != 0; };
    DBGrid1->OnGetCellParams = [](const controls::GridRow& r, const controls::GridColumn&, controls::CellParams& p) {
        if (r.asInteger(QStringLiteral("FlgA")) != 0) {
            p.foreground = Qt::blue;
            p.background = kPaleGreen;
        }
    };
    DBGrid2->OnGetCellParams = [](const controls::GridRow& r, const controls::GridColumn&, controls::CellParams& p) {
        if (r.asInteger(QStringLiteral("FlgA")) != 0) {
            p.foreground = Qt::blue;
            p.background = kPaleBlue;
        }
    };
    // Each grid writes its row as it is posted: an open cell is the typed work a way out asks about.
    typed_.watch(DBGrid1);
    typed_.watch(DBGrid2);
    // DBGrid1 is posted first; because && short-circuits, DBGrid2 is posted only when DBGrid1
    // succeeded.
    typed_.write = [this] { return DBGrid1->postEdits() && DBGrid2->postEdits(); };
    resize(1100, 680);
}

void Tkamoku_Pelm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // opened_ makes opening run on the first show only, so hiding and showing the dialog again
    // does not reopen the tables or refill the template.
    if (!opened_) {
        opened_ = true;
        opening();
    }
}

void Tkamoku_Pelm::opening() {
    // An empty statement table takes the installed template's lines; a view-only screen leaves it.
    if (!locked_ && aaa_.rowCount(QStringLiteral("kamoku3")) == 0) {
        try {
            // A false return shows the template failure message and a DbError shows its own text;
            // in both cases the tables below still open, possibly with an empty kamoku3.
            if (!chart::fillActivityLinesFromTemplate(aaa_, programDir_))
                ui::Prompt::show(chart::templateFetchFailedMessage(), this);
        } catch (const db::DbError& e) {
            ui::Prompt::show(e.message(), this);
        }
    }
    // kamoku2 is ordered by SNo and kamoku3 by ID, the order in which each grid lists its lines.
    Table1.setTableName(QStringLiteral("kamoku2"));
    Table1.setIndexFieldNames(QStringLiteral("SNo"));
    Table1.open();
    Table2.setTableName(QStringLiteral("kamoku3"));
    Table2.setIndexFieldNames(QStringLiteral("ID"));
    Table2.open();
    // The grids are bound after both tables are open, so the columns attach to live datasets.
    bindGrids();
    Table1.first();
    Table2.first();
}

void Tkamoku_Pelm::bindGrids() {
    DBGrid1->setDataset(&Table1);
    DBGrid1->clearColumns();
    // Only FlgM is editable in DBGrid1; FlgA stays as a hidden column and is not shown.
    DBGrid1->addColumn(QStringLiteral("SNo"), {}, 6).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("科目名"), {}, 30).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("FlgM"), QStringLiteral("連結コード"), 8, QStringLiteral("#,#"));
    DBGrid1->addColumn(QStringLiteral("FlgA")).visible = false;
    DBGrid1->setFixedCols(2);
    DBGrid1->setReadOnly(locked_);
    DBGrid1->applyColumns();

    DBGrid2->setDataset(&Table2);
    DBGrid2->clearColumns();
    for (const char* f : {"ID", "科目名", "FlgA", "FlgB", "FlgC", "FlgM"})
        DBGrid2->addColumn(QString::fromUtf8(f));
    DBGrid2->setReadOnly(locked_);
    DBGrid2->applyColumns();
}

void Tkamoku_Pelm::DBGrid2DblClick() {
    // There is nothing to tie when locked or when either table has no row.
    if (locked_ || Table1.isEmpty() || Table2.isEmpty()) return;
    // DBGrid2's open cell is posted first, so the ID and FlgA read below are the saved values; a
    // failed post stops here.
    if (!DBGrid2->postEdits()) return;
    try {
        Table1.edit();
        // The tie is written only when the fund line's FlgA is 0 and not null and the kamoku3
        // line's FlgA is 0. For example, a kamoku3 line with FlgA=1 leaves FlgM unchanged, but the
        // row is still posted and the cursor still moves on.
        if (Table1.field(QStringLiteral("FlgA")).asInteger() == 0 && !Table1.field(QStringLiteral("FlgA")).isNull() &&
            Table2.field(QStringLiteral("FlgA")).asInteger() == 0)
            Table1.field(QStringLiteral("FlgM")).setAsInteger(Table2.field(QStringLiteral("ID")).asInteger());
        Table1.post();
    } catch (const db::DbError& e) {
        // The cancel has its own try, so a second failure cannot replace the message of the first;
        // the cursor stays on the failed row.
        try {
            Table1.cancel();
        } catch (const db::DbError&) {
        }
        ui::Prompt::show(e.message(), this);
        return;
    }
    // Moving to the next fund line lets repeated double-clicks tie consecutive lines in SNo order.
    Table1.next();
    DBGrid1->setFocus();
}

void Tkamoku_Pelm::Button1Click() {
    // Button1 is disabled when locked_ is set, but a direct call still reaches this check and gets
    // the lock message.
    if (locked_) {
        ui::Prompt::show(core::lockedMessage(QStringLiteral("kamoku3")), this);
        return;
    }
    // Typed cells are saved before asking, so the renumber works on the posted IDs.
    if (!DBGrid1->postEdits() || !DBGrid2->postEdits()) return;
    if (!ui::Prompt::yesNo(QStringLiteral("ID番号が10刻みでリナンバーされます。"), this)) return;
    try {
        chart::renumberActivityIds(aaa_);
    } catch (const db::DbError& e) {
        ui::Prompt::show(e.message(), this);
    }
    // Both grids are refreshed even after a failure, so they show whatever the database now holds.
    DBGrid1->refresh();
    DBGrid2->refresh();
}

void Tkamoku_Pelm::Button2Click() {
    // The FlgM edits are posted so the printed link list includes them.
    if (!DBGrid1->postEdits()) return;
    report::Document doc;
    QString error;
    if (!chart::prepareLinkList(aaa_, doc, &error)) {
        ui::Prompt::show(error, this);
        return;
    }
    // The preview is modal, and doc lives on this stack frame until exec returns.
    report::Preview preview(doc, QStringLiteral("kamoku_Pelm_renkei"), this);
    preview.exec();
}

void Tkamoku_Pelm::reject() {
    // settle returning false keeps the dialog open with the typed work still in place.
    if (!typed_.settle()) return;
    if (!locked_) {
        if (!DBGrid1->postEdits() || !DBGrid2->postEdits()) return;
        try {
            // A DbError here is shown, but the dialog still closes.
            chart::closeActivityLinks(aaa_);
        } catch (const db::DbError& e) {
            ui::Prompt::show(e.message(), this);
        }
    }
    QDialog::reject();
}

}  // namespace pel::masters
