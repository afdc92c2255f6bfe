/*
 * The Qt widget backend behind Prompt. message builds a QMessageBox whose buttons, default and
 * escape follow the requested layout, and maps the click back to an Answer. inputText wraps a
 * QInputDialog, and chooseFont wraps QFontDialog. Opening, saving and choosing a folder all go
 * through choose, which uses Qt's non-native file dialog with Japanese labels; when saving over an
 * existing file it asks through this backend's own message.
 */
#include "platform/ui/WidgetPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace pel::ui {

Answer WidgetPrompt::message(QWidget* parent, const Shown& box, Answer defaultAnswer) {
    // Without a parent the box is centred on the active window, which may itself be null.
    QMessageBox mb(parent ? parent : QApplication::activeWindow());
    mb.setWindowTitle(box.caption);
    mb.setText(box.text);
    switch (box.icon) {
        case Icon::Information: mb.setIcon(QMessageBox::Information); break;
        case Icon::Warning: mb.setIcon(QMessageBox::Warning); break;
        case Icon::Error: mb.setIcon(QMessageBox::Critical); break;
        case Icon::Question: mb.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
    }
    // Buttons the layout does not add stay null; the answer mapping below relies on that.
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (box.buttons) {
        case Buttons::Ok:
            ok = mb.addButton(caption::Ok, QMessageBox::AcceptRole);
            break;
        case Buttons::OkCancel:
            ok = mb.addButton(caption::Ok, QMessageBox::AcceptRole);
            cancel = mb.addButton(caption::Cancel, QMessageBox::RejectRole);
            break;
        case Buttons::Yes:
            yes = mb.addButton(caption::Yes, QMessageBox::YesRole);
            break;
        case Buttons::YesNo:
            yes = mb.addButton(caption::Yes, QMessageBox::YesRole);
            no = mb.addButton(caption::No, QMessageBox::NoRole);
            break;
        case Buttons::YesNoCancel:
            yes = mb.addButton(caption::Yes, QMessageBox::YesRole);
            no = mb.addButton(caption::No, QMessageBox::NoRole);
            cancel = mb.addButton(caption::Cancel, QMessageBox::RejectRole);
            break;
    }
    // Any default other than Yes, No or Cancel picks OK. If the chosen button is absent from the
    // layout, for example Cancel in a YesNo box, no default is set.
    QPushButton* def = defaultAnswer == Answer::Yes ? yes
                       : defaultAnswer == Answer::No ? no
                       : defaultAnswer == Answer::Cancel ? cancel
                                                        : ok;
    if (def) mb.setDefaultButton(def);
    // Cancel is preferred as the escape button, then No. Layouts with neither get no escape button
    // set here.
    if (cancel) mb.setEscapeButton(cancel);
    else if (no) mb.setEscapeButton(no);
    mb.exec();
    auto* clicked = mb.clickedButton();
    // Each test also checks that the button exists. Otherwise a null clicked button (a box closed
    // without a click) would equal an absent button and return its answer.
    if (clicked == yes && yes) return Answer::Yes;
    if (clicked == no && no) return Answer::No;
    if (clicked == ok && ok) return Answer::Ok;
    // This is reached by Cancel or by closing the box: a Yes-only box still yields Yes, YesNo
    // yields No, Ok yields Ok and the rest yield Cancel.
    if (box.buttons == Buttons::Yes) return Answer::Yes;
    if (box.buttons == Buttons::YesNo) return Answer::No;
    return box.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
}

bool WidgetPrompt::inputText(QWidget* parent, const QString& caption, const QString& label,
                             QString& value, bool password) {
    QInputDialog dlg(parent);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(label);
    // The dialog opens with the caller's current text, and value is written back only on accept.
    dlg.setTextValue(value);
    dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setOkButtonText(caption::Ok);
    dlg.setCancelButtonText(caption::Cancel);
    if (dlg.exec() != QDialog::Accepted) return false;
    value = dlg.textValue();
    return true;
}

namespace {

enum class Choose { Open, Save, Folder };

// The chooser in Qt's own widgets, so that its buttons and labels read in Japanese as every box of
// the program does (the platform's chooser would take the platform's language). Saving over a
// file that exists is asked through the same boxes.
QString choose(WidgetPrompt& prompt, QWidget* parent, const QString& caption, const QString& dir,
               const QString& filter, Choose kind) {
    // The dialog's own overwrite question is turned off because the loop below asks it through
    // message instead.
    QFileDialog dlg(parent, caption, dir, filter);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setAcceptMode(kind == Choose::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(kind == Choose::Folder ? QFileDialog::Directory
                    : kind == Choose::Open ? QFileDialog::ExistingFile
                                           : QFileDialog::AnyFile);
    // A folder chooser lists folders only.
    if (kind == Choose::Folder) dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("場所:"));
    dlg.setLabelText(QFileDialog::FileName, kind == Choose::Folder ? QStringLiteral("フォルダ名:") : QStringLiteral("ファイル名:"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    dlg.setLabelText(QFileDialog::Accept, kind == Choose::Save   ? QStringLiteral("保存")
                                          : kind == Choose::Open ? QStringLiteral("開く")
                                                                 : QStringLiteral("選択"));
    dlg.setLabelText(QFileDialog::Reject, caption::Cancel);
    // The dialog is reopened each time the user declines to replace a file, so another name can be
    // picked. Cancelling, or accepting with nothing selected, returns an empty string.
    for (;;) {
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
        const QString chosen = dlg.selectedFiles().first();
        // Opening and choosing a folder return the first selection at once; saving does so only
        // when the file does not exist yet.
        if (kind != Choose::Save || !QFileInfo::exists(chosen)) return chosen;
        const Shown ask{Icon::Warning, caption,
                        QStringLiteral("%1 は既にあります。置き換えますか？").arg(QFileInfo(chosen).fileName()),
                        Buttons::YesNo};
        // The question sits over the chooser and starts on No. For example, saving to an existing
        // a.txt asks "a.txt は既にあります。置き換えますか？"; Yes returns the path, and No shows the chooser
        // again.
        if (prompt.message(&dlg, ask, Answer::No) == Answer::Yes) return chosen;
    }
}

}  // namespace

QString WidgetPrompt::openFile(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) {
    return choose(*this, parent, caption, dir, filter, Choose::Open);
}

QString WidgetPrompt::saveFile(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) {
    return choose(*this, parent, caption, dir, filter, Choose::Save);
}

bool WidgetPrompt::chooseFont(QWidget* parent, QFont& font) {
    bool ok = false;
    // The dialog starts from the caller's font, and the font is replaced only when OK is pressed.
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok) font = chosen;
    return ok;
}

QString WidgetPrompt::chooseFolder(QWidget* parent, const QString& caption, const QString& dir) {
    // A folder chooser has no filter.
    return choose(*this, parent, caption, dir, QString(), Choose::Folder);
}

}  // namespace pel::ui
