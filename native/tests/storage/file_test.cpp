#include "storage/file.h"

#include "storage_support.h"

#include <cstring>
#include <sys/stat.h>

namespace velmora {
namespace {

using support::read_text;
using support::TempDir;
using support::write_text;

struct PiecesCase {
    const char* name;
    std::vector<std::string> pieces;
};

class ReplaceFileTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(ReplaceFileTest, WritesThePiecesInOrder) {
    TempDir dir;
    write_text(dir / "data.json", "old content that is longer than some of the new");
    const std::vector<std::string_view> views(GetParam().pieces.begin(), GetParam().pieces.end());
    std::string expected;
    for (const auto& piece : GetParam().pieces)
        expected += piece;

    ASSERT_TRUE(replace_file(dir / "data.json", views));
    EXPECT_EQ(read_text(dir / "data.json"), expected);
    EXPECT_FALSE(std::filesystem::exists(dir / "data.tmp"));
}

std::vector<std::string> numbered_pieces(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::to_string(i) + (i % 7 == 0 ? "" : ","));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ReplaceFileTest,
    ::testing::Values(PiecesCase{"Nothing", {}}, PiecesCase{"OnlyEmptyPieces", {"", ""}},
                      PiecesCase{"OnePiece", {R"({"scanner":true})"}},
                      PiecesCase{"EmptyPiecesBetween", {"a", "", "b", "", "", "c"}},
                      // More pieces than one system call takes.
                      PiecesCase{"ThousandsOfPieces", numbered_pieces(5000)},
                      PiecesCase{"LargePieces",
                                 {std::string(3 << 20, 'x'), ",", std::string(1 << 20, 'y')}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceFile, TemporaryNameReplacesTheExtension) {
    TempDir dir;
    std::filesystem::create_directory(dir / "settings.tmp"); // blocks exactly that name
    const Status result = replace_file(dir / "settings.json", std::string_view("{}"));
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("settings.tmp"), std::string::npos) << result.error();
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json"));
}

TEST(ReadFile, KeepsTheSpareCapacity) {
    TempDir dir;
    write_text(dir / "f", std::string(1000, 'z'));
    const auto text = read_file(dir / "f", 64);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::string(1000, 'z'));
    EXPECT_GE(text->capacity() - text->size(), 64u);
}

struct ReadErrorCase {
    const char* name;
    void (*make)(const std::filesystem::path&);
    int error;
};

class ReadFileErrorTest : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(ReadFileErrorTest, NamesTheSystemsError) {
    TempDir dir;
    GetParam().make(dir / "f");
    const auto text = read_file(dir / "f");
    ASSERT_FALSE(text);
    EXPECT_NE(text.error().find(std::strerror(GetParam().error)), std::string::npos)
        << text.error();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ReadFileErrorTest,
    ::testing::Values(
        ReadErrorCase{"Missing", [](const std::filesystem::path&) {}, ENOENT},
        ReadErrorCase{"Directory",
                      [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
                      EISDIR},
        // A FIFO would block a plain open and read; it is refused at once.
        ReadErrorCase{
            "Fifo", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
            EINVAL}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
