#pragma once
// A push button that takes part in the keyboard navigation of the entry fields: Enter clicks it,
// Up and Down and the wheel move the focus along the form.
#include <QPointer>
#include <QPushButton>

namespace pel::controls {

class TLibBtBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TLibBtBtn(QWidget* parent = nullptr);
    explicit TLibBtBtn(const QString& text, QWidget* parent = nullptr);

    // True: not the form's default button, 24 pixels high, in the parent's font.
    bool OriginalStyle() const { return originalStyle_; }
    void setOriginalStyle(bool on);

    QPointer<QWidget> TabStopEnter;
    QPointer<QWidget> TabStopUp;
    QPointer<QWidget> TabStopDown;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void moveOn(bool next, QWidget* target);
    bool originalStyle_ = false;
};

}  // namespace pel::controls
