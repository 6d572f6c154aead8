/*
 * Sends each box through one replaceable function, kept in a function-local static that starts out
 * as the platform's own box.
 */
#include "platform/messagebox.h"

#include "platform/system_messagebox.h"

#include <utility>

namespace {

MessageBoxShower& InstalledShower() {
    static MessageBoxShower shower = ShowSystemMessageBox;
    return shower;
}

} // namespace

TBoxAnswer ShowMessageBox(const TMessageBox& box) {
    return InstalledShower()(box);
}

MessageBoxShower SetMessageBoxShower(MessageBoxShower shower) {
    return std::exchange(InstalledShower(), std::move(shower));
}
