#pragma once

#include <QAccessibleWidget>
#include <QList>

class THTLabel;

// The notice as assistive technology sees it: static text named by what it shows, in reading
// order, with each link on show as a child that can be pressed.
class THTLabelAccessible : public QAccessibleWidget {
public:
    explicit THTLabelAccessible(THTLabel* label);
    ~THTLabelAccessible() override;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    THTLabel* Label() const;
    // The links' interfaces, made afresh whenever the notice was laid out anew.
    const QList<QAccessible::Id>& Links() const;
    void ForgetLinks() const;

    mutable QList<QAccessible::Id> FLinks;
    mutable int FSerial = -1;
};
