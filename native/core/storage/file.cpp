#include "storage/file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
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

// A file descriptor closed when it goes out of scope (when close() was not called first).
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
    // Closes now and reports close()'s own error (0 when it succeeded).
    int close() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r == 0 ? 0 : errno;
    }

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

int fsync_retrying(int fd) {
    int r;
    do
        r = ::fsync(fd);
    while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

// Writes every piece in order, in as few calls as the system allows.
int write_all(int fd, std::span<const std::string_view> pieces) {
    std::vector<iovec> rest;
    rest.reserve(pieces.size());
    for (std::string_view piece : pieces)
        if (!piece.empty()) rest.push_back({const_cast<char*>(piece.data()), piece.size()});
    std::size_t first = 0;
    while (first < rest.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(rest.size() - first, IOV_MAX));
        ssize_t put = ::writev(fd, rest.data() + first, count);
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

} // namespace

Result<std::string> read_file(const std::filesystem::path& path, std::size_t spare) {
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    Fd fd = open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (!fd.valid()) return os_error("cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return os_error("cannot read", path, errno);
    if (!S_ISREG(info.st_mode))
        return os_error("cannot read", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);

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
        if (size == room) {
            room *= 2;
            grow();
        }
    }
    text.resize(size); // keeps the capacity, and with it the spare bytes
    return text;
}

Status replace_file(const std::filesystem::path& target, std::span<const std::string_view> pieces) {
    std::filesystem::path temporary = target;
    temporary.replace_extension(".tmp");

    Fd fd = open_retrying(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!fd.valid()) return os_error("cannot write", temporary, errno);
    if (const int error = write_all(fd.get(), pieces))
        return os_error("cannot write", temporary, error);
    if (const int error = fsync_retrying(fd.get()))
        return os_error("cannot write", temporary, error);
    if (const int error = fd.close()) return os_error("cannot write", temporary, error);

    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return os_error("cannot rename", temporary, errno);

    // The rename is only durable once the directory itself reaches the disk.
    const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
    Fd dir_fd = open_retrying(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (!dir_fd.valid()) return os_error("cannot sync", dir, errno);
    const int error = fsync_retrying(dir_fd.get());
    if (error != 0 && error != EINVAL)
        return os_error("cannot sync", dir, error); // EINVAL: no directory sync here
    return {};
}

} // namespace velmora
