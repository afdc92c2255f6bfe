#include "controls/TLibEdit.h"

#include "controls/FocusNav.h"
#include "controls/NumberText.h"
#include "platform/text/Cp932.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>

namespace pel::controls {
namespace {

// Amounts beyond this are refused: the books never hold them, and beyond it a typing slip
// (a doubled group of zeros) is far more likely than a real figure.
constexpr qint64 kAmountLimit = 500'000'000'000LL;
// QLineEdit's own "no limit".
constexpr int kNoLimit = 32767;

// A cut must not leave half of a surrogate pair behind.
QString dropDanglingSurrogate(QString s) {
    if (!s.isEmpty() && s.back().isHighSurrogate()) s.chop(1);
    return s;
}

// The line edit takes its caret width from the style each time it paints; this style answers with
// the width of the field being painted.
class CaretStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int current = 2;
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        if (m == PM_TextCursorWidth) {
            if (auto* e = qobject_cast<const TLibEdit*>(w)) return e->caretWidth();
            return current;
        }
        return QProxyStyle::pixelMetric(m, o, w);
    }
};

CaretStyle* caretStyle() {
    static QPointer<CaretStyle> style;
    if (!style) {
        // Over a copy of the application's style, so that the fields look like every other one.
        style = new CaretStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

// One code point at a time, so that the length never changes (a German sharp s stays one letter)
// and the caret keeps its place.
QString convertCase(const QString& s, bool upper) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        const bool pair = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        if (pair) c = QChar::surrogateToUcs4(s[i], s[i + 1]);
        const char32_t d = upper ? QChar::toUpper(c) : QChar::toLower(c);
        // Keep the character when its other case would take a different number of units.
        if (QChar::requiresSurrogates(d) == pair) c = d;
        if (pair) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
            ++i;
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

}  // namespace

TLibEdit::TLibEdit(QWidget* parent) : QLineEdit(parent) {
    // A disabled field stays readable: dark text on the grey of the window frame.
    normalPalette_ = palette();
    normalPalette_.setColor(QPalette::Disabled, QPalette::Text,
                            normalPalette_.color(QPalette::Active, QPalette::WindowText));
    normalPalette_.setColor(QPalette::Disabled, QPalette::Base,
                            normalPalette_.color(QPalette::Active, QPalette::Window));
    setPalette(normalPalette_);
    setOriginalStyle(true);
    setStyle(caretStyle());
    // Text set by the program or dropped in takes the case too.
    connect(this, &QLineEdit::textChanged, this, &TLibEdit::applyCharCase);
    connect(this, &QLineEdit::textChanged, this, &TLibEdit::onTextChanged);
    // The wide caret follows the character it covers.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (overWrite_) update();
    });
    installKeyboardRule();
}

TLibEdit::~TLibEdit() = default;

void TLibEdit::setEditType(TEditType t) {
    editType_ = t;
    if (t == TEditType::Numin) {
        setUsingText(kAmountFormat);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setAttribute(Qt::WA_InputMethodEnabled, false);
    } else {
        setUsingText(QString());
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setAttribute(Qt::WA_InputMethodEnabled, true);
    }
}

void TLibEdit::setUsingText(const QString& f) {
    usingText_ = f;
    if (!f.isEmpty()) setMaxLength(static_cast<int>(f.size()));
}

void TLibEdit::setMaxLength(int n) {
    maxLength_ = n < 0 ? 0 : n;
    // A Strin field with the focus keeps the platform limit lifted; it is set again on leaving.
    if (!(hasFocus() && editType_ == TEditType::Strin))
        QLineEdit::setMaxLength(maxLength_ > 0 ? maxLength_ : kNoLimit);
}

