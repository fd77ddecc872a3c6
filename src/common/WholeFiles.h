// Files read whole, and written whole or not at all (to a temporary file renamed into place);
// the system's reasons in Russian.
#pragma once

#include <string>
#include <string_view>

namespace growsim {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it into
// place, so a crash or a full disk never leaves a half-written file. On failure returns the
// error number (the temporary file is removed); 0 on success.
int WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads the whole file into `bytes`; on failure returns the error number (a directory gives
// EISDIR), 0 on success.
int ReadWholeFile(const std::string& path, std::string& bytes);

// The reason for an error number, as the user reads it.
std::string SystemReason(int err);

} // namespace growsim
