/*
 * Builds the statement print dialog: a radio list of statements, print buttons and a PrintOptions
 * panel whose values are loaded from and saved to the HM store under kRegKessansyoPForm plus the
 * statement number. Choosing a statement shows the buttons that apply to it and loads its saved
 * options. Each single print builds a job through a setup function inside setUpPrint and shows it
 * with ShowWithHead, while the batch print prepares all four statements into one document. A
 * StatementPrintState shared by every opening carries the chosen font and the reserve amounts into
 * the statement setups.
 */
#include "statements/ui/TkessansyoPForm.h"

#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/report/DbSource.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"
#include "statements/kessan/ActivityStatement.h"
#include "statements/kessan/StatementPrint.h"
#include "statements/ui/PrintSetUp.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::statements {

namespace cp = pel::core::print;

namespace {

// Lives while the program runs, shared by every opening of the screen.
StatementPrintState& printState()
{
    // Built on the first call and kept until the program ends.
    static StatementPrintState s;
    return s;
}

}  // namespace

TkessansyoPForm::TkessansyoPForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kessansyoPForm"));
    setWindowTitle(QStringLiteral("決算書印刷"));
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* choice = new QGroupBox(QString(), this);
    choice->setObjectName(QStringLiteral("Radiogroup3"));
    auto* cl = new QVBoxLayout(choice);
    statements_ = new QButtonGroup(this);
    const QStringList items = statementChoiceItems();
    // Each button's id is its item index, which statement() returns and every setup takes as the
    // statement number.
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], choice);
        statements_->addButton(b, i);
        cl->addWidget(b);
    }
    statements_->button(0)->setChecked(true);
    left->addWidget(choice);
    Button1 = new QPushButton(QStringLiteral("印　刷　Ａ"), this);
    Button1b = new QPushButton(QStringLiteral("印　刷　Ａ'"), this);
    auto* panelB = new QGroupBox(QStringLiteral("補助科目での金額集計"), this);
    panelB->setObjectName(QStringLiteral("PanelB"));
    auto* pl = new QVBoxLayout(panelB);
    Button2 = new QPushButton(QStringLiteral("印　刷　Ｂ"), panelB);
    pl->addWidget(Button2);
    Button3 = new QPushButton(QStringLiteral("一括印刷"), this);
    BtnSave = new QPushButton(QStringLiteral("設定条件の保存"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    left->addWidget(Button1);
    left->addWidget(Button1b);
    left->addWidget(panelB);
    for (auto* b : {Button3, BtnSave, close}) left->addWidget(b);
    left->addStretch();
    lay->addLayout(left);
    auto* right = new QVBoxLayout;
    options_ = new cp::PrintOptions(statementPrintOptions(), this, 3);
    right->addWidget(options_);
    FontCaption = new QLabel(QStringLiteral("フォントの選択（ダブルクリック）"), this);
    FontCaption->installEventFilter(this);
    right->addWidget(FontCaption);
    lay->addLayout(right);

    connect(statements_, &QButtonGroup::idClicked, this, [this] { selectStatement(); });
    // RadioGroup1B is enabled only while RadioGroup1 is on its second choice (index 1);
    // selectStatement checks this again after loading options.
    connect(options_, &cp::PrintOptions::changed, this, [this](const QString& name) {
        if (name.compare(QStringLiteral("RadioGroup1"), Qt::CaseInsensitive) == 0)
            options_->control(QStringLiteral("RadioGroup1B"))
                ->setEnabled(options_->index(QStringLiteral("RadioGroup1")) == 1);
    });
    connect(Button1, &QPushButton::clicked, this, [this] { printA(); });
    connect(Button1b, &QPushButton::clicked, this, [this] { printA2(); });
    connect(Button2, &QPushButton::clicked, this, [this] { printB(); });
    connect(Button3, &QPushButton::clicked, this, [this] { printBatch(); });
    connect(BtnSave, &QPushButton::clicked, this,
            [this] { options_->save(core::DM().HM(), kRegKessansyoPForm + statement()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 550);
}

// Gives a valid id once the constructor has checked the first button, as an exclusive group keeps
// one button checked.
int TkessansyoPForm::statement() const { return statements_->checkedId(); }

void TkessansyoPForm::setStatement(int s)
{
    // A number with no button leaves the current choice checked, and selectStatement still runs
    // for that choice.
    if (auto* b = statements_->button(s)) b->setChecked(true);
    selectStatement();
}

void TkessansyoPForm::selectStatement()
{
    const int s = statement();
    // Button2's group box is shown only for the balance sheet and the activity statement.
    Button2->parentWidget()->setVisible(s == BalanceSheet || s == ActivityStatement);
    Button1->setVisible(true);
    Button1b->setVisible(s == ActivityStatement);
    options_->control(QStringLiteral("RadioGroup6"))->setEnabled(s == BalanceSheet);
    options_->control(QStringLiteral("RadioGroup9"))->setEnabled(s == FundsStatement);
    // The stored options are loaded before RadioGroup1B is set, so its enabling follows the loaded
    // RadioGroup1.
    options_->load(core::DM().HM(), kRegKessansyoPForm + s);
    options_->control(QStringLiteral("RadioGroup1B"))->setEnabled(options_->index(QStringLiteral("RadioGroup1")) == 1);
}

void TkessansyoPForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The chosen font is dropped at every showing, so each opening prints in the default font
    // unless a font is chosen again.
    printState().chosenFont.reset();
    // The carry-forward lines of the activity statement, every time the screen opens.
    try {
        // A failure here is reported, but the dialog still opens and prints with whatever
        // carry-forward lines there are.
        CarryLines(core::DM().WWW());
    } catch (const std::exception& ex) {
        pel::ui::Prompt::error(QString::fromUtf8(ex.what()), this);
    }
    selectStatement();
    // Each new dialog reads the reserves once, at its first showing; the shared state keeps the
    // latest read.
    if (!activated_) {
        activated_ = true;
        printState().reserves = readReserveAmounts(core::DM().WWW());
    }
}

bool TkessansyoPForm::eventFilter(QObject* o, QEvent* e)
{
    // The double click is consumed here; every other event goes to the default filter.
    if (o == FontCaption && e->type() == QEvent::MouseButtonDblClick) {
        chooseFont();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TkessansyoPForm::chooseFont()
{
    // With no font chosen the dialog starts from IPAexMincho at 9 points. Cancelling clears the
    // choice; accepting writes the rounded size to Edit2, so 10.5 points shows as 11.
    QFont font = printState().chosenFont.value_or(QFont(QStringLiteral("IPAexMincho"), 9));
    if (pel::ui::Prompt::chooseFont(font, this)) {
        printState().chosenFont = font;
        options_->setText(QStringLiteral("Edit2"), QString::number(qRound(font.pointSizeF())));
    } else {
        printState().chosenFont.reset();
    }
}

// A keeps the options and uses the plain layout; A' takes the heading layout and keeps nothing.
bool TkessansyoPForm::printA() { return print(true, false); }

bool TkessansyoPForm::printA2() { return print(false, true); }

bool TkessansyoPForm::printB()
{
    // The sub-account print neither saves the options nor uses the shared font and reserves.
    auto job = setUpPrint(this, [this] { return setupSubAccountPrint(statement(), options_->values(), core::DM()); });
    if (!job) return false;
    return cp::ShowWithHead(*job->report, job->query.get(), this);
}

bool TkessansyoPForm::print(bool keepOptions, bool headingLayout)
{
    // The options are kept first, also when a number below stops the print.
    if (keepOptions) options_->save(core::DM().HM(), kRegKessansyoPForm + statement());
    // An empty job from setUpPrint means nothing was shown, reported as false.
    auto job = setUpPrint(this, [this, headingLayout] {
        return setupStatementPrint(statement(), options_->values(), printState(), core::DM(), headingLayout);
    });
    if (!job) return false;
    // Button1 stays disabled while ShowWithHead runs, so the A print cannot be started again
    // meanwhile.
    Button1->setEnabled(false);
    const bool shown = cp::ShowWithHead(*job->report, job->query.get(), this);
    Button1->setEnabled(true);
    return shown;
}

bool TkessansyoPForm::printBatch()
{
    const int selected = statement();
    // "様式表示" is read once, from the balance sheet's options, for all four.
    setStatement(BalanceSheet);
    // The balance sheet's options are loaded first, and its RadioGroup10 is copied into every
    // statement's values.
    const int form = options_->index(QStringLiteral("RadioGroup10"));
    std::vector<cp::OptionValues> opts;
    // setStatement reloads each statement's stored options, so the batch prints what was saved,
    // not what the panel showed.
    for (int s = BalanceSheet; s <= PersonnelStatement; ++s) {
        setStatement(s);
        if (s == ActivityStatement) options_->save(core::DM().HM(), kRegKessansyoPForm + s);
        cp::OptionValues o = options_->values();
        o.setIndex(QStringLiteral("RadioGroup10"), form);
        opts.push_back(std::move(o));
    }
    bool shown = false;
    try {
        // Every statement's numbers are checked before anything is prepared.
        for (const auto& o : opts) {
            // A bad Edit1 or Edit2 in any statement stops the batch before any setup, and the
            // NotANumber handler below reports it.
            cp::wholeNumber(o.text(QStringLiteral("Edit1")));
            cp::wholeNumber(o.text(QStringLiteral("Edit2")));
        }
        pel::report::Document doc;
        std::vector<StatementPrintJob> jobs;
        bool prepared = true;
        // The batch stops at the first setup that returns no job or the first preparation that
        // fails, and then nothing is shown. opts[s] lines up with the push order only while
        // BalanceSheet is 0.
        for (int s = BalanceSheet; s <= PersonnelStatement && prepared; ++s) {
            auto job = setupStatementPrint(s, opts[s], printState(), core::DM());
            if (!job) {
                prepared = false;
                break;
            }
            // The combined pages are numbered from 1 whatever start page the single prints use.
            job->report->object(QStringLiteral("memoPage"))->text = QStringLiteral("- [PAGE#] -");
            // The last argument is true for every statement after the balance sheet.
            prepared = cp::PrepareWithHead(*job->report, job->query.get(), doc, s != BalanceSheet);
            jobs.push_back(std::move(*job));
        }
        if (prepared) {
            cp::ShowPrepared(doc, QStringLiteral("kessansyoPForm_frxReport6"), this);
            shown = true;
        }
    } catch (const cp::NotANumber& e) {
        pel::ui::Prompt::error(e.message(), this);
    } catch (const std::exception& e) {
        pel::ui::Prompt::error(QString::fromUtf8(e.what()), this);
    }
    // The choice made before the batch is selected again, also after an error; its stored options
    // replace any unsaved edits in the panel.
    setStatement(selected);
    return shown;
}

void openStatementPrint(QWidget* parent, int statement)
{
    // The dialog runs modally and is destroyed when the function returns.
    TkessansyoPForm form(parent);
    form.setStatement(statement);
    form.exec();
}

}  // namespace pel::statements
