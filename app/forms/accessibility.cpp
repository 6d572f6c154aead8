#include "forms/accessibility.h"

#include "forms/frmveilgate.h"
#include "notice_label/htlabel.h"
#include "notice_label/htlabel_accessible.h"
#include "widgets/runtoggle.h"
#include "widgets/runtoggle_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* OwnWidgets(const QString& className, QObject* object) {
    if (className == QLatin1String("TFrmVeilgate"))
        // A window, named by its caption.
        return new QAccessibleWidget(static_cast<TFrmVeilgate*>(object), QAccessible::Window);
    if (className == QLatin1String("TRunToggle"))
        return new TRunToggleAccessible(static_cast<TRunToggle*>(object));
    if (className == QLatin1String("THTLabel"))
        return new THTLabelAccessible(static_cast<THTLabel*>(object));
    // Null passes every other class on to Qt's remaining factories.
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces() {
    QAccessible::installFactory(OwnWidgets);
}
