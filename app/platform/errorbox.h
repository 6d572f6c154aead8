#pragma once

#include <QString>
#include <exception>

// The standard error box: the error's message with the full-stop rule applied, captioned with
// the application title, a critical icon and an OK button.

// Appends a full stop when the message's last character comes after U+002E '.'.
QString WithFullStop(const QString& message);

void ShowStandardError(const std::exception& error);

// Runs one of our event handlers: an error that leaves it is shown in the standard error box and
// goes no further, so Qt never sees an exception. True when the handler returned normally.
template <typename Handler> bool RunHandler(Handler&& handler) noexcept {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        ShowStandardError(error);
    } catch (...) {
        ShowStandardError(std::exception());
    }
    return false;
}
