/*
 * Checks the file helpers: replace_file(), which writes a temporary file and renames it over the
 * target, read_file(), which reads up to a limit, and set_aside_damaged(), which moves a damaged
 * file to a name of its own. Most tests work on real files in a temporary directory and look at
 * content, names and modes afterwards. Where the order of system calls or a failing one matters,
 * RecordingCalls is passed to replace_file(); it notes each call by the role of its file, then
 * makes the real call or fails it. Tables of cases supply the contents, failures and kinds of
 * file.
 */
#include "storage/file.h"

#include "storage_support.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

using support::FileSizeLimit;
using support::names_in;
using support::read_text;
using support::TempDir;
using support::write_text;

// The case owns its strings, because replace_file() is given views and these need something that
// outlives the call.
struct PiecesCase {
    const char* name;
    std::vector<std::string> pieces;
};

class ReplaceFileTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(ReplaceFileTest, WritesThePiecesInOrder) {
    TempDir dir;
    // The old text is longer than several of the new ones, so writing over it without shortening
    // the file would leave its tail behind.
    write_text(dir / "data.json", "old content that is longer than some of the new");
    // The views point into the strings of the parameter, which GoogleTest keeps alive for the
    // whole test.
    const std::vector<std::string_view> views(GetParam().pieces.begin(), GetParam().pieces.end());
    std::string expected;
    for (const auto& piece : GetParam().pieces)
        expected += piece;

    ASSERT_TRUE(replace_file(dir / "data.json", views));
    EXPECT_EQ(read_text(dir / "data.json"), expected);
    // The target is the single name left, so the temporary file has been renamed or removed.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.json"});
}

// Gives 0 without a comma, then 1 to 6 with one, then 7 without, and so on. As the pieces differ
// in text and length, one that is lost, doubled or out of place changes the result.
std::vector<std::string> numbered_pieces(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::to_string(i) + (i % 7 == 0 ? "" : ","));
    return out;
}

// Linux takes at most 1024 pieces in one writev, so 5000 need at least five calls, and the place
// reached has to be carried from one to the next. The large pieces add up to over 4 MB.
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

// The real calls, each recorded as "<call> <what>" (what: temporary, target or directory), and
// one of them made to fail when asked.
class RecordingCalls final : public FileCalls {
public:
    // The failing call is named by the exact text that gets recorded, such as "fsync directory".
    // The empty default matches no recorded call, so then none is made to fail.
    RecordingCalls(std::filesystem::path target, std::string failing = "", int error = EIO)
        : target_(std::move(target)), failing_(std::move(failing)), error_(error) {}

    std::vector<std::string> calls;
    // Flags and mode are those of the latest attempt to open a temporary file, including an
    // attempt answered with EEXIST.
    int temporary_flags = 0;
    mode_t temporary_mode = 0;
    int eexist_left = 0; // so many creates fail first as if the name were taken

    int open(const char* path, int flags, mode_t mode) override {
        const std::string what = name_of(path);
        if (what == "temporary") {
            temporary_flags = flags, temporary_mode = mode;
            // A refused create is recorded under a text of its own and makes no real call, so
            // nothing appears on disk and "open temporary" stands for attempts that went further.
            if (eexist_left > 0) {
                --eexist_left;
                calls.push_back("open taken");
                errno = EEXIST;
                return -1;
            }
        }
        if (failed("open " + what)) return -1;
        const int fd = ::open(path, flags, mode);
        // Later calls pass just the number, so the role is remembered here. The system reuses
        // numbers after a close, and each successful open overwrites the old role.
        if (fd >= 0) fds_[fd] = what;
        return fd;
    }
    // The result of the real call is passed on unchanged, so a short write reaches the caller as
    // one.
    ssize_t writev(int fd, const iovec* pieces, int count) override {
        return failed("writev " + fds_[fd]) ? -1 : ::writev(fd, pieces, count);
    }
    int fchmod(int fd, mode_t mode) override {
        return failed("fchmod " + fds_[fd]) ? -1 : ::fchmod(fd, mode);
    }
    int fsync(int fd) override { return failed("fsync " + fds_[fd]) ? -1 : ::fsync(fd); }
    int close(int fd) override {
        // The outcome is settled first, and the descriptor is then closed for real in both cases,
        // so a simulated failure leaks none.
        const bool fail = failed("close " + fds_[fd]);
        ::close(fd); // a failed close still releases the descriptor
        return fail ? -1 : 0;
    }
    int rename(const char* from, const char* to) override {
        // Both roles are part of the record: the expected call reads "rename temporary target".
        return failed("rename " + name_of(from) + " " + name_of(to)) ? -1 : ::rename(from, to);
    }
    int unlink(const char* path) override {
        return failed("unlink " + name_of(path)) ? -1 : ::unlink(path);
    }

