#pragma once

#include <QString>
#include <functional>

// Every message box of the program goes through here, so that tests can record them instead.

enum class TBoxIcon { None, Warning, Critical };
enum class TBoxButtons { Ok, YesNo };
// Task-modal: blocks every window of the program; system-modal also stays on top of others.
enum class TBoxModality { Task, System };
enum class TBoxAnswer { Ok, Yes, No };

struct TMessageBox {
    QString Caption;
    QString Text;
    TBoxIcon Icon = TBoxIcon::None;
    TBoxButtons Buttons = TBoxButtons::Ok;
    TBoxModality Modality = TBoxModality::Task;
    TBoxAnswer DefaultAnswer = TBoxAnswer::Ok;
};

using MessageBoxShower = std::function<TBoxAnswer(const TMessageBox& box)>;

// Shows the box with the installed shower (a QMessageBox unless replaced) and waits for it.
TBoxAnswer ShowMessageBox(const TMessageBox& box);

// Installs another shower and returns the one it replaces.
MessageBoxShower SetMessageBoxShower(MessageBoxShower shower);
