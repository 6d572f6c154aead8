// Usage: mtu_child_report REPORT [ARGUMENT...]
// Waits a moment, so that a caller that does not wait is caught, then writes REPORT:
//   how the child was started, in the lines of its platform (child_start_facts.h)
//   arg TEXT             for every ARGUMENT, in UTF-8
// The report appears whole (written aside, then renamed).
#include "child_start_facts.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = ChildArguments(argc, argv);
    if (arguments.size() < 2)
        return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const std::filesystem::path report(std::u8string(arguments[1].begin(), arguments[1].end()));
    std::filesystem::path aside = report;
    aside += ".part";
    {
        std::ofstream out(aside);
        if (!WriteChildStartFacts(out))
            return 3;
        for (size_t i = 2; i < arguments.size(); ++i)
            out << "arg " << arguments[i] << '\n';
    }
    std::error_code error;
    std::filesystem::rename(aside, report, error);
    return error ? 4 : 0;
}