    // Gives the index of the first such call, or -1 when there was none. As -1 is less than any
    // index, a test that asks for "before" has to rule it out first.
    std::ptrdiff_t position(const std::string& call) const {
        const auto it = std::find(calls.begin(), calls.end(), call);
        return it == calls.end() ? -1 : it - calls.begin();
    }

private:
    // The target is tested first, since it lies in the same directory and would otherwise pass for
    // a temporary file. Any other name directly in that directory counts as temporary. Paths are
    // compared as written, without looking at the disk.
    std::string name_of(const std::filesystem::path& path) const {
        if (path == target_) return "target";
        if (path == target_.parent_path()) return "directory";
        return path.parent_path() == target_.parent_path() ? "temporary" : path.string();
    }
    // Records the call before deciding, so a failed step is in the list too. Each call with the
    // chosen text fails, not just the first, and errno is set for the caller to read.
    bool failed(std::string call) {
        calls.push_back(call);
        if (call != failing_) return false;
        errno = error_;
        return true;
    }

    std::filesystem::path target_;
    std::string failing_;
    int error_;
    // Looking up a number that was never opened here adds an empty role, and the record then ends
    // after the name of the call.
    std::map<int, std::string> fds_;
};

// What makes the replacement durable: the content reaches the disk before the rename makes it
// the file, and the directory reaches the disk after it. Either fsync missing fails here,
// although no test short of a power cut could see it in the files.
TEST(ReplaceFile, ForcesTheContentToDiskBeforeTheRenameAndTheDirectoryAfterIt) {
    TempDir dir;
    write_text(dir / "data.json", "old");
    RecordingCalls calls(dir / "data.json");
    ASSERT_TRUE(replace_file(dir / "data.json", std::string_view("new"), calls));
    EXPECT_EQ(read_text(dir / "data.json"), "new");

    const auto rename = calls.position("rename temporary target");
    // Searches from the back for the last write. base() of a reverse iterator points one past its
    // element, hence the 1 taken off: a write at index 2 gives 3 - 1 = 2. Without any write,
    // base() is the beginning and the result is -1.
    const auto last_write =
        std::find(calls.calls.rbegin(), calls.calls.rend(), "writev temporary").base() -
        calls.calls.begin() - 1;
    // This is the first sync of the content. It has to come after the last write, so a sync
    // between two writes would not do.
    const auto content_sync = calls.position("fsync temporary");
    const auto directory_open = calls.position("open directory");
    const auto directory_sync = calls.position("fsync directory");
    // These two must be known to exist before the comparisons mean anything. The other positions
    // are checked to be greater than one of them, which a -1 can't be.
    ASSERT_GE(rename, 0) << ::testing::PrintToString(calls.calls);
    ASSERT_GE(last_write, 0) << ::testing::PrintToString(calls.calls);
    EXPECT_GT(content_sync, last_write) << ::testing::PrintToString(calls.calls);
    EXPECT_LT(content_sync, rename) << ::testing::PrintToString(calls.calls);
    EXPECT_GT(directory_open, rename) << ::testing::PrintToString(calls.calls);
    EXPECT_GT(directory_sync, directory_open) << ::testing::PrintToString(calls.calls);
}

// The temporary file is created, never reused: exclusive, not through a symbolic link, not
// blocking, and exactly 0600 whatever the umask leaves of that.
TEST(ReplaceFile, CreatesTheTemporaryFileExclusivelyAndPrivately) {
    TempDir dir;
    RecordingCalls calls(dir / "data.json");
    // The mask takes the owner's write bit away at creation, so a final mode of 0600 shows that it
    // was set again on the open file.
    const mode_t old_mask = ::umask(0277); // would leave 0400 of 0600
    // The result is kept and looked at after the mask is restored, because a failing ASSERT
    // returns at once and would leave the mask to later tests.
    const Status result = replace_file(dir / "data.json", std::string_view("{}"), calls);
    ::umask(old_mask);
    ASSERT_TRUE(result) << result.error();
    const int required = O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_WRONLY;
    // Asks that the required flags are among those given; further flags are allowed.
    EXPECT_EQ(calls.temporary_flags & required, required);
    EXPECT_EQ(calls.temporary_mode, 0600u);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "data.json").c_str(), &info), 0);
    // The wider mask includes the set-user-ID, set-group-ID and sticky bits, which must be clear
    // as well.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The mode is settled before any content goes into the file.
    EXPECT_LT(calls.position("fchmod temporary"), calls.position("writev temporary"));
}

TEST(ReplaceFile, ANameThatIsTakenIsNeverOpenedAnotherIsTried) {
    TempDir dir;
    RecordingCalls calls(dir / "data.json");
    // The first three creates are answered with EEXIST and the fourth goes through, so the save
    // has to keep trying beyond a single second attempt.
    calls.eexist_left = 3;
    ASSERT_TRUE(replace_file(dir / "data.json", std::string_view("{}"), calls));
    EXPECT_EQ(read_text(dir / "data.json"), "{}");
    EXPECT_EQ(std::count(calls.calls.begin(), calls.calls.end(), "open taken"), 3);
}

