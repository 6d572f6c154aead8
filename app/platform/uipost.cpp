/*
 * Queues a call for the application object's thread; without an application object the call is
 * dropped.
 */
#include "platform/uipost.h"

#include <QCoreApplication>
#include <QMetaObject>

void PostToUIThread(std::function<void()> call) {
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}
