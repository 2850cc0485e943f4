#include "SafeFile.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {

namespace fs = std::filesystem;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : Fd(fd) {}
    ~FileDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int Get() const { return Fd; }
    // Closes now; yields the errno of a failed close, else 0.
    int Close()
    {
        const int fd = Fd;
        Fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int Fd;
};

int writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// The most links followed in a row, as the kernel allows.
constexpr int MaxLinks = 40;

// Follows the links that path names, each read from the link's own folder, to the file they
// end at, which need not exist. Yields 0, or the errno of the failure; ELOOP past MaxLinks.
int followLinks(fs::path &path)
{
    for (int links = 0;; ++links) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec))
            return 0;
        if (links == MaxLinks)
            return ELOOP;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec)
            return ec.value();
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
}

} // namespace

int ReadWholeFile(const std::string &fileName, std::string &data)
{
    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        data.append(buffer, static_cast<size_t>(n));
    }
}

int ReplaceFile(const std::string &fileName, std::string_view data)
{
    fs::path target(fileName);
    if (const int error = followLinks(target))
        return error;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string base = target.filename().string();
    // Opened before anything is written, for the sync after the rename. A folder that may be
    // written but not read cannot be opened; the save then goes on without the folder's sync.
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    std::string temp;
    int fdValue = -1;
    for (int attempt = 0; fdValue < 0; ++attempt) {
        temp = (folder / ("." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp")).string();
        fdValue = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fdValue < 0 && (errno != EEXIST || attempt >= 100))
            return errno;
    }
    FileDescriptor fd(fdValue);
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.Get(), old.st_mode & 07777);

    int error = writeAll(fd.Get(), data);
    if (!error && ::fsync(fd.Get()) != 0)
        error = errno;
    const int closeError = fd.Close();
    if (!error)
        error = closeError;
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename reaches the disk with the folder. A file system that cannot sync a folder
    // says EINVAL.
    if (folderFd.Get() >= 0 && ::fsync(folderFd.Get()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

} // namespace vcl
