// The chromosome file (.chr): line-oriented text read in two passes into a new simulation,
// or rejected at its first error with a line-numbered message. Needs no window: the loader
// meets its caller only through TLoaderHost and its result.
#pragma once

#include "common/Settings.h"
#include "model/Cromosome_u.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace growsim {

// The first error of a load.
struct TLoadError {
    bool HasLine = true; // false when the file could not be read at all
    std::int64_t Line = 0;
    std::string Message;
    std::string LineText; // the line as written, trimmed; empty for unresolved names

    // The message box's text: "Стр.N", the message and the line text, one a line; a file
    // that cannot be read gives its message and the reason instead.
    std::string Text(std::string_view lineBreak = "\r\n") const;
};

// What the loader takes from its caller and tells it.
struct TLoaderHost {
    TColor DefActiveColor = kDefaultActiveColor; // colour of a chromosome until its block sets one
    std::int32_t DefThresholdEnergy = kDefaultThresholdEnergy; // its threshold until then
    std::function<void(const std::string& name)> NameDeclared; // each name, in file order
    std::function<void(const TLoadError& error)> ReportError;  // the first error only
};

// The error of a file that cannot be read at all (a chromosome file, a state file).
TLoadError ReadFailure(const std::string& path, int err);

// A host with the settings' colour and threshold for chromosomes whose blocks set none.
TLoaderHost HostWithDefaults(const TSettings& settings);

// Parses decoded (UTF-8) file text. Returns the simulation, or nothing after reporting the
// first error. A NUL character ends the text.
std::unique_ptr<TTask> ParseChromosomeText(std::string_view text, const TLoaderHost& host,
                                           TRandom& random = ProcessRandom());

// Reads the file whole, decodes it (UTF-8 when its bytes are valid UTF-8, else Windows-1251)
// and parses it. A file that cannot be read is reported as such.
std::unique_ptr<TTask> LoadChromosomeFile(const std::string& path, const TLoaderHost& host,
                                          TRandom& random = ProcessRandom());
// The same, handing back the decoded text it parsed (for a state file to keep).
std::unique_ptr<TTask> LoadChromosomeFile(const std::string& path, const TLoaderHost& host,
                                          TRandom& random, std::string* decoded);

// A signed 32-bit integer of the file: decimal, or a 32-bit hexadecimal pattern after "$",
// "X" or "0X", with an optional sign and nothing after the digits.
bool ParseFileInteger(std::string_view text, std::int32_t& value);

// The normalised form of one trimmed line: fields separated by single commas, upper case.
std::string NormaliseLine(std::string_view trimmed);

} // namespace growsim
