/*
 * Unpacks a gzip stream held in memory through a fixed 64 KiB buffer, appending each piece to the
 * result until zlib reports the stream's end.
 */
#include "norr/gzip.h"

#include "norr/errors.h"

#include <memory>
#include <zlib.h>

namespace norr {
namespace {

// 15 window bits plus 16: a gzip wrapper, not zlib's own.
constexpr int GzipWindowBits = 31;

struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

[[noreturn]] void ThrowCorrupt(const z_stream& stream) {
    throw Exception(std::string("Corrupt gzip content: ") +
                    (stream.msg ? stream.msg : "the stream ends early"));
}

} // namespace

std::string InflateGzip(std::string_view compressed) {
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK)
        throw Exception("Could not start gzip inflation");
    // Made only after inflateInit2 succeeded; from here every throw frees zlib's state.
    std::unique_ptr<z_stream, InflateEnd> guard(&stream);

    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string data;
    char chunk[64 * 1024];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        // Empty input ends here too: inflate can make no progress and returns Z_BUF_ERROR.
        if (result != Z_OK && result != Z_STREAM_END)
            ThrowCorrupt(stream);
        const size_t produced = sizeof chunk - stream.avail_out;
        // Checked before appending, so data never passes the limit and the subtraction cannot
        // wrap. Exactly 16 MiB (256 full chunks) is accepted; one byte more throws.
        if (produced > MaxInflatedSize - data.size())
            throw Exception("The gzip content inflates to more than " +
                            std::to_string(MaxInflatedSize / (1024 * 1024)) + " MiB");
        // A full chunk with no input left may mean that output is still pending, so that case goes
        // round again.
        data.append(chunk, produced);
        // No input left and no output made: the stream was cut short.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            ThrowCorrupt(stream);
    }
    return data;
}

} // namespace norr
