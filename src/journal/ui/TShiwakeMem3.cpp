/*
 * A dialog over the DMemH table of template heads, which works in one of two modes chosen by
 * shinki. In selection mode it copies the lines of the head under the cursor into the voucher. In
 * registration mode heads can be added, renamed and deleted, and the voucher's lines are stored
 * under one of them. showEvent runs FormActivate, which prepares the tables, shows the controls of
 * the mode, reopens heads_ and applies the listing filter. The navigator, the grid's Enter hook
 * and the buttons all act on heads_. done settles unposted typing, closes the heads and saves the
 * listing and amount choices.
 */
#include "journal/ui/TShiwakeMem3.h"

#include "controls/GridToExcel.h"
#include "controls/GridModel.h"
#include "controls/KeyAccess.h"
#include "controls/TLibGrid.h"
#include "journal/ui/GridTable.h"
#include "controls/TLibMail.h"
#include "core/startup/InstallSettings.h"
#include "core/dm/SharedState.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Tell.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pel::journal {

namespace {

// The hidden strip that runs the repair on a double-click: a maintenance door, not a command the
// Tab order offers.
class DoubleClickLabel : public QLabel {
public:
    DoubleClickLabel(const QString& text, QWidget* parent, std::function<void()> action)
        : QLabel(text, parent), action_(std::move(action)) {}

protected:
    // The action runs on every double-click, and the event is not passed on to QLabel.
    void mouseDoubleClickEvent(QMouseEvent*) override { action_(); }

private:
    std::function<void()> action_;
};

}  // namespace

