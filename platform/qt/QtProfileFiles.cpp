#include "platform/qt/QtProfileFiles.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qtplatform {

QString ProfileFolder::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/zembrin/profiles";
}

ProfileFolder::ProfileFolder(QString folder) : folder_(std::move(folder)) {}

std::string ProfileFolder::pathOf(const std::string& name) {
    return (folder_ + "/" + QString::fromStdString(name) + extension).toStdString();
}

std::vector<std::string> ProfileFolder::names() {
    std::vector<std::string> names;
    const QString ending = extension;
    // Regular files only (links to them too): a pipe or a device of that name cannot be a profile.
    for (const QString& file : QDir(folder_).entryList({"*" + ending}, QDir::Files))
        names.push_back(file.chopped(ending.size()).toStdString());
    return names;
}

std::optional<platform::FileStamp> ProfileFolder::stamp(const std::string& name) {
    struct stat info {};
    if (::stat(pathOf(name).c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        return platform::FileStamp{};  // there, as far as we can tell; reading it says what is wrong
    }
    return platform::FileStamp{static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                               static_cast<int64_t>(info.st_size), static_cast<uint64_t>(info.st_ino)};
}

platform::FileRead ProfileFolder::read(const std::string& name, std::size_t limit) {
    using Outcome = platform::FileRead::Outcome;
    auto failed = [](int error) {
        if (error == ENOENT || error == ENOTDIR) return platform::FileRead{};
        return platform::FileRead{Outcome::unreadable, "", std::strerror(error)};
    };
    // Non-blocking, so a pipe of that name cannot hold up the program.
    const int fd = ::open(pathOf(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failed(errno);
    platform::FileRead result{Outcome::ok, "", ""};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result = failed(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result = {Outcome::unreadable, "", "not a regular file"};
    } else {
        char buffer[4096];
        while (result.bytes.size() <= limit) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = failed(errno);
                break;
            }
            if (n == 0) break;
            result.bytes.append(buffer, static_cast<std::size_t>(n));
        }
        if (result.bytes.size() > limit + 1) result.bytes.resize(limit + 1);
    }
    ::close(fd);
    return result;
}

std::optional<std::string> ProfileFolder::write(const std::string& name, const std::string& bytes) {
    if (!QDir().mkpath(folder_)) return "cannot make the folder " + folder_.toStdString();
    // A hidden file beside the real one, renamed over it once whole: a reader (our own poll, an
    // editor) never sees half a profile, and a full disk leaves the old file as it was.
    const std::string path = pathOf(name);
    std::string temporary = (folder_ + "/." + QString::fromStdString(name) + extension).toStdString() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return std::optional<std::string>(std::strerror(error));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        done += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file for its owner only; a profile is as readable as any other setting.
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return std::string(std::strerror(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return std::string(std::strerror(error));
    }
    return std::nullopt;
}

}  // namespace qtplatform
