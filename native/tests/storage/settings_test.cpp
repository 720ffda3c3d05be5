/*
 * Exercises loading and saving of the scanner setting against real files in a fresh directory per
 * test. Loading must fall back to off for a missing or unusable file and must not change what is
 * on disk. Saving must replace the whole file with one compact object, leave no temporary file
 * behind, and keep the old content when the write fails. An unusable file is set aside first,
 * which the SaveOverTest cases check.
 */
#include "storage/settings.h"

#include "storage/file.h"
#include "storage_support.h"

namespace velmora {
namespace {

using support::FileSizeLimit;
using support::names_in;
using support::read_text;
using support::TempDir;
using support::write_text;

struct LoadCase {
    const char* name;
    std::string file;
    bool scanner;
};

class LoadSettingsTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadSettingsTest, ReadsOnlyAUsableRecord) {
    TempDir dir;
    write_text(dir / "settings.json", GetParam().file);
    EXPECT_EQ(load_settings(dir.path()).scanner, GetParam().scanner);
    EXPECT_EQ(read_text(dir / "settings.json"), GetParam().file)
        << "loading left the file as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadSettingsTest,
    ::testing::Values(
        LoadCase{"CompactOn", R"({"scanner":true})", true},
        LoadCase{"CompactOff", R"({"scanner":false})", false},
        LoadCase{"IndentedWithLineEnds", "{\r\n\t\"scanner\" : true\n}\n", true},
        LoadCase{"OtherMembersSkipped", R"({"a":[1,{"b":null}],"scanner":true,"z":"x"})", true},
        LoadCase{"EscapedMemberName", R"({"sc\u0061nner":true})", true},
        LoadCase{"OneElementArray", "[true]", true},
        LoadCase{"OneElementArrayOff", " [ false ] ", false},
        LoadCase{"String", R"({"scanner":"true"})", false},
        LoadCase{"Number", R"({"scanner":1})", false},
        LoadCase{"Null", R"({"scanner":null})", false},
        LoadCase{"GivenTwice", R"({"scanner":true,"scanner":true})", false},
        LoadCase{"Missing", R"({"other":true})", false}, LoadCase{"Empty", "", false},
        LoadCase{"WhitespaceOnly", " \n\t ", false}, LoadCase{"EmptyArray", "[]", false},
        LoadCase{"TwoElementArray", "[true,true]", false},
        LoadCase{"ArrayOfString", R"(["true"])", false}, LoadCase{"BareTrue", "true", false},
        LoadCase{"TextAfterObject", R"({"scanner":true}x)", false},
        LoadCase{"SecondValue", R"({"scanner":true}{})", false},
        LoadCase{"ByteOrderMark", "\xEF\xBB\xBF{\"scanner\":true}", false},
        LoadCase{"FormFeedIsNotJsonWhitespace", "{\"scanner\":true}\f", false},
        LoadCase{"InvalidUtf8InSkippedMember", "{\"x\":\"\xFF\",\"scanner\":true}", false},
        LoadCase{"InvalidJsonInSkippedMember", R"({"x":tru,"scanner":true})", false},
        LoadCase{"Truncated", R"({"scanner":true)", false},
        LoadCase{"LargerThanTheLimit", std::string(SMALL_FILE_LIMIT, ' ') + R"({"scanner":true})",
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadSettings, MissingFileGivesOff) {
    TempDir dir;
    EXPECT_FALSE(load_settings(dir.path()).scanner);
}

TEST(LoadSettings, DirectoryInPlaceOfFileGivesOff) {
    TempDir dir;
    // Here the path exists but can't be read as a file, a different failure from a missing one.
    std::filesystem::create_directory(dir / "settings.json");
    EXPECT_FALSE(load_settings(dir.path()).scanner);
}

struct SaveCase {
    const char* name;
    bool scanner;
    const char* bytes;
};

class SaveSettingsTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveSettingsTest, WritesTheCompactObjectThroughTheTemporaryFile) {
    TempDir dir;
    // The old record is usable but has an extra member and loose spacing; the exact bytes expected
    // below show that neither is carried over.
    write_text(dir / "settings.json", R"({ "extra": [1, 2, 3], "scanner": false })");
    save_settings(dir.path(), {.scanner = GetParam().scanner});
    EXPECT_EQ(read_text(dir / "settings.json"), GetParam().bytes);
    // The one name left also shows that a usable old file isn't set aside as
    // settings.json.damaged.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"settings.json"});
    EXPECT_EQ(load_settings(dir.path()).scanner, GetParam().scanner);
}

INSTANTIATE_TEST_SUITE_P(Values, SaveSettingsTest,
                         ::testing::Values(SaveCase{"On", true, R"({"scanner":true})"},
                                           SaveCase{"Off", false, R"({"scanner":false})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveSettings, FirstStartThenToggle) {
    TempDir dir;
    ASSERT_FALSE(load_settings(dir.path()).scanner);
    save_settings(dir.path(), {.scanner = true});
    EXPECT_EQ(read_text(dir / "settings.json"), R"({"scanner":true})");
    EXPECT_TRUE(load_settings(dir.path()).scanner);
}

TEST(SaveSettings, FailedSaveKeepsTheLastValueThatReachedTheFile) {
    TempDir dir;
    save_settings(dir.path(), {.scanner = true});
    {
        // Four bytes are fewer than the 17 of {"scanner":false}. The inner block ends the limit
        // before the checks, and the first save has to come before it so that there is a value to
        // keep.
        FileSizeLimit full_disk(4); // the new content cannot be written
        save_settings(dir.path(), {.scanner = false});
    }
    EXPECT_TRUE(load_settings(dir.path()).scanner);
    EXPECT_EQ(read_text(dir / "settings.json"), R"({"scanner":true})");
}

// A settings.json that holds no record is kept as settings.json.damaged (0600, replacing an
// older one) before a save replaces it; a usable one is simply replaced.
struct AsideCase {
    // The flag kept says whether the old content is expected in settings.json.damaged after the
    // save.
    const char* name;
    std::string file;
    bool kept;
};

class SaveOverTest : public ::testing::TestWithParam<AsideCase> {};

TEST_P(SaveOverTest, KeepsAnUnusableFileAside) {
    TempDir dir;
    write_text(dir / "settings.json", GetParam().file);
    // The older copy makes both outcomes visible: it must survive when the file was usable and be
    // overwritten when it was not.
    write_text(dir / "settings.json.damaged", "older");
    ASSERT_TRUE(save_settings(dir.path(), {.scanner = true}));
    EXPECT_EQ(read_text(dir / "settings.json"), R"({"scanner":true})");
    EXPECT_EQ(read_text(dir / "settings.json.damaged"),
              GetParam().kept ? GetParam().file : "older");
    // Permissions matter only when the save made the copy; otherwise the file is the one
    // write_text created, with a mode that depends on the umask. The comparison is exact, so any
    // bit for group or others fails it.
    if (GetParam().kept) {
        EXPECT_EQ(std::filesystem::status(dir / "settings.json.damaged").permissions() &
                      std::filesystem::perms::mask,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

// BadUtf8 is a complete object with a valid scanner member, yet the bad byte in another member
// makes the whole file count as unusable and worth keeping.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveOverTest,
    ::testing::Values(AsideCase{"Usable", R"({"scanner":false})", false},
                      AsideCase{"CutOff", R"({"scanner":fal)", true},
                      AsideCase{"BadUtf8", "{\"x\":\"\xFF\",\"scanner\":false}", true},
                      AsideCase{"LargerThanTheLimit",
                                std::string(SMALL_FILE_LIMIT, ' ') + R"({"scanner":false})", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A save into a directory that doesn't exist must neither throw nor create it, and a later load
// from there still gives off.
TEST(SaveSettings, MissingDirectoryIsSwallowed) {
    TempDir dir;
    save_settings(dir / "gone", {.scanner = true});
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    EXPECT_FALSE(load_settings(dir / "gone").scanner);
}

} // namespace
} // namespace velmora
