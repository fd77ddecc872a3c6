// Files written whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace growsim {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it into
// place, so a crash or a full disk never leaves a half-written file. On failure returns the
// error number (the temporary file is removed); 0 on success.
int WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace growsim
