#pragma once

#include <string_view>

// Starts program with parameters (split by the Windows command-line rules, run directly,
// never through a shell) with no window or terminal, and returns when it has ended.
// Reports nothing: a program that cannot start returns at once.
void RunHiddenAndWait(std::u16string_view program, std::u16string_view parameters) noexcept;

// The seam through which the MTU pass runs its commands.
class HiddenRunner {
public:
    virtual ~HiddenRunner() = default;

    // Runs one command and returns after its end; reports nothing.
    virtual void RunHiddenAndWait(std::u16string_view program, std::u16string_view parameters) = 0;
};

class SystemHiddenRunner final : public HiddenRunner {
public:
    void RunHiddenAndWait(std::u16string_view program, std::u16string_view parameters) override {
        ::RunHiddenAndWait(program, parameters);
    }
};
