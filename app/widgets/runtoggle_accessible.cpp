/*
 * Presents the toggle's caption, state and actions to assistive technology, reading them from the
 * widget at each query, so no copy here can go stale.
 */
#include "widgets/runtoggle_accessible.h"

#include "widgets/runtoggle.h"

TRunToggleAccessible::TRunToggleAccessible(TRunToggle* toggle)
    : QAccessibleWidget(toggle, QAccessible::Button) {}

TRunToggle* TRunToggleAccessible::Toggle() const {
    // The cast holds because the constructor accepts only a TRunToggle.
    return static_cast<TRunToggle*>(widget());
}

QString TRunToggleAccessible::text(QAccessible::Text t) const {
    // An accessible name set on the widget wins; the spoken caption stands in only when there is
    // none.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return Toggle()->SpokenCaption();
    return QAccessibleWidget::text(t);
}

QAccessible::State TRunToggleAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Toggle()->isChecked();
    state.pressed = Toggle()->isDown();
    state.busy = Toggle()->IsBusy();
    return state;
}

QStringList TRunToggleAccessible::actionNames() const {
    return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
}

void TRunToggleAccessible::doAction(const QString& name) {
    // Press and toggle both become one click, so the checked state and the signals change just as
    // they do for a mouse click.
    if ((name == pressAction() || name == toggleAction()) && Toggle()->isEnabled())
        Toggle()->click();
    else
        QAccessibleWidget::doAction(name);
}
