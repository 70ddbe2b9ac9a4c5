#include "store/file/file_io.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>

#include "runtime/folder_sync.h"

namespace chronoly {
namespace {

// Lock offsets run past 2^31 and files may grow past 4 GiB; a 32-bit off_t
// would silently wrap them.
static_assert(sizeof(off_t) == 8, "the record file layer needs a 64-bit off_t");

constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

bool fitsOffsets(std::uint64_t offset, std::uint64_t length) {
    return offset <= kMaxOffset && length <= kMaxOffset - offset;
}

// The kernel rejects a lock whose last byte lies past the largest off_t, and
// l_len == 0 would mean "to the end of all offsets" rather than nothing.
bool isLockableRange(std::uint64_t offset, std::uint64_t length) {
    return length >= 1 && length <= kMaxOffset && offset <= kMaxOffset &&
           length - 1 <= kMaxOffset - offset;
}

class PosixFile final : public RandomAccessFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    // close() is not retried on EINTR: Linux has released the descriptor
    // either way, and a retry could close one another thread just opened.
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    IoStatus read(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
        *got = 0;
        if (!fitsOffsets(offset, out.size())) return {EINVAL};
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                const int error = errno;
                *got = done;
                return {error};
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        *got = done;
        return {};
    }

    IoStatus write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        if (!fitsOffsets(offset, data.size())) return {EINVAL};
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                       static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return {errno};
            }
            // A regular file never accepts nothing without an error; looping
            // on it would spin forever.
            if (n == 0) return {EIO};
            done += static_cast<std::size_t>(n);
        }
        return {};
    }

    IoStatus sync() override {
        while (::fdatasync(fd_) != 0) {
            if (errno != EINTR) return {errno};
        }
        return {};
    }

    IoStatus size(std::uint64_t* size) override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return {errno};
        *size = static_cast<std::uint64_t>(st.st_size);
        return {};
    }

    IoStatus truncate(std::uint64_t size) override {
        if (size > kMaxOffset) return {EFBIG};
        while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
            if (errno != EINTR) return {errno};
        }
        return {};
    }

    bool tryLock(std::uint64_t offset, std::uint64_t length) override {
        if (length == 0) return true;
        if (!isLockableRange(offset, length)) return false;
        return setLock(F_WRLCK, offset, length);
    }

    void unlock(std::uint64_t offset, std::uint64_t length) override {
        if (!isLockableRange(offset, length)) return;
        setLock(F_UNLCK, offset, length);
    }

private:
    bool setLock(short type, std::uint64_t offset, std::uint64_t length) {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = static_cast<off_t>(offset);
        lock.l_len = static_cast<off_t>(length);
        lock.l_pid = 0;  // OFD locks insist on it
        while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
            if (errno != EINTR) return false;
        }
        return true;
    }

    int fd_;
};

std::string resolvedPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

class PosixFileSystem final : public FileSystem {
public:
    IoStatus open(const std::string& path, OpenMode mode,
                  std::unique_ptr<RandomAccessFile>* file) override {
        file->reset();
        int flags = O_RDWR | O_CLOEXEC;
        if (mode == OpenMode::CreateIfMissing) flags |= O_CREAT;
        int fd = -1;
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return {errno};
        *file = std::make_unique<PosixFile>(fd);
        return {};
    }

    bool exists(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }

    std::string canonicalPath(const std::string& path) override {
        if (path.empty()) return path;
        // An existing file resolves whole, so that a symlink to a table file
        // shares the open file of the table it points to.
        if (std::string whole = resolvedPath(path); !whole.empty()) return whole;

        // A file about to be created: the directory exists, the name not yet.
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!name.empty() && name != "." && name != "..") {
            const std::string dir = slash == std::string::npos ? std::string(".")
                                    : slash == 0               ? std::string("/")
                                                               : path.substr(0, slash);
            if (std::string base = resolvedPath(dir); !base.empty()) {
                return base == "/" ? base + name : base + "/" + name;
            }
        }

        // The directory is missing too, so opening will fail anyway; any
        // stable absolute spelling serves.
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        if (ec) return path;
        return absolute.lexically_normal().string();
    }

    IoStatus syncFolderOf(const std::string& path) override {
        return {chronoly::syncFolderOf(path)};
    }

    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }

    void sleepFor(std::chrono::microseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace

FileSystem& realFileSystem() {
    static PosixFileSystem fileSystem;
    return fileSystem;
}

}  // namespace chronoly
