/*
 * Presents the label to assistive tools as static text with its links as children. Links builds
 * one interface per link with an area and registers it with Qt; child, childAt and the others work
 * from the stored ids. The label's layout serial ties both sides together: once it moves on, old
 * link objects report themselves invalid, and the next call to Links deletes them and makes new
 * ones.
 */
#include "notice_label/htlabel_accessible.h"

#include "notice_label/htlabel.h"

#include <QPointer>
#include <QWindow>

namespace {

// One link of the notice: named by its text, described by its target, pressed as a click.
class TNoticeLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TNoticeLinkAccessible(THTLabel* label, int link, int serial)
        : FLabel(label), FLink(link), FSerial(serial) {}

    // Fails once the label is gone or laid out anew. The link number may then mean another link or
    // none, so the methods that use it check this first.
    bool isValid() const override { return FLabel && FLabel->layoutSerial() == FSerial; }
    // A link has no QObject of its own, so Qt knows it only by the id given at registration.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FLabel ? FLabel->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(FLabel);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return QString();
        if (t == QAccessible::Name)
            return FLabel->linkText(FLink);
        if (t == QAccessible::Description)
            return FLabel->linkTarget(FLink);
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return QRect();
        const QRect area = FLabel->linkArea(FLink);
        // Qt expects screen coordinates here, while the link's area is relative to the label.
        return QRect(FLabel->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.linked = true;
        state.invalid = !isValid();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the class has two bases, and a plain this turned into void* would not
        // point at the action part.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // A press that comes after the notice has changed is dropped instead of opening whatever
        // link now has that number.
        if (name == pressAction() && isValid())
            FLabel->openLink(FLink);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null when the label is destroyed, as this object may outlive it.
    QPointer<THTLabel> FLabel;
    int FLink;
    int FSerial;
};

} // namespace

THTLabelAccessible::THTLabelAccessible(THTLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

THTLabelAccessible::~THTLabelAccessible() {
    // The links were registered one by one, so they must also be taken out of Qt's registry here.
    ForgetLinks();
}

// The constructor takes only a THTLabel, which makes the cast valid. Callers check for null.
THTLabel* THTLabelAccessible::Label() const {
    return static_cast<THTLabel*>(widget());
}

QString THTLabelAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && Label())
        return Label()->readingText();
    return QAccessibleWidget::text(t);
}

// Call this anew for each use: the list behind the reference is emptied and refilled when the
// serial has changed.
const QList<QAccessible::Id>& THTLabelAccessible::Links() const {
    THTLabel* label = Label();
    if (label && label->layoutSerial() != FSerial) {
        ForgetLinks();
        // Counting comes before the serial is read, because it can bring about a layout at a new
        // scale and raise the serial; links made with the earlier value would be invalid at once.
        const int count = label->linkCount();
        FSerial = label->layoutSerial();
        for (int link = 0; link < count; ++link)
            if (!label->linkArea(link).isEmpty())
                FLinks.append(QAccessible::registerAccessibleInterface(
                    new TNoticeLinkAccessible(label, link, FSerial)));
    }
    return FLinks;
}

// Qt owns the registered interfaces, and removing an id deletes its object, so pointers to old
// links end here.
void THTLabelAccessible::ForgetLinks() const {
    for (QAccessible::Id id : std::as_const(FLinks))
        QAccessible::deleteAccessibleInterface(id);
    FLinks.clear();
}

int THTLabelAccessible::childCount() const {
    return static_cast<int>(Links().size());
}

QAccessibleInterface* THTLabelAccessible::child(int index) const {
    const QList<QAccessible::Id>& links = Links();
    return index >= 0 && index < links.size() ? QAccessible::accessibleInterface(links[index])
                                              : nullptr;
}

int THTLabelAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The id first: making the links afresh deletes a link from before, `child` among them.
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    // A child that is not among the links gives -1.
    return static_cast<int>(Links().indexOf(id));
}

QAccessibleInterface* THTLabelAccessible::childAt(int x, int y) const {
    for (QAccessible::Id id : Links()) {
        QAccessibleInterface* link = QAccessible::accessibleInterface(id);
        // Both sides are in screen coordinates, as rect has already mapped the area.
        if (link && link->rect().contains(x, y))
            return link;
    }
    return nullptr;
}