TShiwakeMem3::TShiwakeMem3(db::Database& www, db::Database& hm, core::SharedState& state, VoucherState& voucher,
                           QWidget* parent)
    : QDialog(parent), www_(www), hm_(hm), state_(state), voucher_(voucher), heads_(new db::Dataset(this))
{
    setObjectName(QStringLiteral("ShiwakeMem3"));
    setWindowTitle(QStringLiteral("仕訳の雛型"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    // Navigator over the heads: first, prior, next, last, insert, delete, edit, post, cancel.
    navigator_ = new QWidget(this);
    auto* nav = new QHBoxLayout(navigator_);
    nav->setContentsMargins(0, 0, 0, 0);
    // Each cursor move first posts pending grid edits, and stays where it is if that post fails.
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"|◀", [this] { if (grid_->postEdits()) heads_->first(); }},
        {"◀", [this] { if (grid_->postEdits()) heads_->prior(); }},
        {"▶", [this] { if (grid_->postEdits()) heads_->next(); }},
        {"▶|", [this] { if (grid_->postEdits()) heads_->last(); }},
        {"＋", [this] { AddHead(); }},
        {"－", [this] { DeleteHead(); }},
        {"▲", [this] { EditHead(); }},
        {"✓", [this] { grid_->postEdits(); }},
        {"✕", [this] { grid_->cancelEdits(); }},
    };
    for (const auto& [caption, action] : moves) {
        auto* b = new QToolButton(navigator_);
        b->setText(QString::fromUtf8(caption));
        connect(b, &QToolButton::clicked, this, action);
        nav->addWidget(b);
    }
    nav->addStretch();
    layout->addWidget(navigator_);
    auto* guide = new QLabel(QStringLiteral("↓キーを押して追加登録が出来ます。登録したい場所にカーソルポインタを"
                                            "移動させて、「登録」ボタンを押してください。"),
                             this);
    guide->setWordWrap(true);
    layout->addWidget(guide);
    auto* help = new QLabel(QStringLiteral("詳細説明、ここをダブルクリック"), this);
    controls::actAsButton(help, [this] { HelpDblClick(); });
    layout->addWidget(help);

    grid_ = new controls::TLibGrid(this);
    grid_->setEnterMode(controls::TLibGrid::EnterMode::NextColumnThenRow);
    grid_->OnEnter = [this](controls::TLibGrid& g) {
        // A number typed below 10000 moves into the listed department's block.
        const auto state = heads_->state();
        if (g.currentIndex().column() == 0 &&
            (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert)) {
            db::Field& id = heads_->field(QStringLiteral("ID"));
            // A null ID is left untouched. Any other ID is rewritten through templateId with the
            // current idBase_.
            if (!id.value().isNull()) id.setAsInteger(templateId(int(id.value().toLongLong()), idBase_));
        }
        return false;
    };
    layout->addWidget(grid_, 1);
    typed_.watch(grid_);
    // settle in done uses this write, so keeping the typed text means posting the grid.
    typed_.write = [this] { return grid_->postEdits(); };

    auto* choices = new QHBoxLayout;
    listingBox_ = new QGroupBox(QStringLiteral("選択"), this);
    auto* lb = new QHBoxLayout(listingBox_);
    listAll_ = new QRadioButton(QStringLiteral("全体"), listingBox_);
    listDept_ = new QRadioButton(QStringLiteral("部門別"), listingBox_);
    lb->addWidget(listAll_);
    lb->addWidget(listDept_);
    amountBox_ = new QGroupBox(this);
    auto* ab = new QHBoxLayout(amountBox_);
    amountsCopy_ = new QRadioButton(QStringLiteral("金額も含む複写"), amountBox_);
    amountsZero_ = new QRadioButton(QStringLiteral("金額は0円にする"), amountBox_);
    ab->addWidget(amountsCopy_);
    ab->addWidget(amountsZero_);
    choices->addWidget(listingBox_);
    choices->addWidget(amountBox_);
    layout->addLayout(choices);
    // The two radios are exclusive, so listDept_ toggles on either choice, and this one connection
    // refilters for both.
    connect(listDept_, &QRadioButton::toggled, this, [this] { applyListing(); });

    auto* buttons = new QHBoxLayout;
    select_ = new QPushButton(QStringLiteral("選　択"), this);
    register_ = new QPushButton(QStringLiteral("登　録"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    excel_ = new QPushButton(QStringLiteral("エクセル"), this);
    for (QPushButton* b : {select_, register_, cancel_, excel_}) buttons->addWidget(b);
    connect(select_, &QPushButton::clicked, this, &TShiwakeMem3::BtnSelectClick);
    connect(register_, &QPushButton::clicked, this, &TShiwakeMem3::BtnRegisterClick);
    connect(cancel_, &QPushButton::clicked, this, &TShiwakeMem3::BtnCancelClick);
    connect(excel_, &QPushButton::clicked, this, &TShiwakeMem3::BtnExcelClick);
    layout->addLayout(buttons);

    movePanel_ = new QGroupBox(QStringLiteral("移動先部門"), this);
    auto* mp = new QHBoxLayout(movePanel_);
    moveTo_ = new QLineEdit(movePanel_);
    // The input method is switched off so that the department number in this box is typed
    // directly.
    moveTo_->setAttribute(Qt::WA_InputMethodEnabled, false);
    move_ = new QPushButton(QStringLiteral("部門移動"), movePanel_);
    mp->addWidget(moveTo_);
    mp->addWidget(move_);
    connect(move_, &QPushButton::clicked, this, &TShiwakeMem3::BtnMoveClick);
    layout->addWidget(movePanel_);

    auto* repair = new DoubleClickLabel(QString(), this, [this] { RepairDblClick(); });
    repair->setMinimumHeight(6);
    layout->addWidget(repair);

    // Heads are deleted with their lines by DeleteHead alone; a head is never added while
    // selecting, and a head posted while registering belongs to the current department.
    heads_->beforeDelete = [](db::Dataset&) { return false; };
    heads_->beforeInsert = [this](db::Dataset&) { return registration(); };
    heads_->beforePost = [this](db::Dataset& ds) {
        // In registration mode every post stamps the current department, so a renamed existing
        // head also takes CurBumonNo.
        if (registration()) ds.field(QStringLiteral("GID")).setAsInteger(state_.CurBumonNo);
        return true;
    };
}

TShiwakeMem3::~TShiwakeMem3()
{
    // The grid stops referring to heads_ before the dialog's children, heads_ among them, are
    // destroyed.
    grid_->setDataset(nullptr);
}

void TShiwakeMem3::applyListing()
{
    // Before the first FormActivate opens heads_, radio toggles do nothing here.
    if (!heads_->isActive()) return;
    grid_->postEdits();
    const TemplateListing listing =
        listDept_->isChecked() ? TemplateListing::ByDepartment : TemplateListing::All;
    // idBase_ feeds the Enter hook, which maps typed numbers into this listing's block.
    idBase_ = templateIdBase(listing, state_.CurBumonNo);
    if (listing == TemplateListing::ByDepartment) {
        // For department 3, for example, the filter reads "GID=3".
        heads_->setFilter(QStringLiteral("GID=") + QString::number(state_.CurBumonNo));
        heads_->setFiltered(true);
    } else {
        heads_->setFiltered(false);
    }
    heads_->first();
}

void TShiwakeMem3::FormActivate()
{
    const TemplateOptions o = readTemplateOptions(hm_);
    // The tables are prepared for the mode and department before heads_ is reopened below.
    prepareTemplateTables(www_, registration(), state_.CurBumonNo);

    // Mode: selecting on a new voucher, registering on an existing one.
    select_->setVisible(!registration());
    amountBox_->setVisible(!registration());
    register_->setVisible(registration());
    grid_->setReadOnly(!registration());
    grid_->AllowInsert = registration();
    // Deleting from the grid stays off in both modes. DeleteHead is the only way to remove a head.
    grid_->AllowDelete = false;
    movePanel_->setVisible(showMovePanel);

    // A HeadPM1 of 0 hides the listing choice, and byDept below is then false, so all heads are
    // listed.
    const bool oneSeries = state_.HeadPM1 == 0;
    listingBox_->setVisible(!oneSeries);
    (o.amounts == TemplateAmounts::Zero ? amountsZero_ : amountsCopy_)->setChecked(true);

    // The grid is detached before heads_ is closed and reopened, and reattached only once the
    // columns are set.
    grid_->setDataset(nullptr);
    heads_->close();
    heads_->setDatabase(&www_);
    heads_->setTableName(QStringLiteral("DMemH"));
    heads_->setIndexName(QStringLiteral("ID"));
    heads_->open();
    grid_->clearColumns();
    grid_->addColumn(QStringLiteral("ID"), QStringLiteral("登録ｺｰﾄﾞ"), 8);
    grid_->addColumn(QStringLiteral("Name"), QStringLiteral("名　　称"), 22);
    // The department column cannot be typed. beforePost fills it in registration mode.
    grid_->addColumn(QStringLiteral("GID"), QStringLiteral("部門"), 5).readOnly = true;
    grid_->setDataset(heads_);
    grid_->applyColumns();

    const bool byDept = !oneSeries && o.listing == TemplateListing::ByDepartment;
    {
        // With the signal blocked, setting the radio does not run applyListing early. It runs
        // exactly once, at the next call.
        const QSignalBlocker block(listDept_);
        (byDept ? listDept_ : listAll_)->setChecked(true);
    }
    applyListing();
    resize(590, 600);
}

void TShiwakeMem3::showEvent(QShowEvent* e)
{
    FormActivate();
    QDialog::showEvent(e);
}

std::optional<TemplateHead> TShiwakeMem3::currentHead()
{
    // If pending edits fail to post, or there are no heads, the commands below stop without a
    // message.
    if (!grid_->postEdits() || !heads_->isActive() || heads_->isEmpty()) return std::nullopt;
    TemplateHead h;
    const QVariant gid = heads_->value(QStringLiteral("GID"));
    // A null GID leaves TemplateHead's default in place.
    if (!gid.isNull()) h.GID = gid.toInt();
    h.ID = heads_->value(QStringLiteral("ID")).toInt();
    h.Name = heads_->value(QStringLiteral("Name")).toString();
    return h;
}

void TShiwakeMem3::BtnSelectClick()
{
    const auto head = currentHead();
    if (!head) return;
    selectTemplate(www_, *head, amountsZero_->isChecked() ? TemplateAmounts::Zero : TemplateAmounts::Copy,
                   voucher_.DenpyoLines, state_.MaxGyou);
    state_.HinagataFlg = 1;
    accept();
}

void TShiwakeMem3::BtnRegisterClick()
{
    const auto head = currentHead();
    if (!head) return;
    // On failure the message is shown and the dialog stays open, with HinagataFlg untouched.
    if (const ui::Outcome o = registerTemplate(www_, *head, state_.CurBumonNo, voucher_.DenpyoLines, state_.MaxGyou);
        !o) {
        ui::tell(o.message, this);
        return;
    }
    state_.HinagataFlg = 1;
    accept();
}

void TShiwakeMem3::BtnCancelClick()
{
    // HinagataFlg is reset only by this button. Closing the window leaves it as it was.
    state_.HinagataFlg = 0;
    reject();
}

void TShiwakeMem3::BtnMoveClick()
{
    const auto head = currentHead();
    if (!head) return;
    // The question comes before the box is read, and text that is not a whole number then ends the
    // move silently.
    if (!ui::Prompt::yesNo(kAskMoveTemplate, this)) return;
    bool ok = false;
    const int to = moveTo_->text().trimmed().toInt(&ok);
    if (!ok) return;
    moveTemplate(www_, *head, to, state_.HeadPM1);
    heads_->refresh();
}

void TShiwakeMem3::BtnExcelClick()
{
    controls::GridToExcel(grid_);
}

void TShiwakeMem3::RepairDblClick()
{
    repairTemplateDepartments(www_);
    heads_->refresh();
}

void TShiwakeMem3::HelpDblClick()
{
    // The manual lies on the maker's site, whose address is an installation setting.
    controls::TLibMail mail;
    // The file name is appended to the setting as it stands, with no separator added.
    mail.HomePageAddress = core::readSetting(hm_, QString::fromLatin1(core::setting::HomePageUrl)) +
                           QStringLiteral("shiwake_mem.pdf");
    mail.GoHomePage();
}

void TShiwakeMem3::DeleteHead()
{
    // In selection mode the navigator's delete does nothing.
    if (!registration()) return;
    const auto head = currentHead();
    if (!head) return;
    deleteTemplateHead(www_, *head);
    heads_->refresh();
}

void TShiwakeMem3::AddHead()
{
    if (!registration() || !grid_->postEdits()) return;
    heads_->append();
    grid_->setFocus();
    // The cursor goes to the ID column of the last row, where the appended head lies.
    grid_->setCurrentIndex(grid_->model()->index(grid_->model()->rowCount() - 1, 0));
}

void TShiwakeMem3::EditHead()
{
    if (!registration() || !heads_->isActive() || heads_->isEmpty()) return;
    // With no current row the cursor row is negative, so row 0 is used.
    const int row = std::max(0, grid_->datasetModel()->cursorRow());
    grid_->setFocus();
    const QModelIndex name = grid_->model()->index(row, grid_->columnOfField(QStringLiteral("Name")));
    grid_->setCurrentIndex(name);
    grid_->edit(name);
}

void TShiwakeMem3::done(int r)
{
    // A template's name typed and not written is kept or dropped as the clerk answers; then the
    // heads close and the choices are saved.
    if (r != QDialog::Accepted && heads_->isActive() && !typed_.settle()) return;
    postAndClose(grid_, heads_, this);
    TemplateOptions o;
    o.listing = listDept_->isChecked() ? TemplateListing::ByDepartment : TemplateListing::All;
    o.amounts = amountsZero_->isChecked() ? TemplateAmounts::Zero : TemplateAmounts::Copy;
    // The choices are saved on every close, whether accepted or not.
    writeTemplateOptions(hm_, o);
    QDialog::done(r);
}

}  // namespace pel::journal
