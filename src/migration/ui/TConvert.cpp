/*
 * Shows, on four tabs, the tables that link old codes to new ones for accounts (BS/PL), fund lines
 * (CF), sub-accounts and departments, each beside a read-only list of the new items. A
 * double-click on a new item writes the link for the current old row and moves on. The top buttons
 * load the old CSV files, convert the data chosen by the option buttons, export the current link
 * grid or delete the links. Every command goes through run(), which posts pending grid edits,
 * shows a database error and refreshes all eight grids. When LockFlg is 1 or either database is
 * read-only, the writing buttons are disabled and the link grids are read-only.
 */
#include "migration/ui/TConvert.h"

#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/dm/SharedState.h"
#include "migration/convert/ConvLinks.h"
#include "migration/convert/OlderGeneration.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Tell.h"

#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pel::migration {

namespace {

// One tab: the link table on the left and the table of new items on the right, each with the
// columns shown. Its index in kTabs is the tab index used by links_, news_ and newDoubleClick.
struct TabLayout {
    const char* caption;
    const char* linkTable;
    const char* linkHeading;
    QStringList linkColumns;
    const char* newTable;
    const char* newHeading;
    QStringList newColumns;
};

const TabLayout kTabs[4] = {
    {"新旧コード連結(BS/PL)", "Convkamoku", "旧勘定科目",
     {"code", "科目名", "FlgA", "FlgB", "FlgC", "Ncode", "N科目名", "NFlgA", "NFlgB", "NFlgC"}, "kamoku", "新勘定科目",
     {"code", "科目名", "FlgA", "FlgB", "FlgC"}},
    {"新旧コード連結(CF)", "Convkamoku2", "旧資金収支科目",
     {"SNo", "科目名", "FlgA", "FlgB", "FlgC", "NSNo", "N科目名", "NFlgA", "NFlgB", "NFlgC"}, "kamoku2", "新資金収支科目",
     {"SNo", "科目名", "FlgA", "FlgB", "FlgC"}},
    {"補助科目連結", "Convhojokamoku", "旧補助科目",
     {"kamoku_CD", "hojo_CD", "補助科目名", "Nkamoku_CD", "Nhojo_CD", "N補助科目名"}, "hojokamoku", "新補助科目",
     {"kamoku_CD", "hojo_CD", "補助科目名"}},
    {"部門連結", "ConvBUMON", "旧部門", {"code", "Bumonmei", "Ncode", "NBumonmei"}, "BUMON", "新部門", {"code", "Bumonmei"}},
};

// Each option's button id is its index here and is what runConversion receives; 6 (伝票) is the one
// that warns first.
const QStringList kOptions = {QStringLiteral("繰越金・前年実績"), QStringLiteral("予算"),       QStringLiteral("科目の学習箱L"),
                              QStringLiteral("科目の学習箱R"),    QStringLiteral("摘要名の学習箱"), QStringLiteral("雛形"),
                              QStringLiteral("伝票"),             QStringLiteral("前年度予算のみ"), QStringLiteral("消費収支予算")};

}  // namespace

