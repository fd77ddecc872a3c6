// Small shared routines: delimited fields, colours, number <-> text, the working directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace growsim {

// A colour as 0x00BBGGRR: red in the low byte, then green, then blue; the top byte is 0.
using TColor = std::uint32_t;

// Field number `field` (counted from 1; 0 acts as 1) of `text`, fields split at `delim`.
// A number beyond the last field, and an empty field, yield empty text.
std::string GetField(std::string_view text, std::size_t field, char delim);

// The number of fields of `text`: every delimiter followed by more text starts a field,
// a delimiter at the very end starts none, and empty text has no field.
std::size_t FieldCount(std::string_view text, char delim);

// Each channel (1 - t) * first + t * second, rounded half to even, low 8 bits kept.
TColor BlendColor(TColor first, TColor second, double t);

// red + 256 * green + 65536 * blue; each argument is taken as its low 8 bits.
constexpr TColor MakeRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16);
}
constexpr std::uint8_t RedOf(TColor c) {
    return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t GreenOf(TColor c) {
    return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(TColor c) {
    return std::uint8_t((c >> 16) & 0xFF);
}

// All fields of `text` at once, as FieldCount and GetField see them.
void SplitFields(std::string_view text, char delim, std::vector<std::string_view>& fields);

// Fixed-point text with "." as the point: rounded in decimal to `decimals` places, a half away
// from zero; "-" for every negative value (also one that rounds to zero, and -0); padded on the
// left with blanks to at least `width` characters.
std::string FloatToFixedStr(double value, std::uint8_t width, std::uint8_t decimals);

// The value of `text` when the whole text is a decimal number (leading blanks, optional sign,
// digits with an optional "." and an optional exponent, nothing after it); otherwise 0.
double StrToFloatZero(std::string_view text);

// The current directory, always ending with exactly one "/"; empty when it has none any more
// (it was deleted, or cannot be reached).
std::string GetWorkDir();

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

// The largest width or height of a picture, in pixels.
inline constexpr int kMaxPictureSide = 32768;

// A picture size typed as "WxH" (blanks around the numbers and an upper-case X allowed), both
// from 1 to kMaxPictureSide; false for anything else.
bool ParsePictureSize(std::string_view text, int& width, int& height);

} // namespace growsim