void TLibEdit::setOriginalStyle(bool on) {
    originalStyle_ = on;
    if (!on) return;
    EnterKeyNextField = true;
    overWrite_ = false;
    AutoClear = false;
    AutoRelease = false;
    EnteringCursorTop = false;
    CheckBeep = true;
    NextPrevKey = true;
    setFrame(true);
    setAlignment(editType_ == TEditType::Numin ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
}

void TLibEdit::setOverWrite(bool on) {
    overWrite_ = on;
    update();
}

QString TLibEdit::cased(const QString& s) const {
    if (charCase_ == TEditCharCase::ecNormal) return s;
    return convertCase(s, charCase_ == TEditCharCase::ecUpperCase);
}

void TLibEdit::setCharCase(TEditCharCase c) {
    charCase_ = c;
    applyCharCase();
}

void TLibEdit::applyCharCase() {
    const QString t = cased(text());
    if (t == text()) return;
    const int pos = cursorPosition();
    // Converting is not typing: a shown value does not become modified by it.
    const bool wasUpdating = updating_;
    updating_ = true;
    setText(t);
    updating_ = wasUpdating;
    setCursorPosition(pos);
}

int TLibEdit::caretWidth() const {
    constexpr int kNarrow = 2;
    const QString t = text();
    const int pos = cursorPosition();
    if (!overWrite_ || editType_ != TEditType::Strin || pos >= t.size()) return kNarrow;
    QString ch = t.mid(pos, t[pos].isHighSurrogate() && pos + 1 < t.size() ? 2 : 1);
    if (echoMode() == QLineEdit::Password)
        ch = QChar(char16_t(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, this)));
    return qMax(kNarrow, fontMetrics().horizontalAdvance(ch));
}

void TLibEdit::paintEvent(QPaintEvent* e) {
    caretStyle()->current = caretWidth();
    QLineEdit::paintEvent(e);
}

void TLibEdit::setPasswordChar(QChar c) {
    passwordChar_ = c;
    setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TLibEdit::setFieldLink(std::unique_ptr<FieldLink> link) {
    link_ = std::move(link);
    if (link_) link_->changed = [this] { dataChanged(); };
    dataChanged();
}

int TLibEdit::byteLimit() const {
    if (link_) return link_->isNumeric() ? 0 : link_->size();
    return editType_ == TEditType::Strin ? MaxBytes : 0;
}

bool TLibEdit::fits(const QString& t) const {
    if (maxLength_ > 0 && t.size() > maxLength_) return false;
    const int bytes = byteLimit();
    return bytes <= 0 || text::cp932Length(t) <= bytes;
}

QString TLibEdit::storedForm(const QString& raw) const {
    QString s = text::TrimSpaceLR(raw, QStringLiteral("R"));
    if (maxLength_ > 0 && s.size() > maxLength_) s = dropDanglingSurrogate(s.left(maxLength_));
    if (const int bytes = byteLimit(); bytes > 0) s = text::leftCp932Bytes(s, bytes);
    return s;
}

QString TLibEdit::formatted(const QString& raw, bool* ok) const {
    if (ok) *ok = true;
    if (editType_ != TEditType::Numin) return raw;
    const Decimal d = typedNumber(raw);
    if (!d.valid) {
        if (ok) *ok = false;
        return raw;
    }
    QString r = usingText_.isEmpty() ? d.plain() : formatDecimal(d, usingText_);
    if (r.startsWith(u'.')) r.prepend(u'0');
    else if (r.startsWith(QStringLiteral("-."))) r = QStringLiteral("-0.") + r.mid(2);
    const Decimal shown = typedNumber(r);
    if (r.contains(u'E', Qt::CaseInsensitive) || d.rounded(4).absExceeds(kAmountLimit) ||
        shown.absExceeds(kAmountLimit)) {
        if (ok) *ok = false;
        return raw;
    }
    if (maxLength_ > 0 && r.size() > maxLength_) r = r.right(maxLength_);
    return r;
}

QString TLibEdit::exitValue() const {
    if (editType_ != TEditType::Numin) return storedForm(text());
    bool ok = false;
    QString f = formatted(text(), &ok);
    if (!ok) f = enterText_;
    const Decimal d = typedNumber(f);
    return d.valid ? d.plain() : QStringLiteral("0");
}

double TLibEdit::value() const { return Decimal::parse(exitValue()).toDouble(); }

void TLibEdit::showText(const QString& t) {
    updating_ = true;
    setText(t);
    updating_ = false;
}

void TLibEdit::onTextChanged() {
    if (updating_) return;
    modified_ = true;
    if (AutoRelease && hasFocus() && maxLength_ > 0 && text().size() >= maxLength_ &&
        cursorPosition() == text().size())
        moveFocus(true, nullptr);
}

void TLibEdit::dataChanged() {
    if (!link_) {
        bool ok = false;
        const QString f = formatted(text(), &ok);
        if (ok) showText(f);
        return;
    }
    if (!link_->active()) {
        showText(QString());
        modified_ = false;
        return;
    }
    const QString raw = link_->text();
    showText(editType_ == TEditType::Numin ? formatted(raw) : raw);
    modified_ = link_->isEditing() && hasFocus();
}

void TLibEdit::startEdit() {
    if (isReadOnly()) return;
    if (link_ && link_->active() && !link_->isEditing() && link_->canModify()) link_->edit();
}

bool TLibEdit::updateRecord() {
    if (!link_ || !modified_ || !link_->active() || !link_->canModify()) return true;
    if (!link_->isEditing() && !link_->edit()) return true;
    QString error;
    if (!link_->setText(exitValue(), &error)) {
        if (CheckBeep) beep();
        if (!error.isEmpty()) ui::Prompt::error(error, this);
        return false;
    }
    modified_ = false;
    return true;
}

void TLibEdit::setFocusColor(bool on) {
    QPalette p = normalPalette_;
    if (on) p.setColor(QPalette::Active, QPalette::Base, enterColor_);
    if (on) p.setColor(QPalette::Inactive, QPalette::Base, enterColor_);
    setPalette(p);
}

void TLibEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Coming back from a menu, another window or a refused value is not entering the field anew.
    if (restoringFocus_ || (entered_ && (e->reason() == Qt::PopupFocusReason ||
                                         e->reason() == Qt::ActiveWindowFocusReason))) {
        restoringFocus_ = false;
        setFocusColor(true);
        return;
    }
    if (originalStyle_) {
        if (editType_ == TEditType::Strin) QLineEdit::setMaxLength(kNoLimit);
        bool ok = false;
        const QString f = formatted(text(), &ok);
        enterText_ = editType_ == TEditType::Numin ? (ok ? f : text()) : storedForm(text());
        overWrite_ = false;
        // Entering from the keyboard or by the program selects the whole value, so that typing
        // replaces it; a click keeps the caret where it was put.
        if (e->reason() != Qt::MouseFocusReason) selectAll();
        if (EnteringCursorTop) {
            deselect();
            setCursorPosition(0);
        }
    }
    entered_ = true;
    firstKey_ = true;
    pendingTarget_ = nullptr;
    setFocusColor(true);
}

