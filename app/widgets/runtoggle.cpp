#include "widgets/runtoggle.h"

#include "platform/focus_cues.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QStyleOptionToolButton>

TRunToggle::TRunToggle(QWidget* parent) : QToolButton(parent) {
    setCheckable(true);
    // Tab reaches it; a mouse click does not move the focus, as before.
    setFocusPolicy(Qt::TabFocus);
}

void TRunToggle::SetBusy(bool busy) {
    if (busy == FBusy)
        return;
    if (busy) {
        // The window's focus widget, even while another window is active.
        FRefocus = window()->focusWidget() == this;
        FCaptionBeforeBusy = text();
    }
    FBusy = busy;
    // A disabled button loses the focus, and nothing would give it back.
    setEnabled(!busy);
    if (!busy && FRefocus)
        setFocus(Qt::OtherFocusReason);
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QString TRunToggle::SpokenCaption() const {
    return FBusy && text().isEmpty() ? FCaptionBeforeBusy : text();
}

// Space is the button's own key; Enter works the same, once per press.
void TRunToggle::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    // The arrow keys move about a window as Tab does, for which Qt marks the window itself.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
        event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        update();
    }
    QToolButton::keyPressEvent(event);
}

// A focus the keyboard has not been used for yet draws no ring, in the style sheet as in Qt's
// own styles, which look at the same mark of the window.
void TRunToggle::initStyleOption(QStyleOptionToolButton* option) const {
    QToolButton::initStyleOption(option);
    if (!FocusCuesAlwaysShown() && !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        option->state &= ~QStyle::State_HasFocus;
}
