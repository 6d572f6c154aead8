#pragma once

#include <QAccessibleWidget>

class TRunToggle;

// The run toggle as assistive technology sees it: a toggle button named by its caption
// ("실행중" when on), checked when on, busy and unavailable while a switch runs, pressed or
// toggled as a click.
class TRunToggleAccessible : public QAccessibleWidget {
public:
    explicit TRunToggleAccessible(TRunToggle* toggle);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;

private:
    TRunToggle* Toggle() const;
};
