/*
 * Two event filters, each parented to the control it watches, so each lives exactly as long as
 * that control. LabelAction makes a label behave as a button: a double click or a plain Space,
 * Return or Enter runs the action, and focus changes repaint it through FocusPaint.
 * DeliberateChoice swallows the wheel, arrows, paging keys and typed characters that would change
 * a combo box's choice in passing. actAsButton and chooseDeliberately each install the keyboard
 * rule first, then the filter.
 */
#include "controls/KeyAccess.h"

#include "controls/FocusNav.h"
#include "controls/FocusPaint.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

namespace pel::controls {
namespace {

class LabelAction : public QObject {
public:
    LabelAction(QLabel* label, std::function<void()> act) : QObject(label), act_(std::move(act)) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* label = static_cast<QLabel*>(watched);
        switch (e->type()) {
        case QEvent::MouseButtonDblClick:
            if (act_) act_();
            // A double click is consumed even when no action was given.
            return true;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            // The keypad flag is ignored so keypad Enter counts; Shift+Space or Ctrl+Enter does
            // not act.
            const bool plain = (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (plain && (k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                if (act_) act_();
                return true;
            }
            return false;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Returning false lets the label still receive its focus event after the repaint.
            paint(label, e->type() == QEvent::FocusIn);
            return false;
        default:
            return false;
        }
    }

private:
    void paint(QLabel* label, bool on) { look_.paint(label, on); }

    std::function<void()> act_;
    FocusPaint look_{QPalette::Window, true};
};

class DeliberateChoice : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* list = static_cast<QComboBox*>(watched);
        // The wheel is swallowed on every list, editable or not.
        if (e->type() == QEvent::Wheel) return true;
        // Text from the input method would choose an item as typed letters do.
        if (e->type() == QEvent::InputMethod) return !list->isEditable();
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        switch (k->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Alt+Down (and Alt+Up) open the list, as the list itself does.
            return !(mods & Qt::AltModifier);
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Paging keys are swallowed whatever the modifiers.
            return true;
        default:
            break;
        }
        // Typed letters would choose the first item that starts with them, capitals (Shift) as
        // well; Ctrl and Alt keys are commands and go on.
        if (!list->isEditable() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            !k->text().isEmpty() && k->text().at(0).isPrint() && k->key() != Qt::Key_Space)
            return true;
        return false;
    }
};

}  // namespace

void actAsButton(QLabel* label, std::function<void()> act) {
    if (!label) return;
    installKeyboardRule();
    // TabFocus: reached by Tab but not given the cursor by a click.
    label->setFocusPolicy(Qt::TabFocus);
    // The filter is the label's child and is deleted with it.
    label->installEventFilter(new LabelAction(label, std::move(act)));
}

void chooseDeliberately(QComboBox* list) {
    if (!list) return;
    installKeyboardRule();
    list->installEventFilter(new DeliberateChoice(list));
}

}  // namespace pel::controls
