// A settings file of sections and key=value lines. Names match without regard to case;
// writing a key changes its own line in place (or adds it at the end of its section, or adds
// the section at the end of the file) and leaves every other line as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace growsim {

class TIniFile {
public:
    // Reads the file when it exists and can be read; otherwise starts empty. A file that
    // exists but cannot be read (or reads only in part) is remembered as such: it is never
    // overwritten, since its other lines would be lost.
    explicit TIniFile(std::string path);
    // The file `path` as if it held `text` (nothing is read).
    TIniFile(std::string path, std::string_view text);

    // Whether the file was there to read, and the error number of a file that was there but
    // could not be read (0 when it was read or is missing).
    bool Exists() const { return exists_; }
    int ReadError() const { return readError_; }

    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // Decimal, "0x"/"0X" hexadecimal (longer than two characters) or "$" hexadecimal;
    // anything else, or a missing key, gives `fallback`.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;
    // An integer: 0 is false, any other true; anything else gives `fallback`.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The whole text as it would be saved.
    std::string Text() const;
    // Writes the file whole to a temporary file beside it and renames that into place. On
    // failure (a file that could not be read included) returns false with a Russian reason
    // that names the file.
    bool Save(std::string& reason) const;

private:
    void Parse(std::string_view text);
    // Index of the section's header line, or npos.
    std::size_t FindSection(std::string_view section) const;
    // Index of the key's line within the section starting at `header`, or npos.
    std::size_t FindKey(std::size_t header, std::string_view key) const;

    // A line as read, with the break that ended it ("\r\n", "\n", or none for a last line
    // without one), so that a line nobody writes is saved byte for byte.
    struct TLine {
        std::string Text;
        std::string Break;
    };
    // A new or changed line, ended by the file's first line break.
    TLine NewLine(std::string text) const { return {std::move(text), lineBreak_}; }

    std::string path_;
    std::vector<TLine> lines_;
    std::string lineBreak_ = "\n"; // the first line's break; "\n" for a new file
    bool exists_ = false;
    int readError_ = 0;
};

// The integer forms of the settings file; false when the text is none of them.
bool ParseIniInteger(std::string_view text, std::int32_t& value);

} // namespace growsim
