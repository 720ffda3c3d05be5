/*
 * Compares the embedded asset table with the built files on disk, and the script hashes in the
 * content security policy with the scripts they stand for. The files are read again from
 * VELMORA_DIST_DIR and the digests computed again with OpenSSL, so a table that has fallen behind
 * the build shows up as a mismatch. The bridge script is checked both as an asset and as injected
 * text, because one hash has to fit both.
 */
#include "config/asset_table.h"
#include "config/assets.h"
#include "config/csp.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <iterator>

namespace velmora::config {
namespace {

// A file that cannot be opened reads as an empty string; the separate check for non-empty asset
// bytes keeps that from passing as a match.
std::string read_dist(const std::string& name) {
    std::ifstream in(std::string(VELMORA_DIST_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds a CSP hash source, quotes included. The 32 digest bytes become 44 base64 characters, so
// with the 8 of the prefix and the closing quote the result is 53 long.
std::string sha256_source(const std::string& data) {
    unsigned char digest[32];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
    unsigned char b64[64];
    // The returned count leaves out the terminating NUL that EVP_EncodeBlock also writes.
    int n = EVP_EncodeBlock(b64, digest, static_cast<int>(len));
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(n)) + "'";
}

struct AssetCase {
    const char* key;
    const char* file;
    const char* media_type;
};

class AssetLookup : public testing::TestWithParam<AssetCase> {};

TEST_P(AssetLookup, GivesTheBuiltFileWithItsMediaType) {
    auto asset = find_asset(GetParam().key);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->bytes, read_dist(GetParam().file));
    EXPECT_FALSE(asset->bytes.empty());
    EXPECT_EQ(asset->media_type, GetParam().media_type);
}

INSTANTIATE_TEST_SUITE_P(
    EachKey, AssetLookup,
    testing::Values(AssetCase{"/index.html", "index.html", "text/html; charset=utf-8"},
                    AssetCase{"/offline.css", "offline.css", "text/css; charset=utf-8"},
                    AssetCase{"/offline.js", "offline.js", "text/javascript; charset=utf-8"},
                    AssetCase{"/bridge.js", "bridge.js", "text/javascript; charset=utf-8"},
                    AssetCase{"/error.html", "error.html", "text/html; charset=utf-8"},
                    AssetCase{"/error.js", "error.js", "text/javascript; charset=utf-8"}),
    [](const auto& info) {
        std::string n = info.param.file;
        // GoogleTest names may not hold dots, so index.html becomes index_html.
        for (auto& c : n)
            if (c == '.') c = '_';
        return n;
    });

TEST(AssetLookupMisses, UnknownPathsGiveNothing) {
    // Keys match whole and exactly: a query, another case or a missing leading slash is a miss.
    for (std::string_view path : {"", "/", "index.html", "/INDEX.HTML", "/index.html/",
                                  "/favicon.ico", "/../index.html", "/index.html?x"}) {
        EXPECT_FALSE(find_asset(path)) << path;
    }
}

TEST(ScriptHashes, MatchTheEmbeddedScriptBytes) {
    auto bridge = find_asset("/bridge.js");
    auto offline = find_asset("/offline.js");
    ASSERT_TRUE(bridge && offline);
    EXPECT_EQ(SCRIPT_HASHES[0], sha256_source(bridge->bytes));
    EXPECT_EQ(SCRIPT_HASHES[1], sha256_source(offline->bytes));
    EXPECT_EQ(SCRIPT_HASHES[0].size(), 53u);
    EXPECT_EQ(SCRIPT_HASHES[1].size(), 53u);
}

TEST(ScriptHashes, InjectedBridgeTextIsTheBridgeAsset) {
    EXPECT_EQ(BRIDGE_SCRIPT, find_asset("/bridge.js")->bytes);
    EXPECT_EQ(sha256_source(std::string(BRIDGE_SCRIPT)), SCRIPT_HASHES[0]);
}

TEST(ScriptHashes, ServedPolicyAddsBothHashesToScriptSrc) {
    std::string base = content_security_policy();
    std::string served = served_content_security_policy();
    std::string expected = base;
    // Inserting before the semicolon puts both hashes at the end of script-src, bridge first.
    expected.insert(base.find("; style-src"),
                    " " + std::string(SCRIPT_HASHES[0]) + " " + std::string(SCRIPT_HASHES[1]));
    EXPECT_EQ(served, expected);
}

} // namespace
} // namespace velmora::config
