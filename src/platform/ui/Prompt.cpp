#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace pel::ui {
namespace {

QString& defaultCaptionRef() {
    static QString caption;
    return caption;
}

std::shared_ptr<PromptBackend>& current() {
    static std::shared_ptr<PromptBackend> backend = std::make_shared<WidgetPrompt>();
    return backend;
}

QString captionOr(const QString& c) { return c.isEmpty() ? Prompt::defaultCaption() : c; }

}  // namespace

void Prompt::setDefaultCaption(const QString& caption) { defaultCaptionRef() = caption; }
QString Prompt::defaultCaption() { return defaultCaptionRef(); }

std::shared_ptr<PromptBackend> Prompt::install(std::shared_ptr<PromptBackend> backend) {
    auto prev = current();
    current() = backend ? std::move(backend) : std::make_shared<WidgetPrompt>();
    return prev;
}

PromptBackend& Prompt::backend() { return *current(); }

Answer Prompt::message(const QString& text, Icon icon, Buttons buttons, const QString& caption,
                       QWidget* parent, Answer defaultAnswer) {
    Shown box{icon, captionOr(caption), text, buttons};
    return backend().message(parent, box, defaultAnswer);
}

void Prompt::show(const QString& text, QWidget* parent) {
    message(text, Icon::None, Buttons::Ok, {}, parent);
}
void Prompt::info(const QString& text, QWidget* parent) {
    message(text, Icon::Information, Buttons::Ok, {}, parent);
}
void Prompt::warning(const QString& text, QWidget* parent) {
    message(text, Icon::Warning, Buttons::Ok, {}, parent);
}
void Prompt::error(const QString& text, QWidget* parent) {
    message(text, Icon::Error, Buttons::Ok, {}, parent);
}
bool Prompt::yesNo(const QString& text, QWidget* parent, Icon icon, Answer defaultAnswer) {
    return message(text, icon, Buttons::YesNo, {}, parent, defaultAnswer) == Answer::Yes;
}
bool Prompt::okCancel(const QString& text, QWidget* parent, Icon icon) {
    return message(text, icon, Buttons::OkCancel, {}, parent) == Answer::Ok;
}
Answer Prompt::yesNoCancel(const QString& text, QWidget* parent, Icon icon) {
    return message(text, icon, Buttons::YesNoCancel, {}, parent, Answer::Yes);
}

bool Prompt::inputText(const QString& caption, const QString& label, QString& value, bool password,
                       QWidget* parent) {
    return backend().inputText(parent, captionOr(caption), label, value, password);
}
QString Prompt::openFile(const QString& caption, const QString& dir, const QString& filter,
                         QWidget* parent) {
    return backend().openFile(parent, captionOr(caption), dir, filter);
}
QString Prompt::saveFile(const QString& caption, const QString& dir, const QString& filter,
                         QWidget* parent) {
    return backend().saveFile(parent, captionOr(caption), dir, filter);
}
QString Prompt::chooseFolder(const QString& caption, const QString& dir, QWidget* parent) {
    return backend().chooseFolder(parent, captionOr(caption), dir);
}

// ---- real dialogs -------------------------------------------------------------------------

Answer WidgetPrompt::message(QWidget* parent, const Shown& box, Answer defaultAnswer) {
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
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (box.buttons) {
        case Buttons::Ok:
            ok = mb.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            break;
        case Buttons::OkCancel:
            ok = mb.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            cancel = mb.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
            break;
        case Buttons::YesNo:
            yes = mb.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
            no = mb.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
            break;
        case Buttons::YesNoCancel:
            yes = mb.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
            no = mb.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
            cancel = mb.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
            break;
    }
    QPushButton* def = defaultAnswer == Answer::Yes ? yes
                       : defaultAnswer == Answer::No ? no
                       : defaultAnswer == Answer::Cancel ? cancel
                                                        : ok;
    if (def) mb.setDefaultButton(def);
    if (cancel) mb.setEscapeButton(cancel);
    else if (no) mb.setEscapeButton(no);
    mb.exec();
    auto* clicked = mb.clickedButton();
    if (clicked == yes && yes) return Answer::Yes;
    if (clicked == no && no) return Answer::No;
    if (clicked == ok && ok) return Answer::Ok;
    if (box.buttons == Buttons::YesNo) return Answer::No;
    return box.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
}

bool WidgetPrompt::inputText(QWidget* parent, const QString& caption, const QString& label,
                             QString& value, bool password) {
    QInputDialog dlg(parent);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(label);
    dlg.setTextValue(value);
    dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dlg.exec() != QDialog::Accepted) return false;
    value = dlg.textValue();
    return true;
}

QString WidgetPrompt::openFile(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString WidgetPrompt::saveFile(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString WidgetPrompt::chooseFolder(QWidget* parent, const QString& caption, const QString& dir) {
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

}  // namespace pel::ui
