// The text conventions of the program: UTF-8 inside, files in UTF-8 or Windows-1251,
// Cyrillic-aware upper-casing, and control characters shown safely on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace growsim {

// Upper-cases ASCII and Cyrillic letters of a UTF-8 text; every other character stays.
std::string UpperCase(std::string_view utf8);

// True when `bytes` are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// Windows-1251 bytes as UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);

// Bytes of a text file as UTF-8: kept when they are valid UTF-8, else read as Windows-1251.
std::string DecodeText(std::string_view bytes);

// A line for a terminal: control characters other than tab (codes below 32, 127 and the C1
// range 128 to 159) become \xNN with two upper-case hexadecimal digits.
std::string EscapeControls(std::string_view utf8);

} // namespace growsim
