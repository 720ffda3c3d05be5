#pragma once
// Whole-file reads and durable whole-file replacement: how every file of the program is read
// and written.

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>
#include <sys/uio.h>

namespace velmora {

// The whole content of `path`, which must be a regular file of at most `limit` bytes: the open
// never blocks, so a FIFO or a device in its place is an error at once, and a larger file is an
// error before any of it is read (a sparse file of gigabytes costs nothing). The string's
// capacity holds at least `spare` bytes beyond the content, so a parser that wants padding can
// read it in place.
Result<std::string> read_file(const std::filesystem::path& path, std::size_t limit,
                              std::size_t spare = 0);

// The limit for the program's small files (settings.json, zoom.json, window-state.json): each
// holds a few dozen bytes as written, and a hand-edited one has room to spare.
inline constexpr std::size_t SMALL_FILE_LIMIT = 16 * 1024;

// Keeps an unusable `target` before it is replaced: a regular file there is renamed to
// "<name>.damaged" beside it (replacing an older one) and made 0600. Nothing there, or no
// regular file (a FIFO, a link, a folder), is left alone. An error means the file could not be
// set aside, and so must not be replaced either.
Status set_aside_damaged(const std::filesystem::path& target);

// The system calls that a durable replacement makes, each as POSIX defines it (-1 and errno on
// failure). The program uses the real ones; a test passes its own to see their order or to make
// one of them fail.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t writev(int fd, const iovec* pieces, int count) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;
};

// The operating system's calls.
FileCalls& system_file_calls();

// Replaces `target` with `bytes`, the one way every file of the program is written: a new
// sibling under a name of its own ("<name>.tmp-" and random letters) is created exclusively
// (never through a symbolic link, never blocking on a FIFO), made 0600 whatever the umask,
// written, forced to the disk and renamed over `target`; then the directory entry is forced to
// the disk. After a crash `target` holds its old or its new content in full. A failure before
// the rename leaves `target` untouched and removes the sibling. The content is `pieces` written
// one after the other, so that a caller need not join them first.
Status replace_file(const std::filesystem::path& target, std::span<const std::string_view> pieces,
                    FileCalls& calls = system_file_calls());
inline Status replace_file(const std::filesystem::path& target, std::string_view bytes,
                           FileCalls& calls = system_file_calls()) {
    return replace_file(target, std::span(&bytes, 1), calls);
}

// The mode of every file replace_file writes.
inline constexpr mode_t PRIVATE_FILE_MODE = 0600;

} // namespace velmora
