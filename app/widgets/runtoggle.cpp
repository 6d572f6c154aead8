#include "widgets/runtoggle.h"

#include <QAccessible>
#include <QKeyEvent>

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
    QToolButton::keyPressEvent(event);
}
