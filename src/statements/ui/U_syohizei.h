#pragma once
// The standard-method dialog: asks for a period, builds WTBL9a and WTBL9b over the work journal of
// the current department and shows them in the result screen; closes after the result screen.
#include <QDialog>

#include <functional>

class QBoxLayout;
class QPushButton;

namespace pel::statements {

class TaxPeriodEdits;

class Tsyohizei : public QDialog {
    Q_OBJECT
public:
    explicit Tsyohizei(QWidget* parent = nullptr);

    TaxPeriodEdits* period = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "実　行"
    QPushButton* BtnClose = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BitBtn1Click();
    bool activated_ = false;
};

// The buttons under a tax dialog's options: "操作説明" (opens the installed help address of
// 消費税計算, disabled when none is set), the run (the default button) and close (rejects).
void addRunButtons(QDialog* dialog, QBoxLayout* top, QPushButton*& run, QPushButton*& close);

// Runs fn with the wait cursor; a failure of the run is shown in an error box with its message.
// True when fn ended normally.
bool runWithWaitCursor(QWidget* owner, const std::function<void()>& fn);

}  // namespace pel::statements
