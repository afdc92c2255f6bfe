#pragma once
// The single-line entry field of the screens. Two kinds: `Strin` (text, stored without trailing
// blanks and cut to the field's size) and `Numin` (a number, shown through a display format such
// as "###,###,###,###,##0.####"). Enter, Up, Down and the wheel move the focus between fields;
// the field with the focus is painted light pink. It can be bound to one field of a dataset.
#include "controls/FieldLink.h"
#include "controls/FocusNav.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <memory>

namespace pel::controls {

enum class TEditType { Strin, Numin };
enum class TExitMode { None };
// Case of the text: as typed, or every letter turned to capitals or small letters.
enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };


class TLibEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TLibEdit(QWidget* parent = nullptr);
    ~TLibEdit() override;

    // Setting the kind also sets the display format and the alignment (Numin: the amount format,
    // right; Strin: none, left).
    TEditType EditType() const { return editType_; }
    void setEditType(TEditType t);
    // Display format of numbers; also sets the platform limit to the format's length.
    QString UsingText() const { return usingText_; }
    void setUsingText(const QString& f);
    // The limit in characters (0: none). Hides QLineEdit's: while a Strin field has the focus the
    // control enforces it itself, together with the bound field's size in CP932 bytes.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n);
    bool OriginalStyle() const { return originalStyle_; }
    void setOriginalStyle(bool on);
    QColor EnterColor() const { return enterColor_; }
    void setEnterColor(const QColor& c) { enterColor_ = c; }
    bool OverWrite() const { return overWrite_; }
    void setOverWrite(bool on);
    // Letters typed, pasted or set are turned to this case; setting it converts the text at once
    // (the former case is not kept).
    TEditCharCase CharCase() const { return charCase_; }
    void setCharCase(TEditCharCase c);
    // The caret's width in pixels: in overwrite mode a Strin field's caret covers the character
    // it will replace; otherwise it is 2 pixels wide.
    int caretWidth() const;
    // Sets the character shown in place of every character typed (a null char shows the text).
    void setPasswordChar(QChar c);
    QChar PasswordChar() const { return passwordChar_; }

    // The value the field had when it got the focus.
    QString EnterText() const { return enterText_; }
    // Stored by the screens; the control does not use it.
    QString ExitText;
    TExitMode ExitMode = TExitMode::None;
    // An unbound Strin field's size in CP932 bytes (0: none); a bound one takes its field's.
    int MaxBytes = 0;
    bool EnterKeyNextField = true;
    bool NextPrevKey = true;
    bool AutoClear = false;
    bool AutoRelease = false;
    bool CheckBeep = true;
    bool EnteringCursorTop = false;
    QPointer<QWidget> TabStopEnter;
    QPointer<QWidget> TabStopUp;
    QPointer<QWidget> TabStopDown;

    // Binds the field (nullptr unbinds); the current record's value is shown at once.
    void setFieldLink(std::unique_ptr<FieldLink> link);
    FieldLink* fieldLink() const { return link_.get(); }
    // Shows the bound field again (the data link's change); unbound, formats the text again.
    void dataChanged();
    // Writes the value back into the bound field when it was changed; false (with the message
    // shown) when the field refused it.
    bool updateRecord();

    // The value as it is stored: the trimmed and cut text, or the plain number ("-12.3").
    QString exitValue() const;
    // A Numin field's number (0 for an empty field).
    double value() const;

signals:
    // The field was left (after the value was written back and shown in its display form).
    void exited();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The display form of a text: the formatted number, or the text itself.
    QString formatted(const QString& raw, bool* ok = nullptr) const;
    QString storedForm(const QString& raw) const;
    bool fits(const QString& t) const;
    int byteLimit() const;
    void startEdit();
    void moveFocus(bool next, QWidget* target);
    void showText(const QString& t);
    void setFocusColor(bool on);
    void pasteLimited();
    void onTextChanged();
    QString cased(const QString& s) const;
    void applyCharCase();

    TEditType editType_ = TEditType::Strin;
    QString usingText_;
    int maxLength_ = 0;
    bool originalStyle_ = true;
    QColor enterColor_ = kFocusColor;
    bool overWrite_ = false;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    QChar passwordChar_;
    QString enterText_;
    bool firstKey_ = false;
    bool modified_ = false;
    bool updating_ = false;
    bool restoringFocus_ = false;
    bool entered_ = false;
    QPointer<QWidget> pendingTarget_;
    std::unique_ptr<FieldLink> link_;
    QPalette normalPalette_;
};

}  // namespace pel::controls