void TLibEdit::focusOutEvent(QFocusEvent* e) {
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    // A value the field cannot take keeps the user in the field.
    if (!updateRecord()) {
        QLineEdit::focusOutEvent(e);
        pendingTarget_ = nullptr;
        restoringFocus_ = true;
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    if (editType_ == TEditType::Numin) {
        bool ok = false;
        const QString f = formatted(text(), &ok);
        if (!ok && CheckBeep) beep();
        showText(ok ? f : enterText_);
    } else if (!link_) {
        // An unbound text field shows what is stored; the bound one shows the record again.
        const QString s = storedForm(text());
        if (s != text()) showText(s);
    } else {
        dataChanged();
    }
    QLineEdit::focusOutEvent(e);
    entered_ = false;
    setFocusColor(false);
    QLineEdit::setMaxLength(maxLength_ > 0 ? maxLength_ : kNoLimit);
    emit exited();
    if (QWidget* t = pendingTarget_.data(); t && canTakeFocus(t)) {
        pendingTarget_ = nullptr;
        t->setFocus(Qt::TabFocusReason);
    }
}

void TLibEdit::moveFocus(bool next, QWidget* target) {
    if (target && canTakeFocus(target)) pendingTarget_ = target;
    focusNeighbour(this, next);
    // A form whose tab order ends here still goes to the target.
    if (hasFocus() && pendingTarget_) {
        QWidget* t = pendingTarget_;
        pendingTarget_ = nullptr;
        t->setFocus(Qt::TabFocusReason);
    }
}

void TLibEdit::pasteLimited() {
    QString clip = cased(QApplication::clipboard()->text());
    clip.replace(u'\r', u' ').replace(u'\n', u' ');
    if (editType_ == TEditType::Strin) {
        QString t = text();
        int pos = cursorPosition();
        if (hasSelectedText()) {
            pos = selectionStart();
            t.remove(pos, selectedText().size());
        }
        // Keep as much of the clipboard as still fits in the field.
        while (!clip.isEmpty() && !fits(t.left(pos) + clip + t.mid(pos))) clip.chop(1);
        clip = dropDanglingSurrogate(clip);
        if (clip.isEmpty()) {
            if (CheckBeep) beep();
            return;
        }
    }
    insert(clip);
}

void TLibEdit::keyPressEvent(QKeyEvent* e) {
    const bool wasFirst = firstKey_;
    firstKey_ = false;
    const int key = e->key();
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;

    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!EnterKeyNextField) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        e->accept();
        emit returnPressed();
        // A screen that moved the focus itself in its Enter handler keeps its choice.
        if (hasFocus()) moveFocus(true, TabStopEnter);
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::NoModifier) {
        e->accept();
        if (NextPrevKey) moveFocus(key == Qt::Key_Down, key == Qt::Key_Down ? TabStopDown : TabStopUp);
        return;
    }
    if (key == Qt::Key_Escape) {
        if (link_ && link_->active() && modified_) {
            // Typing is undone: the stored value is shown again.
            modified_ = false;
            dataChanged();
            e->accept();
            return;
        }
        if (!link_) {
            bool ok = false;
            const QString f = formatted(text(), &ok);
            if (ok) showText(f);
        }
        e->ignore();  // a second Escape reaches the form (its cancel button)
        return;
    }
    if (key == Qt::Key_Home && mods == Qt::NoModifier && cursorPosition() == 0 &&
        !hasSelectedText()) {
        e->accept();
        if (!isReadOnly()) {
            startEdit();
            clear();
        }
        return;
    }
    if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        setOverWrite(!overWrite_);
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        e->accept();
        if (isReadOnly()) return;
        startEdit();
        pasteLimited();
        return;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace || e->matches(QKeySequence::Cut)) {
        if (!isReadOnly()) startEdit();
        QLineEdit::keyPressEvent(e);
        return;
    }

    const QString typed = cased(e->text());
    const bool printable = !typed.isEmpty() && typed[0].isPrint() &&
                           !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();

    if (editType_ == TEditType::Numin) {
        for (QChar c : typed) {
            const bool ok = (c >= u'0' && c <= u'9') || c == u'-' ||
                            ((c == u',' || c == u'.' || c == u'\\') && usingText_.contains(c));
            if (!ok) {
                beep();
                return;
            }
        }
    }
    const bool clearFirst = wasFirst && (editType_ == TEditType::Numin || AutoClear) &&
                            ((cursorPosition() == 0 && !hasSelectedText()) ||
                             (hasSelectedText() && selectedText() == text()));
    QString base = clearFirst ? QString() : text();
    int pos = clearFirst ? 0 : cursorPosition();
    int removeLen = 0;
    if (!clearFirst && hasSelectedText()) {
        pos = selectionStart();
        removeLen = static_cast<int>(selectedText().size());
    } else if (!clearFirst && overWrite_ && pos < base.size()) {
        // A character outside the basic plane is replaced whole, never half of it.
        removeLen = base[pos].isHighSurrogate() && pos + 1 < base.size() ? 2 : 1;
    }
    if (editType_ == TEditType::Strin) {
        const QString after = base.left(pos) + typed + base.mid(pos + removeLen);
        const bool atLimit = maxLength_ > 0 && pos >= maxLength_;
        if (atLimit || !fits(after)) {
            beep();
            return;
        }
    }
    startEdit();
    if (clearFirst) clear();
    else if (removeLen > 0 && !hasSelectedText()) setSelection(pos, removeLen);
    insert(typed);
}

void TLibEdit::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = cased(e->commitString());
    if (commit.isEmpty() || editType_ != TEditType::Strin || isReadOnly()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    QString t = text();
    int pos = cursorPosition();
    if (hasSelectedText()) {
        pos = selectionStart();
        t.remove(pos, selectedText().size());
    }
    QString fit = commit;
    while (!fit.isEmpty() && !fits(t.left(pos) + fit + t.mid(pos))) fit.chop(1);
    fit = dropDanglingSurrogate(fit);
    startEdit();
    if (fit == e->commitString()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    if (fit != commit && CheckBeep) beep();
    QInputMethodEvent cut(e->preeditString(), e->attributes());
    cut.setCommitString(fit, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&cut);
}

void TLibEdit::wheelEvent(QWheelEvent* e) {
    if (const int n = wheelNotch(e->angleDelta().y()); n != 0) focusNeighbour(this, n < 0);
    QLineEdit::wheelEvent(e);
}

}  // namespace pel::controls
