/*
 * Extends the period dialog for the ledger screens. A three-item 整理伝票 group replaces the base one,
 * hidden 内部取引仕訳 and 自動按分仕訳 groups are added, and Panel2 holds the past-year comparison choice, an
 * example label and a folder field with a browse button. Callers set comparison_ through
 * setComparisonVisible before showing. activate then restores the stored choices, picks the dialog
 * size and shows or hides the panel from that flag. prepareRun binds the comparison folder when
 * 過年度の同期間比較 is chosen and records naitoriF. saveOptions adds the comparison choice and folder only
 * while the panel is in use.
 */
#include "engine/ui/Tkikan1B.h"

#include "core/dm/DM.h"
#include "engine/ui/PeriodDialogDetail.h"
#include "engine/ui/RadioGroup.h"
#include "platform/ui/Prompt.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::engine {

using detail::kInternal;
using detail::programFolder;
using pel::ui::Prompt;

Tkikan1B::Tkikan1B(QWidget* parent) : TPeriodDialog(PeriodForm::Kikan1B, 1990, parent)
{
    setObjectName(QStringLiteral("kikan1B"));
    // The ledger dialog also offers the adjusting vouchers alone.
    delete RadioGroup1;
    RadioGroup1 = new RadioGroup(QStringLiteral("整理伝票の扱い"),
                                 {QStringLiteral("含める"), QStringLiteral("整理伝票を除く"), QStringLiteral("整理伝票のみ")},
                                 1, this);
    RadioGroup1->setItemIndex(0);
    if (auto* row = qobject_cast<QHBoxLayout*>(body_->itemAt(0)->layout())) row->insertWidget(0, RadioGroup1);

    RadioGroup3 = new RadioGroup(QStringLiteral("内部取引仕訳"), kInternal, 1, this);
    RadioGroup3->setItemIndex(0);
    RadioGroup3->hide();
    RadioGroup5 = new RadioGroup(QStringLiteral("自動按分仕訳"),
                                 {QStringLiteral("部門ごとに表示"), QStringLiteral("一括表示")}, 1, this);
    // 一括表示 is the starting choice, but ZAhyoji only follows the group once RadioGroup5Click runs.
    RadioGroup5->setItemIndex(1);
    RadioGroup5->hide();
    connect(RadioGroup5, &RadioGroup::clicked, this, [this] { RadioGroup5Click(); });
    body_->addWidget(RadioGroup3);
    body_->addWidget(RadioGroup5);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* panel = new QVBoxLayout(Panel2);
    panel->setContentsMargins(0, 0, 0, 0);
    RadioGroup4 = new RadioGroup(QStringLiteral("過年度との差異"),
                                 {QStringLiteral("前年度決算額比較"), QStringLiteral("過年度の同期間比較")}, 1, Panel2);
    // Starts with no comparison choice, so the showFolderControls call below hides the folder
    // controls.
    RadioGroup4->setItemIndex(-1);
    panel->addWidget(RadioGroup4);
    Label5 = new QLabel(Panel2);
    Label5->setObjectName(QStringLiteral("Label5"));
    panel->addWidget(Label5);
    auto* folderRow = new QHBoxLayout;
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // A folder name: typed with the input method closed.
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    Button1 = new QPushButton(QStringLiteral("参照"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    folderRow->addWidget(Edit1);
    folderRow->addWidget(Button1);
    panel->addLayout(folderRow);
    body_->addWidget(Panel2);
    Panel2->hide();
    connect(RadioGroup4, &RadioGroup::clicked, this, [this] { showFolderControls(); });
    connect(Button1, &QPushButton::clicked, this, [this] { chooseFolder(); });
    showFolderControls();
    // The short size fits the dialog without the comparison panel; activate switches between the
    // two sizes.
    setFixedSize(590, 335);
}

// ZAhyoji is true for any index other than 0, including -1 (nothing selected).
void Tkikan1B::RadioGroup5Click() { ZAhyoji = RadioGroup5->itemIndex() != 0; }

void Tkikan1B::setComparisonVisible(bool visible)
{
    comparison_ = visible;
    Panel2->setVisible(visible);
}

void Tkikan1B::showFolderControls()
{
    // The folder field, the browse button and the example show only for 過年度の同期間比較 (index 1).
    const bool on = RadioGroup4->itemIndex() == 1;
    Edit1->setVisible(on);
    Button1->setVisible(on);
    Label5->setVisible(on);
}

void Tkikan1B::activate()
{
    // The tall size is set first and is replaced by the short one further down when the panel is
    // off.
    setFixedSize(590, 450);
    showFiscalStart();
    showWorkPeriod();
    const QDate start = pel::core::DM().period().S;
    // The example names the year before the work period's start, e.g. 2023 for a period that
    // starts in 2024. An invalid start gives 0.
    Label5->setText(QStringLiteral("同期間比較をする過年度のデータパス名を入れてください。（例）　%1/")
                        .arg(start.isValid() ? start.year() - 1 : 0));
    const RegistRow row = readRegist(programFolder(), kLedgerOptionsId);
    RadioGroup1->setItemIndex(storedIndex(row.P(1), RadioGroup1->count()));
    RadioGroup2->setItemIndex(storedIndex(row.P(2), RadioGroup2->count()));
    RadioGroup3->setItemIndex(storedIndex(row.P(3), RadioGroup3->count()));
    // The comparison choice is read from key 5 and the folder from string 1. Without the panel,
    // the comparison is then forced to 0 below.
    RadioGroup4->setItemIndex(storedIndex(row.P(5), RadioGroup4->count()));
    Edit1->setText(row.S(1));
    RadioGroup3->hide();
    if (!comparison_) {
        setFixedSize(590, 335);
        RadioGroup4->setItemIndex(0);
    }
    Panel2->setVisible(comparison_);
    showFolderControls();
}

bool Tkikan1B::prepareRun()
{
    // An empty folder field falls back to 前年度決算額比較, so the check below never tries to bind an
    // empty folder.
    if (Edit1->text().trimmed().isEmpty()) {
        RadioGroup4->setItemIndex(0);
        showFolderControls();
    }
    // A folder that bindComparisonFolder refuses stops the run with a message, and the dialog
    // stays open.
    if (RadioGroup4->itemIndex() == 1 && !bindComparisonFolder(pel::core::DM(), Edit1->text().trimmed())) {
        Prompt::show(kBadPastYearMessage, this);
        return false;
    }
    // naitoriF is taken here, before the run, from the hidden group's choice.
    naitoriF = RadioGroup3->itemIndex() == 1;
    return true;
}

PeriodChoices Tkikan1B::choices() const
{
    PeriodChoices c = TPeriodDialog::choices();
    c.naitori = std::max(RadioGroup3->itemIndex(), 0);
    // comparison is 1 only for the second choice; nothing selected counts as 0.
    c.comparison = RadioGroup4->itemIndex() == 1 ? 1 : 0;
    return c;
}

void Tkikan1B::saveOptions()
{
    const PeriodChoices c = choices();
    std::vector<std::pair<int, int>> p{{1, c.seiri}, {2, c.mikessai}, {3, c.naitori}};
    std::vector<std::pair<int, QString>> s;
    // Without the panel, key 5 and the folder string are not passed to writeRegist at all.
    if (comparison_) {
        p.push_back({5, std::max(RadioGroup4->itemIndex(), 0)});
        s.push_back({1, Edit1->text()});
    }
    writeRegist(programFolder(), kLedgerOptionsId, p, s);
}

void Tkikan1B::chooseFolder()
{
    QString path = Prompt::chooseFolder(QStringLiteral("フォルダ参照"), QString(), this);
    if (path.isEmpty()) return;
    path = QDir::fromNativeSeparators(path);
    // A folder inside the program folder is kept relative to it (whole path components only).
    QString program = QDir::fromNativeSeparators(pel::core::DM().state().ProgramDir);
    while (program.endsWith(QLatin1Char('/')) && program.size() > 1) program.chop(1);
    // With the trailing slashes trimmed, the prefix test matches whole path components. With the
    // program folder /app, /app/data/y2023 becomes data/y2023/, while /apple/x stays absolute.
    if (path.startsWith(program + QLatin1Char('/')) && path.size() > program.size() + 1)
        path = path.mid(program.size() + 1);
    // The stored folder always ends with a slash, like the example text.
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    Edit1->setText(path);
}

}  // namespace pel::engine
