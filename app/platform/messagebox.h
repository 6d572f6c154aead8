#pragma once

#include <QString>
#include <functional>

// Every message box of the program goes through here, so that tests can record them instead.
// Each box stands alone (no owner window), has one OK button and blocks the whole program
// until it is closed.

enum class TBoxIcon { Warning, Critical };

struct TMessageBox {
    QString Caption;
    QString Text;
    TBoxIcon Icon = TBoxIcon::Critical;
};

using MessageBoxShower = std::function<void(const TMessageBox& box)>;

// Shows the box with the installed shower (a QMessageBox unless replaced) and waits for it.
void ShowMessageBox(const TMessageBox& box);

// Installs another shower and returns the one it replaces.
MessageBoxShower SetMessageBoxShower(MessageBoxShower shower);
