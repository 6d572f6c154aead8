// The code-page conversions both ways: fuzzed bytes decoded, fuzzed code units encoded.
#include "code_units.h"
#include "fuzz_check.h"
#include "norr/codepage.h"
#include "norr/errors.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int32_t codePage =
        input.PickValueInArray({norr::CodePageKorean, norr::CodePageEUCKR, norr::CodePageUTF8});
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    // No byte yields more than one code unit in these code pages.
    Require(norr::DecodeCodePage(bytes, codePage).size() <= bytes.size());
    try {
        // What the strict decoder accepts, the encoder gives back byte for byte.
        Require(norr::EncodeCodePage(norr::DecodeUTF8(bytes), norr::CodePageUTF8) == bytes);
    } catch (const norr::Exception&) {
    }
    norr::EncodeCodePage(CodeUnits(bytes), codePage);
    return 0;
}
