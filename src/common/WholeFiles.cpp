/*
 * Replaces files through a temporary in the target's own folder, and reads whole files under a
 * size cap. Open chooses between a descriptor written directly and a temporary file; Write appends
 * to whichever it is, and Commit syncs, closes and renames the temporary over the target. Discard
 * closes the descriptor and unlinks the temporary's name, so an abandoned or failed output leaves
 * the target alone. Names on disk are also kept in a process-wide list until renamed or removed.
 * Errors travel as errno numbers, with 0 for success, and SystemReason turns them into text.
 */
#include "common/WholeFiles.h"
#include "common/Translate.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace growsim {

namespace {

TWriteCall writeCall = nullptr;
bool anonymousTemps = true;

// Named temporary files not yet renamed or removed: removed at exit too, so that a run that
// ends early (std::exit after an error) leaves none behind.
struct TPendingTemps {
    std::vector<std::string> Names;
    ~TPendingTemps() {
        for (const std::string& name : Names)
            ::unlink(name.c_str());
    }
    // Must follow each rename or removal of a listed name, or the destructor would later unlink
    // that path again. An unknown name changes nothing.
    void Forget(const std::string& name) {
        for (std::size_t i = 0; i < Names.size(); ++i)
            if (Names[i] == name) {
                Names.erase(Names.begin() + std::ptrdiff_t(i));
                return;
            }
    }
};
TPendingTemps& PendingTemps() {
    static TPendingTemps temps;
    return temps;
}

ssize_t WriteSome(int fd, const void* data, std::size_t size) {
    return writeCall ? writeCall(fd, data, size) : ::write(fd, data, size);
}

// Purely textual: "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d". The temporary
// has to be in this folder because rename cannot cross file systems.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The prefix of this output's temporary names: short whatever the file's name, and the same
// for every write of that name.
std::string TempPrefix(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    std::uint32_t hash = 2166136261u; // FNV-1a
    // Hashes only the part after the last slash, since the folder is already fixed by where the
    // temporary lies.
    for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < target.size(); ++i)
        hash = (hash ^ std::uint8_t(target[i])) * 16777619u;
    // The text takes 4 + 8 + 1 = 13 characters and a terminating zero, so 16 bytes hold it.
    char text[16];
    std::snprintf(text, sizeof text, ".gs-%08x-", hash);
    return text;
}

// Removes the temporary files of this output that processes now gone have left behind.
void RemoveStale(const std::string& folder, const std::string& prefix) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = name.substr(prefix.size());
        long pid = 0;
        // After the prefix comes the writer's process number: for "4321-0" `pid` is 4321 and `end`
        // stops at the "-". If the name ends in digits, `end` points at the terminating zero of
        // d_name, so reading it is still valid.
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0 ||
            pid == long(::getpid()))
            continue;
        // Signal 0 only asks whether the process exists. Just ESRCH proves it gone; a refusal such
        // as EPERM means that it lives, and its file stays.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), std::string(name).c_str(), 0);
    }
    ::closedir(dir);
}

// The number of the descriptor of this process that `path` names through its links
// (/dev/stdout, /dev/fd/1, /proc/self/fd/1); -1 for any other path.
int OwnDescriptor(std::string path) {
    const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/",
                                    "/proc/" + std::to_string(::getpid()) + "/fd/"};
    // Follows links one hop at a time: /dev/stdout may lead to /proc/self/fd/1, which yields 1.
    // The bound of 40 hops ends a circle of links with -1.
    for (int hop = 0; hop < 40; ++hop) {
        // Tested before the link is read, because an entry such as /proc/self/fd/1 is itself a
        // link, and following it would lose the descriptor's number.
        for (const std::string& prefix : prefixes) {
            if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size())
                continue;
            int n = -1;
            const char* end = path.data() + path.size();
            const auto [at, ec] = std::from_chars(path.data() + prefix.size(), end, n);
            // The whole remainder must be a number, so "/dev/fd/1x" or a path going deeper is not
            // taken for a descriptor.
            if (ec == std::errc() && at == end && n >= 0) return n;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
        char link[4096];
        const ssize_t length = ::readlink(path.c_str(), link, sizeof link);
        // readlink does not report truncation, so a result that fills the buffer is treated as
        // unusable.
        if (length <= 0 || std::size_t(length) >= sizeof link) return -1;
        std::string next(link, std::size_t(length));
        // A relative link counts from the folder that holds the link, not from the working
        // directory.
        if (next[0] != '/') next = FolderOf(path) + "/" + next;
        path = std::move(next);
    }
    return -1;
}

