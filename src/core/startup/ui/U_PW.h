#pragma once
// The login prompt PW: one masked field for the four-digit user password (or the five-digit
// view-only password), pre-filled with the default user password.
#include <QDialog>
#include <functional>

class QLineEdit;

namespace pel::core {

class TPW : public QDialog {
    Q_OBJECT
public:
    explicit TPW(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;

    // Shows the prompt modally with `prefill` in the field and returns what was typed. Closing the
    // window counts like OK. Tests install an answer in place of the dialog.
    static QString ask(const QString& prefill, QWidget* parent = nullptr);
    using Answerer = std::function<QString(const QString& prefill)>;
    static void setAnswerer(Answerer answerer);

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;  // the system menu's close acts as OK
};

}  // namespace pel::core
