/*
 * The picker reads and edits the syohizeiset table through one dataset, which the navigator
 * buttons, the grid and the typed-work guard share. Every show seeds the table, reopens it on the
 * given database or the data module's, and rebuilds a two-column grid whose ID column is
 * read-only. Choosing posts the grid's edits and copies the current row's SkisaiID into gFlgX
 * before accepting. Every other way out clears gFlgX, and it first puts any unposted typing
 * through the guard.
 */
#include "journal/ui/Tsyohizeiset.h"

#include "controls/TLibGrid.h"
#include "journal/ui/GridTable.h"
#include "core/dm/DM.h"
#include "journal/RecordingExceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pel::journal {

Tsyohizeiset::Tsyohizeiset(QWidget* parent, db::Database* aaa)
    : QDialog(parent), aaa_(aaa), table_(new db::Dataset(this))
{
    setObjectName(QStringLiteral("syohizeiset"));
    setWindowTitle(QStringLiteral("syohizeiset"));
    setModal(true);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("消費税設定"), this));
    bar->addStretch();
    register_ = new QPushButton(QStringLiteral("伝票に登録"), this);
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    bar->addWidget(register_);
    bar->addWidget(close_);
    connect(register_, &QPushButton::clicked, this, &Tsyohizeiset::BtnRegistClick);
    connect(close_, &QPushButton::clicked, this, &Tsyohizeiset::BtnCloseClick);

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(new QLabel(QStringLiteral("下記名称は変更できます。"), page));

    // Navigator over the table: first, prior, next, last.
    auto* nav = new QHBoxLayout;
    const std::pair<const char*, void (db::Dataset::*)()> moves[] = {
        {"|◀", &db::Dataset::first}, {"◀", &db::Dataset::prior}, {"▶", &db::Dataset::next}, {"▶|", &db::Dataset::last}};
    for (const auto& [caption, move] : moves) {
        auto* b = new QToolButton(page);
        b->setText(QString::fromUtf8(caption));
        // Each button posts the grid first and moves only if that succeeded, so a refused name
        // keeps the current row.
        connect(b, &QToolButton::clicked, this, [this, m = move] {
            if (table_->isActive() && grid_->postEdits()) (table_->*m)();
        });
        nav->addWidget(b);
    }
    nav->addStretch();
    pageLayout->addLayout(nav);

    grid_ = new controls::TLibGrid(page);
    // Rows come only from the seeding, so the grid can neither add nor remove them.
    grid_->AllowInsert = false;
    grid_->AllowDelete = false;
    pageLayout->addWidget(grid_);
    tabs->addTab(page, QStringLiteral("帳簿のみの保存特例"));
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { BtnRegistClick(); });
    typed_.watch(grid_);
    // The guard stores typing by posting the grid. Its result tells the guard whether leaving may
    // go on.
    typed_.write = [this] { return grid_->postEdits(); };

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(tabs);
    resize(360, 360);
}

Tsyohizeiset::~Tsyohizeiset() = default;

void Tsyohizeiset::FormActivate()
{
    // Reset on each show, so a show that ends without a choice returns 0.
    gFlgX = 0;
    db::Database& aaa = aaa_ ? *aaa_ : core::DM().AAA();
    try {
        // Seeding can write. A read-only refusal is swallowed, but any other database error leaves
        // FormActivate and so leaves showEvent.
        seedRecordingExceptions(aaa);
    } catch (const db::DbError& e) {
        // A locked or view-only year: the picker shows what the table holds.
        if (e.kind() != db::DbError::Kind::ReadOnly) throw;
    }
    // Closed first, so a second show reopens the table on the database chosen now.
    table_->close();
    table_->setDatabase(&aaa);
    table_->setTableName(QStringLiteral("syohizeiset"));
    table_->open();
    // Columns are rebuilt on every show, after the dataset is open, so showing twice does not add
    // them twice.
    grid_->clearColumns();
    auto& id = grid_->addColumn(QStringLiteral("SkisaiID"), QStringLiteral("ID"), 4);
    id.readOnly = true;
    grid_->addColumn(QStringLiteral("Skisaimei"), QStringLiteral("記載事項等の名称"));
    grid_->setDataset(table_);
    grid_->applyColumns();
    // Column 1 is the name column, 記載事項等の名称.
    grid_->setColumnWidth(1, 200);
}

void Tsyohizeiset::showEvent(QShowEvent* e)
{
    FormActivate();
    QDialog::showEvent(e);
}

void Tsyohizeiset::choose()
{
    if (!grid_->postEdits()) return;
    // An empty table gives 0, the value for none. A failed post returns early and leaves gFlgX
    // unchanged.
    gFlgX = table_->isEmpty() ? 0 : table_->value(QStringLiteral("SkisaiID")).toInt();
}

void Tsyohizeiset::BtnRegistClick()
{
    choose();
    accept();
}

void Tsyohizeiset::BtnCloseClick()
{
    gFlgX = 0;
    reject();
}

void Tsyohizeiset::done(int r)
{
    // A name typed and not written is kept or dropped as the clerk answers; then the table closes.
    if (r != QDialog::Accepted && table_->isActive() && !typed_.settle()) return;
    // This runs for every result that gets this far, whether accepted or not.
    postAndClose(grid_, table_, this);
    // Cleared here, so Escape and the window's close button also return 0, as 閉じる does.
    if (r != QDialog::Accepted) gFlgX = 0;
    QDialog::done(r);
}

}  // namespace pel::journal
