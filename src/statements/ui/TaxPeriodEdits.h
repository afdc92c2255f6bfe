#pragma once
// The period of the consumption-tax dialogs: year (1990-2999), month and day spin edits for the
// start (SpinEdit1-3) and the end (SpinEdit4-6). A day the month does not have is reported as soon
// as a day spin edit changes; the run checks both dates again before anything is written.
#include <QDate>
#include <QObject>

class QSpinBox;
class QWidget;
class QGridLayout;

namespace pel::statements {

class TaxPeriodEdits : public QObject {
    Q_OBJECT
public:
    // Builds the six spin edits into the layout (row 0 the start, row 1 the end).
    TaxPeriodEdits(QWidget* owner, QGridLayout* layout);

    void setPeriod(const QDate& start, const QDate& end);
    // The typed dates (invalid when the day does not exist).
    QDate start() const;
    QDate end() const;
    // Both dates exist; otherwise "日付に誤りがあります。" is shown and the focus goes to the start
    // year or the end day.
    bool check();

    QSpinBox* SpinEdit1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;
    QSpinBox* SpinEdit4 = nullptr;
    QSpinBox* SpinEdit5 = nullptr;
    QSpinBox* SpinEdit6 = nullptr;

private:
    void dayChanged(bool startSide);
    QWidget* owner_;
    bool loading_ = false;
};

// The data module's period (TDM::period).
void readTaxPeriod(QDate& start, QDate& end);

}  // namespace pel::statements
