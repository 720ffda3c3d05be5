/*
 * Finds an embedded file by its exact path and returns it decompressed into a fresh buffer owned
 * by the caller.
 */
#include "config/assets.h"

#include "config/asset_table.h"

#include <brotli/decode.h>

namespace velmora::config {

std::optional<Asset> find_asset(std::string_view path) {
    for (const auto& a : EMBEDDED_ASSETS) {
        if (a.key != path) continue;
        Asset out{std::string(a.size, '\0'), std::string(a.media_type)};
        // Passes the buffer's capacity in and takes the decoded length out; a length other than
        // the table's counts as not found.
        size_t size = a.size;
        auto rc = BrotliDecoderDecompress(a.brotli.size(),
                                          reinterpret_cast<const uint8_t*>(a.brotli.data()), &size,
                                          reinterpret_cast<uint8_t*>(out.bytes.data()));
        if (rc != BROTLI_DECODER_RESULT_SUCCESS || size != a.size) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

} // namespace velmora::config
