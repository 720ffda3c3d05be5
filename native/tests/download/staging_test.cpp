/*
 * Checks in a real temporary folder that a download in progress leaves the user's files alone. A
 * download gets a staging folder inside the download folder, the engine writes there, and then
 * either place_download brings the complete file to its final name or discard_staging drops it.
 * The tests compare the names and contents in the whole folder, so a staging folder left behind
 * fails them just as a changed file does.
 */
#include "download/staging.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace velmora::download {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>; // name in the folder -> content

// The stream is a temporary, so it is closed and its text written out when the statement ends,
// before a test reads the folder.
void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// What the folder holds, hidden staging folders left out only when empty of the download.
Files files_in(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // For a folder the stream is opened too but not read; the entry gets a marker in place of
        // content.
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            entry.is_directory() ? "<folder>" : std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

struct PlaceCase {
    const char* name;
    Files before; // the user's files in the download folder
    bool replace; // the user answered the chooser's Replace
    Files after;  // the folder once the download of "invoice.pdf" is complete
    std::string placed;
};

class PlaceDownload : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceDownload, TouchesNoFileOfTheUsersUntilItIsComplete) {
    support::TempDir dir;
    for (const auto& [name, text] : GetParam().before)
        write(dir / name, text);
    auto staging = make_staging_folder(dir.path());
    ASSERT_TRUE(staging) << staging.error();
    // The engine writes its file and its own temporary one in the staging folder.
    write(*staging / STAGED_NAME, "new");
    write(*staging / (std::string(STAGED_NAME) + ".wkdownload"), "");
    // The expected state is the user's files plus one entry, the staging folder. The two files
    // inside it must not show up beside the user's.
    Files during = GetParam().before;
    during[staging->filename().string()] = "<folder>";
    EXPECT_EQ(files_in(dir.path()), during) << "nothing of the user's changes while it runs";

    // Stands for the engine finishing: its temporary file is gone, and the staged file is alone in
    // its folder when it is placed.
    std::filesystem::remove(*staging / (std::string(STAGED_NAME) + ".wkdownload"));
    // place_download also has to take the staging folder away, since the expected files after it
    // hold no folder entry.
    auto placed = place_download(*staging / STAGED_NAME, dir / "invoice.pdf", GetParam().replace);
    ASSERT_TRUE(placed) << placed.error();
    EXPECT_EQ(*placed, dir / GetParam().placed);
    EXPECT_EQ(files_in(dir.path()), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PlaceDownload,
    ::testing::Values(
        PlaceCase{"IntoAFreeName", {}, false, {{"invoice.pdf", "new"}}, "invoice.pdf"},
        PlaceCase{"AFileThatAppearedMeanwhileIsKept",
                  {{"invoice.pdf", "the user's"}},
                  false,
                  {{"invoice.pdf", "the user's"}, {"invoice (1).pdf", "new"}},
                  "invoice (1).pdf"},
        PlaceCase{"ReplaceTakesEffectWhenTheFileIsComplete",
                  {{"invoice.pdf", "the user's"}},
                  true,
                  {{"invoice.pdf", "new"}},
                  "invoice.pdf"},
        PlaceCase{"TheEnginesTemporaryNamesOfTheUsersAreLeftAlone",
                  {{"invoice.pdf.wkdownload", "the user's"},
                   {"invoice.pdf.wkdownload~", "the user's too"}},
                  false,
                  {{"invoice.pdf.wkdownload", "the user's"},
                   {"invoice.pdf.wkdownload~", "the user's too"},
                   {"invoice.pdf", "new"}},
                  "invoice.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Staging, AFailedDownloadLeavesTheFolderAsItWas) {
    support::TempDir dir;
    write(dir / "invoice.pdf", "the user's");
    auto staging = make_staging_folder(dir.path());
    ASSERT_TRUE(staging) << staging.error();
    // Mode 0700: other users of the machine get no access to a partly loaded file.
    EXPECT_EQ(fs::status(*staging).permissions() & fs::perms::mask, fs::perms::owner_all);
    write(*staging / STAGED_NAME, "part of it");
    discard_staging(*staging);
    EXPECT_EQ(files_in(dir.path()), (Files{{"invoice.pdf", "the user's"}}));
}

TEST(Staging, EachDownloadGetsAFolderOfItsOwn) {
    support::TempDir dir;
    auto first = make_staging_folder(dir.path()), second = make_staging_folder(dir.path());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The download folder must exist already; a missing one gives an error.
    EXPECT_FALSE(make_staging_folder(dir / "missing"));
}

} // namespace
} // namespace velmora::download
