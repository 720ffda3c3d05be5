#include "storage/file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace velmora {
namespace {

std::unexpected<std::string> os_error(std::string_view what, const std::filesystem::path& path,
                                      int error) {
    return fail(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

Fd open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return Fd(fd);
}

// Writes every piece in order, in as few calls as the system allows.
int write_all(FileCalls& calls, int fd, std::span<const std::string_view> pieces) {
    std::vector<iovec> rest;
    rest.reserve(pieces.size());
    for (std::string_view piece : pieces)
        if (!piece.empty()) rest.push_back({const_cast<char*>(piece.data()), piece.size()});
    std::size_t first = 0;
    while (first < rest.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(rest.size() - first, IOV_MAX));
        ssize_t put = calls.writev(fd, rest.data() + first, count);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Skip what went out: whole pieces, then part of the next one.
        for (; first < rest.size() && static_cast<std::size_t>(put) >= rest[first].iov_len; ++first)
            put -= static_cast<ssize_t>(rest[first].iov_len);
        if (put > 0) {
            rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + put;
            rest[first].iov_len -= static_cast<std::size_t>(put);
        }
    }
    return 0;
}

int fsync_retrying(FileCalls& calls, int fd) {
    int r;
    do
        r = calls.fsync(fd);
    while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

int open_with(FileCalls& calls, const char* path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = calls.open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

class SystemFileCalls final : public FileCalls {
public:
    int open(const char* path, int flags, mode_t mode) override {
        return ::open(path, flags, mode);
    }
    ssize_t writev(int fd, const iovec* pieces, int count) override {
        return ::writev(fd, pieces, count);
    }
    int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
    int fsync(int fd) override { return ::fsync(fd); }
    int close(int fd) override { return ::close(fd); }
    int rename(const char* from, const char* to) override { return ::rename(from, to); }
    int unlink(const char* path) override { return ::unlink(path); }
};

// A sibling name that no file is likely to have: the target's name, ".tmp-" and twelve random
// letters. The exclusive create is what makes it safe; the randomness only makes a clash rare.
std::filesystem::path temporary_name(const std::filesystem::path& target) {
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = target.filename().string() + ".tmp-";
    for (int i = 0; i < 12; ++i)
        name.push_back(LETTERS[random() % (sizeof LETTERS - 1)]);
    return target.parent_path() / name;
}

// Tries a few fresh names: one that exists already is never opened, whatever it is.
constexpr int NAME_ATTEMPTS = 16;

} // namespace

Result<std::string> read_file(const std::filesystem::path& path, std::size_t limit,
                              std::size_t spare) {
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    Fd fd = open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (!fd.valid()) return os_error("cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return os_error("cannot read", path, errno);
    if (!S_ISREG(info.st_mode))
        return os_error("cannot read", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (static_cast<std::uintmax_t>(info.st_size) > limit)
        return os_error("cannot read", path, EFBIG);

    // Room for the expected size plus one byte, so that the end shows in the first reads; a
    // file that grew meanwhile doubles the room.
    std::string text;
    std::size_t room = static_cast<std::size_t>(info.st_size) + 1;
    std::size_t size = 0;
    auto grow = [&] {
        text.resize_and_overwrite(room + spare, [](char*, std::size_t n) { return n; });
    };
    grow();
    for (;;) {
        const ssize_t got = ::read(fd.get(), text.data() + size, room - size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return os_error("cannot read", path, errno);
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
        if (size > limit) return os_error("cannot read", path, EFBIG); // it grew meanwhile
        if (size == room) {
            room *= 2;
            grow();
        }
    }
    text.resize(size); // keeps the capacity, and with it the spare bytes
    return text;
}

Status set_aside_damaged(const std::filesystem::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0)
        return errno == ENOENT ? Status{} : os_error("cannot set aside", target, errno);
    if (!S_ISREG(info.st_mode)) return {};
    std::filesystem::path aside = target;
    aside += ".damaged";
    if (::rename(target.c_str(), aside.c_str()) != 0)
        return os_error("cannot set aside", target, errno);
    // The kept copy is as private as the file it was, whatever mode it had.
    Fd fd = open_retrying(aside.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!fd.valid() || ::fchmod(fd.get(), PRIVATE_FILE_MODE) != 0)
        return os_error("cannot make private", aside, errno);
    return {};
}

FileCalls& system_file_calls() {
    static SystemFileCalls calls;
    return calls;
}

Status replace_file(const std::filesystem::path& target, std::span<const std::string_view> pieces,
                    FileCalls& calls) {
    // Exclusive: never an existing file, FIFO or symbolic link planted at the name; not
    // blocking, in case the system ever opens something that could block.
    constexpr int FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < NAME_ATTEMPTS; ++attempt) {
        temporary = temporary_name(target);
        fd = open_with(calls, temporary.c_str(), FLAGS, PRIVATE_FILE_MODE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return os_error("cannot write", temporary, errno);

    // Until the rename, a failure closes and removes the temporary file; `target` is untouched.
    auto abandon = [&](int error, bool open) {
        if (open) calls.close(fd);
        calls.unlink(temporary.c_str());
        return os_error("cannot write", temporary, error);
    };
    // The mode is exact whatever the umask took away.
    if (calls.fchmod(fd, PRIVATE_FILE_MODE) != 0) return abandon(errno, true);
    if (const int error = write_all(calls, fd, pieces)) return abandon(error, true);
    if (const int error = fsync_retrying(calls, fd)) return abandon(error, true);
    if (calls.close(fd) != 0) return abandon(errno, false);
    if (calls.rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        calls.unlink(temporary.c_str());
        return os_error("cannot rename", temporary, error);
    }

    // The rename is only durable once the directory itself reaches the disk.
    const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
    const int dir_fd = open_with(calls, dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir_fd < 0) return os_error("cannot sync", dir, errno);
    const int error = fsync_retrying(calls, dir_fd);
    calls.close(dir_fd);
    if (error != 0 && error != EINVAL)
        return os_error("cannot sync", dir, error); // EINVAL: no directory sync here
    return {};
}

} // namespace velmora
