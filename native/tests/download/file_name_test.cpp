/*
 * Checks how a suggested download name or a page title is turned into a file name that can be
 * written into a folder, and how a free name is found when that one is taken. Tables of named
 * cases cover the text rules for cutting, replacing and numbering. The search for a free name is
 * tested first against a predicate, with no disk involved, and then against real entries in a
 * temporary directory.
 */
#include "download/file_name.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace velmora {
namespace {

// Used for both download names and page titles; `suggested` holds whichever text the suite passes
// in.
struct NameCase {
    const char* name;
    std::string suggested;
    std::string expected;
};

class SafeFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeFileNameTest, IsABaseNameThatCanBeSavedUnder) {
    EXPECT_EQ(safe_file_name(GetParam().suggested), GetParam().expected);
}

// Longer than a name may be, so each use of it forces a cut.
const std::string LONG_STEM(300, 'a');
// 130 two-byte characters; after one ASCII letter a cut at an even length would split one.
const std::string LONG_ACCENTED = [] {
    std::string s;
    for (int i = 0; i < 130; ++i)
        s += "\u00E9";
    return s;
}();

// Folders go first, then leading dots: "../../.profile" leaves ".profile", then "profile". If
// nothing remains the name is "download". The NUL case gives its length, 7, because a plain
// literal would end at the NUL. In the last case ".txt" and "x" take five bytes, and two-byte
// characters fill only MAX_FILE_NAME_BYTES - 6 of the rest, so the name ends one byte under the
// limit.
INSTANTIATE_TEST_SUITE_P(
    Suggestions, SafeFileNameTest,
    ::testing::Values(NameCase{"PlainNameKept", "invoice-1042.pdf", "invoice-1042.pdf"},
                      NameCase{"InnerBlanksAndDotsKept", "Order 7 v2.1.csv", "Order 7 v2.1.csv"},
                      NameCase{"ParentFoldersDropped", "../../.profile", "profile"},
                      NameCase{"AbsolutePathDropped", "/etc/passwd", "passwd"},
                      NameCase{"BackslashIsASeparatorToo", "..\\..\\evil.exe", "evil.exe"},
                      NameCase{"LeadingDotsDropped", "...hidden", "hidden"},
                      NameCase{"LeadingBlanksAndDotsDropped", " . .bashrc", "bashrc"},
                      NameCase{"TrailingBlanksDropped", "report.pdf  ", "report.pdf"},
                      NameCase{"ControlCharactersRemoved", "in\nvo\tice\x7F.pdf", "invoice.pdf"},
                      NameCase{"NulRemoved", std::string("a\0b.txt", 7), "ab.txt"},
                      NameCase{"ControlsCannotHideASeparator", "x/\x01../y.txt", "y.txt"},
                      NameCase{"IllFormedBytesReplaced", "caf\xE9.txt", "caf\uFFFD.txt"},
                      NameCase{"UnicodeKept", "Rechnung-\u00FC\U0001F50B.pdf",
                               "Rechnung-\u00FC\U0001F50B.pdf"},
                      NameCase{"EmptyBecomesDownload", "", "download"},
                      NameCase{"DotBecomesDownload", ".", "download"},
                      NameCase{"DotDotBecomesDownload", "..", "download"},
                      NameCase{"TrailingSlashBecomesDownload", "exports/", "download"},
                      NameCase{"OnlyControlsBecomesDownload", "\r\n\t", "download"},
                      NameCase{"OnlyBlanksBecomesDownload", "   ", "download"},
                      NameCase{"LongNameCutKeepingTheExtension", LONG_STEM + ".pdf",
                               std::string(MAX_FILE_NAME_BYTES - 4, 'a') + ".pdf"},
                      NameCase{"LongNameWithALongExtensionCutAtTheEnd", "x." + LONG_STEM,
                               "x." + std::string(MAX_FILE_NAME_BYTES - 2, 'a')},
                      NameCase{"LongNameCutBetweenCodePoints", "x" + LONG_ACCENTED + ".txt",
                               "x" + LONG_ACCENTED.substr(0, MAX_FILE_NAME_BYTES - 6) + ".txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFileNameTest, CutNamesStayWellFormedAndShortEnough) {
    // The extra "x" before or after the accented run shifts where the cut falls, so it is tried at
    // different offsets, with and without an extension.
    for (const std::string& suggested :
         {LONG_ACCENTED + ".txt", LONG_ACCENTED + "x.txt", "x" + LONG_ACCENTED, LONG_STEM}) {
        const std::string name = safe_file_name(suggested);
        EXPECT_LE(name.size(), MAX_FILE_NAME_BYTES) << suggested;
        // A cut inside a character would leave an ill-formed byte, which a second pass would
        // replace with U+FFFD, so the two names would differ.
        EXPECT_EQ(safe_file_name(name), name) << "a cut name is a safe name: " << suggested;
    }
}

// The number 0 stands for the first attempt and leaves the name unchanged.
struct NumberCase {
    const char* name;
    std::string safe;
    unsigned number;
    std::string expected;
};

class PrintedPageNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PrintedPageNameTest, IsThePagesTitleAsAPdf) {
    EXPECT_EQ(printed_page_name(GetParam().suggested), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, PrintedPageNameTest,
    ::testing::Values(NameCase{"TitleKept", "Order 1042 - Velmora", "Order 1042 - Velmora.pdf"},
                      NameCase{"SlashesAreNoFolders", "Orders 3/2026 \\ open",
                               "Orders 3-2026 - open.pdf"},
                      NameCase{"NoTitle", "", "page.pdf"},
                      NameCase{"OnlyDotsAndBlanks", " . .", "page.pdf"},
                      NameCase{"LeadingDotsDropped", "..hidden", "hidden.pdf"},
                      NameCase{"LongTitleKeepsItsExtension", LONG_STEM,
                               std::string(MAX_FILE_NAME_BYTES - 4, 'a') + ".pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

class NumberedFileNameTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberedFileNameTest, PutsTheNumberBeforeTheExtension) {
    EXPECT_EQ(numbered_file_name(GetParam().safe, GetParam().number), GetParam().expected);
}

// The number goes before the last dot, except that ".tar" stays with the extension after it:
// "parts.tar.gz" gives "parts (1).tar.gz". In "tar.gz" nothing stands before "tar", so it is the
// stem and only ".gz" is the extension.
INSTANTIATE_TEST_SUITE_P(
    Names, NumberedFileNameTest,
    ::testing::Values(NumberCase{"ZeroIsTheNameItself", "invoice-1042.pdf", 0, "invoice-1042.pdf"},
                      NumberCase{"First", "invoice-1042.pdf", 1, "invoice-1042 (1).pdf"},
                      NumberCase{"Twelfth", "invoice-1042.pdf", 12, "invoice-1042 (12).pdf"},
                      NumberCase{"NoExtension", "download", 2, "download (2)"},
                      NumberCase{"LastDotOnly", "v2.1.csv", 1, "v2.1 (1).csv"},
                      NumberCase{"TarArchive", "parts.tar.gz", 1, "parts (1).tar.gz"},
                      NumberCase{"TarAlone", "parts.tar", 3, "parts (3).tar"},
                      NumberCase{"TarAsTheStemIsNoArchive", "tar.gz", 1, "tar (1).gz"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first gap is taken: the plain name and 1 are in use, so 2 is chosen even though 3 is taken
// as well.
TEST(UnusedFileNameTest, CountsUpPastEveryTakenName) {
    const std::set<std::string> taken = {"invoice-1042.pdf", "invoice-1042 (1).pdf",
                                         "invoice-1042 (3).pdf"};
    const auto in_use = [&](const std::string& name) { return taken.contains(name); };
    EXPECT_EQ(unused_file_name("invoice-1042.pdf", in_use), "invoice-1042 (2).pdf");
    EXPECT_EQ(unused_file_name("other.pdf", in_use), "other.pdf");
}

// The search gives up after 9999 and returns an error naming that last attempt, so a predicate
// that accepts nothing can't keep it looping.
TEST(UnusedFileNameTest, FailsWhenEveryNumberIsTaken) {
    const auto result = unused_file_name("a.pdf", [](const std::string&) { return true; });
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("a (9999).pdf"), std::string::npos) << result.error();
}

class UnusedPathTest : public ::testing::Test {
protected:
    // The temporary stream closes at the end of the statement, so the file is on disk when this
    // returns.
    void make_file(const std::string& name, const std::string& content = "kept") {
        std::ofstream(dir / name) << content;
    }
    support::TempDir dir;
};

TEST_F(UnusedPathTest, AFreeNameIsUsedAsItIs) {
    EXPECT_EQ(unused_path_in(dir.path(), "invoice-1042.pdf"), dir / "invoice-1042.pdf");
}

TEST_F(UnusedPathTest, ExistingFilesAreNeverChosen) {
    make_file("invoice-1042.pdf");
    EXPECT_EQ(unused_path_in(dir.path(), "invoice-1042.pdf"), dir / "invoice-1042 (1).pdf");
    make_file("invoice-1042 (1).pdf");
    EXPECT_EQ(unused_path_in(dir.path(), "invoice-1042.pdf"), dir / "invoice-1042 (2).pdf");
}

// Following a dangling link reports that nothing exists, so the link itself has to be looked at; a
// file written under that name would land at the link's target. The folder takes the plain name
// and the link takes 1, which leaves 2.
TEST_F(UnusedPathTest, FoldersAndDanglingLinksCountAsTaken) {
    std::filesystem::create_directory(dir / "report.csv");
    std::filesystem::create_symlink(dir / "nowhere", dir / "report (1).csv");
    EXPECT_EQ(unused_path_in(dir.path(), "report.csv"), dir / "report (2).csv");
}

} // namespace
} // namespace velmora