TConvert::TConvert(db::Database& aaa, db::Database& www, core::SharedState& st, const QString& convFolder, QWidget* parent)
    : QDialog(parent), aaa_(aaa), www_(www), st_(st), conv_(convFolder)
{
    setWindowTitle(QStringLiteral("カデナからのデータ変換"));
    setObjectName(QStringLiteral("Convert"));
    setWindowState(Qt::WindowMaximized);
    // Computed once: a lock taken after opening does not change which buttons are enabled.
    const bool writable = st_.LockFlg != 1 && !aaa_.isReadOnly() && !www_.isReadOnly();
    auto* layout = new QVBoxLayout(this);

    auto addButton = [this](QLayout* to, const QString& caption, auto slot, bool writes) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, slot);
        to->addWidget(b);
        buttons_.push_back(b);
        // The writes property is read at the end of the constructor to disable writing buttons on
        // a year that is not writable; 閉じる and CSV出力 stay usable.
        b->setProperty("writes", writes);
        return b;
    };
    auto* top = new QHBoxLayout;
    addButton(top, QStringLiteral("旧データのCSV取込"), [this] { Button4Click(); }, true);
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    options_ = new QButtonGroup(this);
    for (int i = 0; i < kOptions.size(); ++i) {
        auto* r = new QRadioButton(kOptions[i], box);
        options_->addButton(r, i);
        // Options fill three rows down, then the next column, so option 6 lands in row 0, column
        // 2.
        grid->addWidget(r, i % 3, i / 3);
    }
    top->addWidget(box);
    addButton(top, QStringLiteral("カデナデータからの変換"), [this] { Button1Click(); }, true);
    addButton(top, QStringLiteral("CSV出力"), [this] { Button2Click(); }, false);
    addButton(top, QStringLiteral("連結テーブル削除"), [this] { Button3Click(); }, true);
    addButton(top, QStringLiteral("閉じる"), [this] { close(); }, false);
    top->addStretch();
    layout->addLayout(top);

    pages_ = new QTabWidget(this);
    for (int t = 0; t < 4; ++t) {
        const TabLayout& s = kTabs[t];
        auto* page = new QWidget(pages_);
        auto* pl = new QVBoxLayout(page);
        auto* bar = new QHBoxLayout;
        if (t == 0) {
            addButton(bar, QStringLiteral("科目名複写"), [this] { run([this] { copyNames(aaa_, 0); }); }, true);
            addButton(bar, QStringLiteral("消費税複写"), [this] { run([this] { copyTaxCategories(aaa_); }); }, true);
        } else if (t == 1) {
            addButton(bar, QStringLiteral("連結複写"), [this] { run([this] { copyFundLinks(aaa_); }); }, true);
            addButton(bar, QStringLiteral("科目名複写"), [this] { run([this] { copyNames(aaa_, 1); }); }, true);
        } else if (t == 2) {
            addButton(bar, QStringLiteral("科目名複写"), [this] { run([this] { copyNames(aaa_, 2); }); }, true);
        }
        bar->addStretch();
        pl->addLayout(bar);
        auto* sides = new QHBoxLayout;
        for (int side = 0; side < 2; ++side) {
            auto* col = new QVBoxLayout;
            col->addWidget(new QLabel(QString::fromUtf8(side == 0 ? s.linkHeading : s.newHeading), page));
            auto* g = new controls::TLibXGrid(page);
            auto* ds = new db::Dataset(aaa_, this);
            ds->setTableName(QString::fromUtf8(side == 0 ? s.linkTable : s.newTable));
            // Width goes by name length in UTF-16 units: "Bumonmei" (8) gets 16, while "code" (4)
            // and "科目名" (3) get 6.
            for (const QString& f : side == 0 ? s.linkColumns : s.newColumns) g->addColumn(f, f, f.size() > 5 ? 16 : 6);
            if (side == 1) {
                ds->setReadOnly(true);
                g->setReadOnly(true);
                g->setRowSelect(true);
                news_[size_t(t)] = g;
                newData_[size_t(t)] = ds;
                connect(g, &QAbstractItemView::doubleClicked, this, [this, t] { newDoubleClick(t); });
            } else {
                // With beforeInsert refusing, the grid cannot add rows; link rows change only
                // through edits, the double-click and the commands.
                ds->beforeInsert = [](db::Dataset&) { return false; };
                g->setReadOnly(!writable);
                links_[size_t(t)] = g;
                linkData_[size_t(t)] = ds;
                // Each link grid is watched for Enter, and its pending edits count as typed work.
                g->installEventFilter(this);
                typed_.watch(g);
            }
            col->addWidget(g, 1);
            sides->addLayout(col, side == 0 ? 3 : 2);
        }
        pl->addLayout(sides, 1);
        pages_->addTab(page, QString::fromUtf8(s.caption));
    }
    typed_.write = [this] {
        // Stops at the first grid that refuses to post, so closing stays blocked while any edit
        // cannot be stored.
        for (auto* g : links_)
            if (!g->postEdits()) return false;
        return true;
    };
    // A double-click on the old departments links like one on the new ones.
    connect(links_[3], &QAbstractItemView::doubleClicked, this, [this] { newDoubleClick(3); });
    layout->addWidget(pages_, 1);
    // Opens on the fund-line tab.
    pages_->setCurrentIndex(1);

    for (QPushButton* b : buttons_)
        if (b->property("writes").toBool()) b->setEnabled(writable);
    for (int t = 0; t < 4; ++t) {
        linkData_[size_t(t)]->open();
        newData_[size_t(t)]->open();
        links_[size_t(t)]->setDataset(linkData_[size_t(t)]);
        news_[size_t(t)]->setDataset(newData_[size_t(t)]);
    }
}

TConvert::~TConvert()
{
    // Unbinds each grid before Qt deletes the children, so no grid is left bound to a deleted
    // dataset.
    for (int t = 0; t < 4; ++t) {
        links_[size_t(t)]->setDataset(nullptr);
        news_[size_t(t)]->setDataset(nullptr);
    }
}

