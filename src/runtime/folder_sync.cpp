/*
 * Syncs the folder that holds a path: it opens that folder read-only as a directory, fsyncs it
 * (retrying when a signal interrupts), closes it, and returns the first errno met, or 0.
 */
#include "runtime/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace chronoly {

int syncFolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // For "a/b.ini" the folder is "a", for "/b.ini" it is "/", and for "b.ini" it is ".".
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

}  // namespace chronoly