// Makes the rename itself durable, as syncing a file does not cover its folder entry. It is best
// effort: by then the new file is in place, so a failure is not reported.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void SetWriteCallForTests(TWriteCall call) {
    writeCall = call;
}

void SetAnonymousTempsForTests(bool allowed) {
    anonymousTemps = allowed;
}

// The default member values (descriptor -1, no temporary name) make the Discard inside the
// assignment harmless here.
TOutputFile::TOutputFile(TOutputFile&& other) noexcept {
    *this = std::move(other);
}

TOutputFile& TOutputFile::operator=(TOutputFile&& other) noexcept {
    if (this != &other) {
        Discard();
        // The source gives up its descriptor, so just one object will close it.
        fd_ = std::exchange(other.fd_, -1);
        direct_ = other.direct_;
        anonymous_ = other.anonymous_;
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
        mode_ = other.mode_;
        // A moved-from string has an unspecified value; cleared, it keeps the source's Discard
        // from unlinking the file that now belongs here.
        other.temp_.clear();
    }
    return *this;
}

TOutputFile::~TOutputFile() {
    Discard();
}

// May be called repeatedly: the descriptor becomes -1 and the name empty, so a second call does
// nothing. Bytes already sent to a directly written target cannot be taken back.
void TOutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        PendingTemps().Forget(temp_);
    }
    temp_.clear();
}

int TOutputFile::Open(const std::string& path) {
    // Reopening an object abandons its uncommitted output first.
    Discard();
    direct_ = anonymous_ = false;
    mode_ = 0644;
    if (path.empty()) return ENOENT;
    target_ = path;
    // One of this process's own descriptors (/dev/stdout, /dev/fd/N, a shell's >(...)): written
    // through that very descriptor, so that whatever else goes there stays in order.
    if (const int own = OwnDescriptor(path); own >= 0) {
        // Duplicates to a free number of at least 3, so the standard descriptors' numbers are not
        // taken. Closing the duplicate later leaves the original open.
        fd_ = ::fcntl(own, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) return errno;
        direct_ = true;
        return 0;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // The link stays; its target is what is written. A dangling link cannot be.
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved) return errno;
        target_ = resolved;
        std::free(resolved);
    }
    // Decides the case: a directory is refused, another non-regular file is opened in place, a
    // regular one passes on its permissions, and a missing one (ENOENT) will be created.
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (!S_ISREG(st.st_mode)) {
            fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd_ < 0) return errno;
            direct_ = true;
            return 0;
        }
        // Not replaced when its user may not write it, even where the folder would allow it.
        if ((st.st_mode & 0222) == 0) return EACCES;
        if (::access(target_.c_str(), W_OK) != 0) return errno;
        mode_ = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errno;
    }
    const std::string folder = FolderOf(target_);
    const std::string prefix = TempPrefix(target_);
    RemoveStale(folder, prefix);
#ifdef O_TMPFILE
    // Commit names an anonymous file through /proc/self/fd, so without that folder the named way
    // is taken from the start.
    if (anonymousTemps && ::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            anonymous_ = true;
            return 0;
        }
        // These three errors are taken to mean that anonymous files are not supported here, and
        // the named way follows. Others, such as EACCES or ENOSPC, are returned at once.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
#endif
    temp_ = folder + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
    // mkstemp replaces the X's in `temp_` itself, so the string then holds the real name. On
    // failure it is cleared, as there is no file to unlink.
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
        const int err = errno;
        temp_.clear();
        return err;
    }
    PendingTemps().Names.push_back(temp_);
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
    return 0;
}

int TOutputFile::Write(std::string_view bytes) {
    if (fd_ < 0) return EBADF;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short write is continued: if 4 of 10 bytes go out, the next call gets the 6 bytes from
        // offset 4.
        const ssize_t n = WriteSome(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Zero bytes accepted of a non-empty request counts as a full disk, since retrying
            // could loop forever. The number is saved before Discard, whose system calls may
            // change errno.
            const int err = n < 0 ? errno : ENOSPC;
            Discard();
            return err;
        }
        done += std::size_t(n);
    }
    return 0;
}

