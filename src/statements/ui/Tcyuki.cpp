/*
 * Provides the statement-notes editor, the routine that runs it, and the notes menu. editNotesText
 * loads the text with notesForEditor, shows Tcyuki modally, splits what was typed into lines and
 * writes it back with writeNotesText. Tcyuki2 offers one button that opens the notes document,
 * first downloading a template if it is missing and the user agrees. Its three other buttons call
 * editNotesText for statement index 0, 1 or 2.
 */
#include "statements/ui/Tcyuki.h"

#include "controls/DocumentOpener.h"
#include "core/dm/DM.h"
#include "core/startup/InstallSettings.h"
#include "platform/shell/Download.h"
#include "platform/ui/Prompt.h"
#include "statements/kessan/StatementNotes.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::statements {

Tcyuki::Tcyuki(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cyuki"));
    // The caller names the notes (editNotesText): the window takes that heading as its title.
    setWindowTitle(QStringLiteral("注記"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("の脚注（注記）"), this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    head->addWidget(Label1);
    head->addStretch();
    head->addWidget(BtnClose);
    top->addLayout(head);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Input-method composition is enabled on the text area so composed text can be entered.
    Memo1->setAttribute(Qt::WA_InputMethodEnabled, true);
    top->addWidget(Memo1);
    // The button accepts, but editNotesText ignores exec's result, so closing the window any way
    // still writes the text.
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 480);
}

bool editNotesText(QWidget* parent, const QString& heading, const QString& dataFile, const QString& startingFile)
{
    NotesText text = notesForEditor(dataFile, startingFile);
    Tcyuki editor(parent);
    editor.Label1->setText(heading);
    editor.setWindowTitle(heading);
    // Stored lines are shown joined by '\n', the same separator used to split them back.
    editor.Memo1->setPlainText(text.lines.join(QLatin1Char('\n')));
    editor.exec();
    const QString typed = editor.Memo1->toPlainText();
    // Empty text becomes an empty list rather than one empty line. "a\nb" gives two lines, and a
    // trailing newline adds a trailing empty line.
    text.lines = typed.isEmpty() ? QStringList() : typed.split(QLatin1Char('\n'));
    QString error;
    // The write runs on every close, even when the text is unchanged. On failure the path is shown
    // with native separators together with the error text.
    if (!writeNotesText(dataFile, text, &error)) {
        pel::ui::Prompt::error(QStringLiteral("%1 に書き込めません。\n%2").arg(QDir::toNativeSeparators(dataFile), error),
                               parent);
        return false;
    }
    return true;
}

Tcyuki2::Tcyuki2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cyuki2"));
    setWindowTitle(QStringLiteral("決算書の注記作成"));
    auto* top = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("決算書の注記作成"), this);
    top->addWidget(title);
    auto* word = new QGroupBox(QStringLiteral("Word文書による"), this);
    auto* wordLayout = new QVBoxLayout(word);
    Button1 = new QPushButton(QStringLiteral("決算書注記"), word);
    wordLayout->addWidget(Button1);
    top->addWidget(word);
    auto* memo = new QGroupBox(QStringLiteral("メモ帳（text）による"), this);
    auto* memoLayout = new QVBoxLayout(memo);
    Button2 = new QPushButton(QStringLiteral("BS添付注記"), memo);
    Button3 = new QPushButton(QStringLiteral("PL添付注記"), memo);
    Button4 = new QPushButton(QStringLiteral("CF添付注記"), memo);
    for (QPushButton* b : {Button2, Button3, Button4}) memoLayout->addWidget(b);
    top->addWidget(memo);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    top->addWidget(BtnClose);
    connect(Button1, &QPushButton::clicked, this, &Tcyuki2::documentClick);
    connect(Button2, &QPushButton::clicked, this, [this] { textClick(0); });
    connect(Button3, &QPushButton::clicked, this, [this] { textClick(1); });
    connect(Button4, &QPushButton::clicked, this, [this] { textClick(2); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void Tcyuki2::documentClick()
{
    // Disabled while the download and the open run; re-enabled after the open attempt.
    Button1->setEnabled(false);
    auto& dm = pel::core::DM();
    const QString doc = notesDocumentFile(dm.state());
    // The download is offered only when the document does not exist; a "no" answer or an empty
    // NotesTemplateUrl skips it.
    if (!QFileInfo::exists(doc) &&
        pel::ui::Prompt::yesNo(QStringLiteral("注記のひな型を読み込みますので、ワードで編集してください。"), this,
                               pel::ui::Icon::Warning)) {
        // The template comes from the configured address only; a failed download leaves nothing
        // and the open below reports it.
        const QString url = pel::core::readSetting(dm.HM(), QStringLiteral("NotesTemplateUrl"));
        if (!url.isEmpty()) pel::shell::DownloadFile(url, doc);
    }
    // One error box covers both a file that is still missing and an opener that failed.
    if (!pel::controls::openDocument(doc))
        pel::ui::Prompt::message(QStringLiteral("起動に失敗しました"), pel::ui::Icon::Error, pel::ui::Buttons::Ok,
                                 QStringLiteral("エラー"), this);
    Button1->setEnabled(true);
}

void Tcyuki2::textClick(int statement)
{
    const auto& st = pel::core::DM().state();
    // The statement index chooses the heading, the data-folder file and the starting file
    // together.
    editNotesText(this, notesHeading(statement), StatementNotesFile(st, statement), notesStartingFile(st, statement));
}

}  // namespace pel::statements