QPushButton* TConvert::button(const QString& caption) const
{
    // Several tabs share a caption (科目名複写 on three of them). The button on the visible tab wins,
    // then any button with that caption, and nullptr when none has it.
    for (QPushButton* b : buttons_)
        if (b->text() == caption && b->isVisibleTo(this)) return b;
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

void TConvert::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // activated_ makes FormActivate run on the first activation only.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TConvert::FormActivate()
{
    bool bad = false;
    // The link check runs only when aaa_ is writable and not locked. A database error is shown and
    // leaves bad false.
    if (!aaa_.isReadOnly() && st_.LockFlg != 1) {
        try {
            bad = checkAccountLinks(aaa_);
        } catch (const db::DbError& e) {
            ui::Prompt::error(e.message(), this);
        }
    }
    refreshAll();
    linkData_[0]->first();
    // The warning comes after the refresh, so the grids already show the state it describes.
    if (bad) ui::Prompt::show(kMsgBadAccountLinks, this);
}

void TConvert::refreshAll()
{
    for (int t = 0; t < 4; ++t) {
        links_[size_t(t)]->refresh();
        news_[size_t(t)]->refresh();
    }
}

void TConvert::run(const std::function<void()>& command)
{
    // Edits are posted first so the command works on stored rows; the refresh follows even after
    // an error.
    for (auto* g : links_) g->postEdits();
    try {
        command();
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    refreshAll();
}

void TConvert::newDoubleClick(int tab)
{
    if (st_.LockFlg == 1 || aaa_.isReadOnly()) return;
    db::Dataset& link = *linkData_[size_t(tab)];
    db::Dataset& target = *newData_[size_t(tab)];
    // With either side empty there is nothing to link.
    if (link.isEmpty() || target.isEmpty()) return;
    links_[size_t(tab)]->postEdits();
    QString message;
    QVariant at;
    try {
        switch (tab) {
        case 0:
            at = link.field(QStringLiteral("code")).value();
            message = linkAccount(aaa_, at.toString(), target.field(QStringLiteral("code")).asString());
            break;
        case 1:
            at = link.field(QStringLiteral("SNo")).value();
            message = linkFundLine(aaa_, at.toInt(), target.field(QStringLiteral("SNo")).asInteger());
            break;
        case 2:
            linkSubAccount(aaa_, link.field(QStringLiteral("kamoku_CD")).asString(), link.field(QStringLiteral("hojo_CD")).asString(),
                           target.field(QStringLiteral("kamoku_CD")).asString(), target.field(QStringLiteral("hojo_CD")).asString());
            break;
        case 3:
            linkDepartment(aaa_, link.field(QStringLiteral("code")).asInteger(), target.field(QStringLiteral("code")).asInteger());
            break;
        }
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        return;
    }
    // A message from linkAccount or linkFundLine is shown and the cursor stays where it was; tabs
    // 2 and 3 never set one.
    if (!message.isEmpty()) {
        ui::Prompt::show(message, this);
        return;
    }
    const int recNo = link.recNo();
    links_[size_t(tab)]->refresh();
    if (tab <= 1) {
        // On to the next old row of level 0 or 10; after the last such row the grid stays.
        const QVariant next = nextLinkRow(aaa_, tab == 1, at);
        if (!next.isNull()) link.locate(tab == 1 ? QStringLiteral("SNo") : QStringLiteral("code"), {next});
        else link.locate(tab == 1 ? QStringLiteral("SNo") : QStringLiteral("code"), {at});
    } else {
        // Sub-accounts and departments step one row. A recNo of 7 with 7 records gives min(8, 7),
        // which stays on the last row.
        link.setRecNo(std::min(recNo + 1, link.recordCount()));
    }
}

bool TConvert::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && (watched == links_[0] || watched == links_[2] || watched == links_[1])) {
            // An unlinked row shows no new name.
            const bool fund = watched == links_[1];
            db::Dataset& ds = fund ? *linkData_[1] : *linkData_[0];
            if (!ds.isEmpty() && st_.LockFlg != 1 && !aaa_.isReadOnly()) {
                const QString key = fund ? QStringLiteral("NSNo") : QStringLiteral("Ncode");
                if (ds.field(key).asString().isEmpty()) {
                    // A browsing dataset is put into edit first. The key still goes on to the base
                    // filter and the grid.
                    if (ds.state() == db::Dataset::State::Browse) ds.edit();
                    ds.field(QStringLiteral("N科目名")).clear();
                }
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TConvert::done(int r)
{
    // 閉じる calls close(), which reaches done through reject, so every way out passes here; a Stay
    // answer keeps the dialog open.
    if (!typed_.settle()) return;
    QDialog::done(r);
}

void TConvert::Button1Click()
{
    const int option = options_->checkedId();
    // checkedId is -1 while no option is chosen, and then nothing runs.
    if (option < 0) return;
    // The warning for 伝票 comes before the run, and only when the Conv folder exists.
    if (option == 6 && QDir(conv_).exists()) ui::Prompt::show(kMsgRenumberAfter, this);
    ConvertOutcome out;
    // A database error inside runConversion is shown by run, and out then keeps its initial value.
    run([&] { out = runConversion(option, conv_, aaa_, www_); });
    ui::tell(out.shown, this);
    // An error takes the place of the report, so only one of the two is shown.
    if (!out.error.isEmpty()) ui::Prompt::show(out.error, this);
    else if (!out.report.isEmpty()) ui::Prompt::show(out.report, this);
}

void TConvert::Button2Click()
{
    // Exports the link grid of the current tab, never the new-items side.
    controls::GridToExcel(links_[size_t(pages_->currentIndex())]);
}

void TConvert::Button3Click()
{
    if (!ui::Prompt::yesNo(kMsgDeleteLinks, this, ui::Icon::Warning)) return;
    run([this] { deleteLinks(aaa_); });
}

void TConvert::Button4Click()
{
    QString message;
    ui::Messages shown;
    // shown collects the messages loadLinkFiles raises, and they are told after the refresh; the
    // returned message, if any, follows them.
    run([&] { message = loadLinkFiles(aaa_, www_, conv_, &shown); });
    ui::tell(shown, this);
    if (!message.isEmpty()) ui::Prompt::show(message, this);
}

}  // namespace pel::migration
