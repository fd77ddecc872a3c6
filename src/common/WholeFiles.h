// Files read whole, and files written whole or not at all; the system's reasons in Russian.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace growsim {

// The largest chromosome or settings file read: a larger file, or an endless stream such as
// /dev/zero, is refused with EFBIG instead of filling the memory.
inline constexpr std::size_t kMaxReadBytes = std::size_t(256) << 20;

// One writer for every file the programs write.
//
// A regular file, new or existing, is written to a temporary file in its folder and renamed
// into place only when complete, so a crash or a full disk never leaves it half-written; a
// symbolic link is followed, its target replaced beside the target and the link kept. A path
// that exists and is no regular file (a device, a FIFO) is written directly, and nothing is
// ever renamed over it. An existing file its user may not write (no write permission, or no
// write bit at all) is not replaced. Every write, the flush to disk and the close are checked.
//
// The temporary file is made by Open, before anything is computed: an anonymous one where the
// file system has them (nothing is left behind by a killed run), else a short hidden name,
// which the next write of the same output removes once its process has gone.
class TOutputFile {
public:
    TOutputFile() = default;
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    TOutputFile(TOutputFile&& other) noexcept;
    TOutputFile& operator=(TOutputFile&& other) noexcept;
    ~TOutputFile(); // an uncommitted temporary file goes

    // Makes ready to write `path`; 0, or the error number.
    int Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends `bytes`; 0, or the error number (the file then stays as it was).
    int Write(std::string_view bytes);
    // Completes the file: flushed to disk and renamed into place; 0, or the error number.
    int Commit();

private:
    void Discard();

    int fd_ = -1;
    bool direct_ = false;    // a device or FIFO, written in place
    bool anonymous_ = false; // an O_TMPFILE file, given a name only at the commit
    std::string target_;     // the regular file to replace, links resolved
    std::string temp_;       // the named temporary file, if any
    mode_t mode_ = 0644;
};

// Writes `bytes` as the whole of `path` through TOutputFile; 0, or the error number.
int WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads the whole file into `bytes`, at most kMaxReadBytes; on failure returns the error
// number (a directory gives EISDIR, a larger file EFBIG), 0 on success.
int ReadWholeFile(const std::string& path, std::string& bytes);

// The reason for an error number, as the user reads it.
std::string SystemReason(int err);

// For the tests: every write of TOutputFile goes through this call (::write unless replaced),
// so that a full disk can be shown without one. Null restores ::write.
using TWriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);
void SetWriteCallForTests(TWriteCall call);
// For the tests: false makes TOutputFile use named temporary files even where the file system
// has anonymous ones, so that what a killed run leaves behind can be shown.
void SetAnonymousTempsForTests(bool allowed);

} // namespace growsim
