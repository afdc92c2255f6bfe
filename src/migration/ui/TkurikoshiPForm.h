#pragma once
// The print screen of 繰越金設定: its options (kept in Regist row 206) and the print button.
#include <QDialog>

class QPushButton;

namespace pel::core {
class TDM;
namespace print {
class PrintOptions;
}
}  // namespace pel::core

namespace pel::migration {

class TkurikoshiPForm : public QDialog {
    Q_OBJECT
public:
    TkurikoshiPForm(core::TDM& dm, int bumon, QWidget* parent = nullptr);
    core::print::PrintOptions* Options = nullptr;
    QPushButton* Button1 = nullptr;  // 印　刷
    bool Button1Click();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void updateVisibility();
    core::TDM& dm_;
    int bumon_;
    bool loaded_ = false;
};

}  // namespace pel::migration
