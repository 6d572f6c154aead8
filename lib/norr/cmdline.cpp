#include "norr/cmdline.h"

namespace norr {
namespace {

bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

// The program name: quoted up to the next quote, else up to the next blank; no escapes.
size_t ReadProgramName(std::u16string_view line, std::u16string& name) {
    size_t i = 0;
    if (!line.empty() && line[0] == u'"') {
        size_t close = line.find(u'"', 1);
        if (close == std::u16string_view::npos)
            close = line.size();
        name.assign(line.substr(1, close - 1));
        return close + 1;
    }
    while (i < line.size() && !IsBlank(line[i]))
        ++i;
    name.assign(line.substr(0, i));
    return i;
}

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> arguments;
    if (line.empty())
        return arguments;
    std::u16string current;
    size_t i = ReadProgramName(line, current);
    arguments.push_back(current);

    while (true) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        current.clear();
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                // 2n backslashes + quote: n backslashes and a quote mark;
                // 2n+1 backslashes + quote: n backslashes and a literal quote.
                current.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    current.push_back(u'"');
                } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    current.push_back(u'"'); // "" inside quotes is a literal quote
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                current.append(backslashes, u'\\');
                if (i < line.size() && (quoted || !IsBlank(line[i])))
                    current.push_back(line[i++]);
            }
        }
        arguments.push_back(current);
    }
    return arguments;
}

} // namespace norr
