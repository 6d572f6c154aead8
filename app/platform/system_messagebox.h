#pragma once

#include "platform/messagebox.h"

// The platform's own box: a QMessageBox, or MessageBoxW on Windows. Blocks until answered.
TBoxAnswer ShowSystemMessageBox(const TMessageBox& box);
