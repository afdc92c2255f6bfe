/*
 * A password prompt whose every way out returns the typed text: OK accepts and reject is turned
 * into accept, so ask reads the field after exec in all cases. A process-wide Answerer, once set,
 * replaces the dialog altogether.
 */
#include "core/startup/ui/U_PW.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::core {
namespace {
// Function-local static, so it exists on first use; an empty std::function means the real dialog
// is shown.
TPW::Answerer& answerer() {
    static TPW::Answerer a;
    return a;
}
}  // namespace

TPW::TPW(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PW"));
    setWindowTitle(QStringLiteral("ユーザーパスワード入力"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("４桁のパスワード（数値）を入れてください。"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    // Five characters so that the five-digit view-only password fits as well as the four-digit
    // one.
    Edit1->setMaxLength(5);
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edit1->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    layout->addWidget(Edit1);
    layout->addWidget(new QLabel(
        QStringLiteral("ユーザーパスワーの既定値はそのままOKボタンを押す。\n"
                       "変更は、”初期設定メニュ”　⇒　”会計期首”で出来ます。"),
        this));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TPW::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Selecting the prefilled default lets the first keystroke replace it.
    Edit1->setFocus();
    Edit1->selectAll();
}

void TPW::reject() { accept(); }

QString TPW::ask(const QString& prefill, QWidget* parent) {
    // An empty std::function tests false, so the dialog runs only when no answerer is installed.
    if (answerer()) return answerer()(prefill);
    TPW dlg(parent);
    dlg.Edit1->setText(prefill);
    dlg.exec();
    return dlg.Edit1->text();
}

// Installing an empty Answerer brings the real dialog back.
void TPW::setAnswerer(Answerer a) { answerer() = std::move(a); }

}  // namespace pel::core
