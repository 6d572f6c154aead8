// The reference server's configuration reader on a fuzzed file, its answer writer on
// fuzzed values, each value read back the way the program reads the answer, and its log
// filter, which must leave one line of printable text.
#include "fuzz_check.h"
#include "init_answer.h"
#include "norr/codepage.h"
#include "norr/errors.h"
#include "norr/markers.h"
#include "request_log.h"
#include "server_config.h"
#include "temp_folder.h"

#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

void ReadConfiguration(const std::string& text) {
    // Its own folder: a fixed name under /tmp could be a link another user planted.
    static const TempFolder folder;
    const std::filesystem::path file = folder.Path() / "server.conf";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    try {
        LoadServerConfig(file, {});
    } catch (const EServerConfig&) {
    }
}

// The program finds each value by its marker and reads it as JSON string text.
void RequireReadBack(const std::u16string& answer, std::u16string_view key,
                     const std::string& value) {
    const std::u16string marker = u"\"" + std::u16string(key) + u"\":\"";
    Require(norr::UnescapeJSON(norr::ExtractBetween(answer, marker, u"\"")) ==
            norr::DecodeUTF8(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    TInitValues values;
    values.content = input.ConsumeRandomLengthString(512);
    values.update = input.ConsumeRandomLengthString(64);
    values.option = input.ConsumeRandomLengthString(64);
    values.mtu = input.ConsumeRandomLengthString(8);
    for (const char c : Printable(values.option))
        Require(c >= 0x20 && c < 0x7F && c != '"');
    ReadConfiguration(input.ConsumeRemainingBytesAsString());

    std::string answer;
    try {
        answer = BuildInitAnswer(values);
    } catch (const EUnservableValue&) {
        return 0;
    }
    std::u16string text;
    try {
        text = norr::DecodeUTF8(answer);
    } catch (const norr::Exception&) {
        return 0; // values that are not UTF-8: the program would not read the answer as UTF-8
    }
    RequireReadBack(text, u"content", values.content);
    RequireReadBack(text, u"update", values.update);
    RequireReadBack(text, u"option", values.option);
    RequireReadBack(text, u"mtu", values.mtu);
    return 0;
}
