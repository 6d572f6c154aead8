#pragma once

#include "mtu/argument_quote.h"
#include "norr/codepage.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// What mtu_child_report wrote about its start.
struct ChildReport {
    bool SessionLeader = false;           // POSIX
    std::vector<std::string> Descriptors; // POSIX: "N TARGET"
    std::string ShowWindow;               // Windows: the SW_ value asked for, or "none"
    std::string ConsoleWindow;            // Windows: "present" or "none"
    std::vector<std::string> Arguments;
};

inline std::u16string ChildReportProgram() {
    return norr::DecodeUTF8(CHILD_REPORT_PROGRAM);
}

// The parameters that make the child write its report to reportFile, then take `rest`.
inline std::u16string ChildReportParameters(const std::filesystem::path& reportFile,
                                            std::u16string_view rest = {}) {
    std::u16string parameters = QuoteArgument(reportFile.u16string());
    if (!rest.empty())
        parameters += u" ";
    parameters += rest;
    return parameters;
}

// Nothing when the child never finished its report.
inline std::optional<ChildReport> ReadChildReport(const std::filesystem::path& reportFile) {
    std::ifstream in(reportFile);
    if (!in)
        return std::nullopt;
    ChildReport report;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("session-leader "))
            report.SessionLeader = line.ends_with("1");
        else if (line.starts_with("fd "))
            report.Descriptors.push_back(line.substr(3));
        else if (line.starts_with("show-window "))
            report.ShowWindow = line.substr(12);
        else if (line.starts_with("console-window "))
            report.ConsoleWindow = line.substr(15);
        else if (line.starts_with("arg "))
            report.Arguments.push_back(line.substr(4));
    }
    return report;
}