// Each step failing on its own: before the rename, `target` keeps its old content and no
// temporary file is left; the error names the system's reason.
struct StepFailure {
    const char* name;
    // Has to match the text RecordingCalls records, letter for letter; otherwise nothing fails and
    // the test stops at its check for an error.
    const char* call;
    const char* old_or_new; // what `target` holds afterwards
};

class ReplaceFileStepFails : public ::testing::TestWithParam<StepFailure> {};

TEST_P(ReplaceFileStepFails, LeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    write_text(dir / "data.json", "old");
    // ENOSPC differs from the default error of RecordingCalls, so the message has to carry the
    // reason of the step that failed.
    RecordingCalls calls(dir / "data.json", GetParam().call, ENOSPC);
    const Status result = replace_file(dir / "data.json", std::string_view("new"), calls);
    ASSERT_FALSE(result);
    // The clean-up after a failure makes system calls of its own that may change errno, so the
    // reason has to be taken before it.
    EXPECT_NE(result.error().find(std::strerror(ENOSPC)), std::string::npos) << result.error();
    EXPECT_EQ(read_text(dir / "data.json"), GetParam().old_or_new);
    // Holds for failures on both sides of the rename: before it the temporary file has to be
    // removed, after it that name no longer exists.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.json"});
}

INSTANTIATE_TEST_SUITE_P(Steps, ReplaceFileStepFails,
                         ::testing::Values(StepFailure{"Create", "open temporary", "old"},
                                           StepFailure{"Mode", "fchmod temporary", "old"},
                                           StepFailure{"Write", "writev temporary", "old"},
                                           StepFailure{"ContentSync", "fsync temporary", "old"},
                                           StepFailure{"Close", "close temporary", "old"},
                                           StepFailure{"Rename", "rename temporary target", "old"},
                                           // After the rename the new content is the file; the
                                           // error still says that it may not survive a crash.
                                           StepFailure{"DirectorySync", "fsync directory", "new"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever waits at the names the program once used for its temporary files (a FIFO, a link to
// another file, a directory) is never opened: the save goes through and leaves it alone.
struct Planted {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. The
    // first path is the name to occupy, the second a file that a link can point to.
    void (*plant)(const std::filesystem::path& at, const std::filesystem::path& victim);
};

class ReplaceFilePlanted : public ::testing::TestWithParam<Planted> {};

TEST_P(ReplaceFilePlanted, IsLeftAloneAndTheSaveGoesThrough) {
    TempDir dir;
    write_text(dir / "victim", "not to be overwritten");
    // The planted name is the target's with its extension replaced by .tmp.
    GetParam().plant(dir / "settings.tmp", dir / "victim");
    // No calls object is passed here, so the save runs on the system itself, with the planted file
    // in its directory.
    ASSERT_TRUE(replace_file(dir / "settings.json", std::string_view(R"({"scanner":true})")));
    EXPECT_EQ(read_text(dir / "settings.json"), R"({"scanner":true})");
    // Writing through the planted link would have changed this file.
    EXPECT_EQ(read_text(dir / "victim"), "not to be overwritten");
    // The planted name is still there, and the save added nothing but its target.
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"settings.json", "settings.tmp", "victim"}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReplaceFilePlanted,
    ::testing::Values(Planted{"Fifo",
                              [](const std::filesystem::path& at, const std::filesystem::path&) {
                                  // ASSERT needs a function returning void and leaves just this
                                  // lambda when it fails, not the test that called it.
                                  ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
                              }},
                      Planted{
                          "SymbolicLink",
                          [](const std::filesystem::path& at, const std::filesystem::path& victim) {
                              std::filesystem::create_symlink(victim, at);
                          }},
                      Planted{"Directory",
                              [](const std::filesystem::path& at, const std::filesystem::path&) {
                                  std::filesystem::create_directory(at);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFile, KeepsTheSpareCapacity) {
    TempDir dir;
    write_text(dir / "f", std::string(1000, 'z'));
    // The second argument is the limit, met exactly here, and the third the number of bytes to
    // keep free behind the text.
    const auto text = read_file(dir / "f", 1000, 64);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::string(1000, 'z'));
    // A caller can grow the text by 64 bytes without moving it to new memory, while size() still
    // tells the true length of the file.
    EXPECT_GE(text->capacity() - text->size(), 64u);
}

struct ReadErrorCase {
    const char* name;
    // Prepares what is found at the path; the case for a missing file does nothing.
    void (*make)(const std::filesystem::path&);
    // The errno value whose system text has to appear in the message, also where the refusal is
    // the reader's own decision, as for a file over the limit.
    int error;
};

class ReadFileErrorTest : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(ReadFileErrorTest, NamesTheSystemsError) {
    TempDir dir;
    GetParam().make(dir / "f");
    const auto text = read_file(dir / "f", 1000);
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
            EINVAL},
        // A file over the limit is refused before anything is read: a sparse one of 2 GB
        // would otherwise cost 2 GB of memory.
        ReadErrorCase{"OverTheLimitByOneByte",
                      [](const std::filesystem::path& p) { write_text(p, std::string(1001, 'z')); },
                      EFBIG},
        ReadErrorCase{"SparseTwoGigabytes",
                      [](const std::filesystem::path& p) {
                          // The file has to exist first, because resize_file() changes the size of
                          // a file and does not create one.
                          write_text(p, "");
                          // Growing a file this way leaves a hole that takes hardly any disk space
                          // on file systems with sparse files. The wide type matters: 2 shifted by
                          // 30 is 2147483648, one more than a 32-bit int holds.
                          std::filesystem::resize_file(p, std::uintmax_t{2} << 30);
                      },
                      EFBIG}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is inclusive: 1000 bytes pass with a limit of 1000, while the table above has 1001
// refused.
TEST(ReadFile, AFileOfExactlyTheLimitIsRead) {
    TempDir dir;
    write_text(dir / "f", std::string(1000, 'z'));
    EXPECT_EQ(read_file(dir / "f", 1000).value_or(""), std::string(1000, 'z'));
}

// What a save finds at the name it replaces, and what of it is kept aside.
struct AsideCase {
    const char* name;
    // Puts something, or nothing, at the name about to be replaced; the second path is a file for
    // a link to point to.
    void (*make)(const std::filesystem::path& at, const std::filesystem::path& victim);
    bool kept; // moved to "<name>.damaged"
};

class SetAsideTest : public ::testing::TestWithParam<AsideCase> {};

TEST_P(SetAsideTest, KeepsOnlyARegularFile) {
    TempDir dir;
    const auto target = dir / "saved.json", aside = dir / "saved.json.damaged";
    write_text(dir / "victim", "the user's own file");
    // An older copy already holds the name, so a kept file has to take its place, and a file that
    // is not kept must leave it as it was.
    write_text(aside, "an older damaged copy");
    // The older copy is read-only, which must not stop the replacement. Its mode also differs from
    // the one expected later, so that can't be left over from it.
    std::filesystem::permissions(aside, std::filesystem::perms::owner_read);
    GetParam().make(target, dir / "victim");
    // With an empty mask nothing is taken off a mode by chance, so the owner-only mode checked
    // below has to be set on purpose.
    const mode_t old_mask = ::umask(0);
    const Status kept = set_aside_damaged(target);
    ::umask(old_mask);
    // Finding nothing, a link or a FIFO is a success too; there is just nothing to keep.
    ASSERT_TRUE(kept) << kept.error();
    if (GetParam().kept) {
        // Looks at the name itself without following links, so even a link to nowhere would count
        // as still being there.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));
        EXPECT_EQ(read_text(aside), "{\"at\":\"cut off");
        // Expects 0600 for both kept cases, also for the file that started out open to everyone
        // with 0777.
        EXPECT_EQ(std::filesystem::status(aside).permissions() & std::filesystem::perms::mask,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    } else {
        EXPECT_EQ(read_text(aside), "an older damaged copy");
    }
    // In the case of the link this shows that its destination was neither moved nor written to.
    EXPECT_EQ(read_text(dir / "victim"), "the user's own file");
}

INSTANTIATE_TEST_SUITE_P(
    Found, SetAsideTest,
    ::testing::Values(
        AsideCase{"ADamagedFile",
                  [](const std::filesystem::path& at, const std::filesystem::path&) {
                      write_text(at, "{\"at\":\"cut off");
                  },
                  true},
        AsideCase{"AWorldReadableOne",
                  [](const std::filesystem::path& at, const std::filesystem::path&) {
                      write_text(at, "{\"at\":\"cut off");
                      // Opens the file to everyone, so that keeping the old mode along with the
                      // content would show up as a wrong mode.
                      std::filesystem::permissions(at, std::filesystem::perms::all);
                  },
                  true},
        AsideCase{"Nothing", [](const std::filesystem::path&, const std::filesystem::path&) {},
                  false},
        AsideCase{"ALink",
                  [](const std::filesystem::path& at, const std::filesystem::path& victim) {
                      // The link leads to a regular file, so a check that follows links would take
                      // it for one worth keeping.
                      std::filesystem::create_symlink(victim, at);
                  },
                  false},
        AsideCase{"AFifo",
                  [](const std::filesystem::path& at, const std::filesystem::path&) {
                      ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