int TOutputFile::Commit() {
    if (fd_ < 0) return EBADF;
    // Takes the error by value, so errno is read before Discard can overwrite it.
    auto fail = [this](int err) {
        Discard();
        return err;
    };
    if (direct_) {
        // The member becomes -1 before the result is known, so a failed close is not repeated on a
        // number that may have been reused.
        const int closed = ::close(std::exchange(fd_, -1));
        return closed != 0 ? errno : 0;
    }
    // The file keeps the permissions of the one it replaces; a new one gets rw-r--r--.
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) return fail(errno);
    const std::string folder = FolderOf(target_);
    if (anonymous_) {
        // Named only now, under a short hidden name, then renamed over the target.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        const std::string base =
            folder + "/" + TempPrefix(target_) + std::to_string(::getpid()) + "-";
        // linkat does not overwrite, so a name already taken gives EEXIST and the next number is
        // tried: "...-0", then "...-1". Leftovers bearing this very process number are possible,
        // because RemoveStale skips them.
        for (unsigned attempt = 0;; ++attempt) {
            temp_ = base + std::to_string(attempt);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                PendingTemps().Names.push_back(temp_);
                break;
            }
            const int err = errno;
            // The name belongs to some other file here; cleared, it cannot be unlinked by Discard.
            temp_.clear();
            if (err != EEXIST || attempt > 1000) return fail(err);
        }
    }
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0) return fail(errno);
    // Until the rename succeeds `temp_` stays set, so that a failure removes the temporary and the
    // old target remains untouched.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(errno);
    PendingTemps().Forget(temp_);
    temp_.clear();
    SyncFolder(folder);
    return 0;
}

// On an early return the destructor of `file` discards the temporary.
int WriteFileAtomically(const std::string& path, std::string_view bytes) {
    TOutputFile file;
    if (int err = file.Open(path)) return err;
    if (int err = file.Write(bytes)) return err;
    return file.Commit();
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // `st` starts zeroed, so after a failed fstat it does not look like a directory and errno
        // is used.
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return err;
    }
    bytes.clear();
    // Refuses by the reported size before reserving memory. The check in the loop is still needed
    // for pipes and devices, and for a file that grows while it is read.
    if (S_ISREG(st.st_mode) && std::size_t(st.st_size) > kMaxReadBytes) {
        ::close(fd);
        return EFBIG;
    }
    if (S_ISREG(st.st_mode)) bytes.reserve(std::size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            // Bytes read before the error stay in `bytes`, so callers must go by the returned
            // number.
            return err;
        }
        if (n == 0) break;
        if (bytes.size() + std::size_t(n) > kMaxReadBytes) {
            ::close(fd);
            bytes.clear();
            bytes.shrink_to_fit();
            return EFBIG;
        }
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return 0;
}

std::string SystemReason(int err) {
    switch (err) {
    case ENOENT:
        return Translated("TFiles", "нет такого файла или каталога");
    case EACCES:
    case EPERM:
        return Translated("TFiles", "доступ запрещён");
    case EISDIR:
        return Translated("TFiles", "это каталог, а не файл");
    case ENOTDIR:
        return Translated("TFiles", "часть пути не является каталогом");
    case ENAMETOOLONG:
        return Translated("TFiles", "слишком длинное имя");
    case ELOOP:
        return Translated("TFiles", "слишком много символических ссылок");
    case ENOMEM:
        return Translated("TFiles", "недостаточно памяти");
    case EROFS:
        return Translated("TFiles", "файловая система только для чтения");
    case ENOSPC:
        return Translated("TFiles", "нет места на диске");
    case EDQUOT:
        return Translated("TFiles", "превышена дисковая квота");
    case EFBIG:
        // The limit is shown in MiB: 268435456 >> 20 gives 256.
        return Filled(Translated("TFiles", "файл слишком велик (больше %1 МиБ)"),
                      {std::to_string(kMaxReadBytes >> 20)});
    case ENXIO:
        return Translated("TFiles", "нет читателя или устройства");
    default:
        return std::strerror(err);
    }
}

} // namespace growsim
