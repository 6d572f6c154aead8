// What THTTP makes of an answer: the body, inflated when the coding is gzip, decoded by the
// charset of the content type, the charset stored from earlier answers and the body's own
// signs. Body, content type and charsets are fuzzed together.
#include "norr/codepage.h"
#include "norr/errors.h"
#include "norr/http_decode.h"
#include "norr/http_response.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    norr::HTTPResponse response;
    response.contentEncoding = input.ConsumeBool() ? u"gzip" : u"";
    const std::u16string storedCharSet =
        input.PickValueInArray<std::u16string>({u"", u"UTF-8", u"EUC-KR", u"ks_c_5601-1987"});
    response.contentType =
        norr::DecodeCodePage(input.ConsumeRandomLengthString(96), norr::CodePageUTF8);
    response.body = input.ConsumeRemainingBytesAsString();

    std::string content;
    try {
        content = norr::ResponseContent(response);
    } catch (const norr::Exception&) {
        return 0; // a corrupt gzip body
    }
    norr::DecodeResponseText(content, norr::ContentCharSetOf(response.contentType), storedCharSet);
    return 0;
}
