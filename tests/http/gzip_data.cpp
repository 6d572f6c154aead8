/*
 * Compresses in one deflate call, with an output buffer sized so that the whole stream fits.
 */
#include "gzip_data.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace test {

std::string Gzip(std::string_view data) {
    z_stream stream{};
    // 15 window bits plus 16 make 31, which asks zlib for a gzip header and trailer instead of
    // zlib's own.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string compressed(deflateBound(&stream, data.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return compressed;
}

} // namespace test
