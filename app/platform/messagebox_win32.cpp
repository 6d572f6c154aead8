/*
 * Shows a box through MessageBoxW: Style folds modality, buttons, icon and default into one flag
 * word, and the numeric result is mapped back to an answer.
 */
#include "platform/system_messagebox.h"

#include <windows.h>

namespace {

UINT Style(const TMessageBox& box) {
    UINT style = box.Modality == TBoxModality::System ? MB_SYSTEMMODAL : MB_TASKMODAL;
    style |= box.Buttons == TBoxButtons::YesNo ? MB_YESNO : MB_OK;
    if (box.Icon == TBoxIcon::Warning)
        style |= MB_ICONWARNING;
    else if (box.Icon == TBoxIcon::Critical)
        style |= MB_ICONERROR;
    // Yes is the first button and the default without a flag, so only No needs one.
    if (box.Buttons == TBoxButtons::YesNo && box.DefaultAnswer == TBoxAnswer::No)
        style |= MB_DEFBUTTON2;
    return style;
}

} // namespace

// The system's own box, as the program's users know it, with no owner window.
TBoxAnswer ShowSystemMessageBox(const TMessageBox& box) {
    const int answer =
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(box.Text.utf16()),
                    reinterpret_cast<const wchar_t*>(box.Caption.utf16()), Style(box));
    if (answer == IDYES)
        return TBoxAnswer::Yes;
    if (answer == IDNO)
        return TBoxAnswer::No;
    // MessageBoxW returns 0 when it fails; a question then counts as No.
    return box.Buttons == TBoxButtons::YesNo ? TBoxAnswer::No : TBoxAnswer::Ok;
}
