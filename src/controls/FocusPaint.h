#pragma once
// The focus colour put on a control while it has the cursor, and the control's own colours given
// back when it leaves: one look for fields and for labels that act as buttons.
#include "controls/FocusNav.h"

#include <QPalette>
#include <QWidget>

namespace pel::controls {

class FocusPaint {
public:
    // `role` is the part painted (a field's Base, a label's Window); a label needs its
    // background filled to show it.
    explicit FocusPaint(QPalette::ColorRole role, bool fill = false) : role_(role), fill_(fill) {}

    void paint(QWidget* w, bool on) {
        if (on == painted_) return;
        painted_ = on;
        if (!on) {
            w->setPalette(before_);
            if (fill_) w->setAutoFillBackground(filled_);
            return;
        }
        before_ = w->palette();
        filled_ = w->autoFillBackground();
        QPalette p = before_;
        p.setColor(QPalette::Active, role_, kFocusColor);
        p.setColor(QPalette::Inactive, role_, kFocusColor);
        w->setPalette(p);
        if (fill_) w->setAutoFillBackground(true);
    }

private:
    QPalette::ColorRole role_;
    bool fill_;
    bool painted_ = false;
    bool filled_ = false;
    QPalette before_;
};

}  // namespace pel::controls
