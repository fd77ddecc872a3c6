/*
 * Cuts delimited text into fields, blends colours and converts numbers and picture sizes to and
 * from text, keeping no state between calls. The field routines step a view past one delimiter at
 * a time and stop when nothing is left, which is why they agree on what counts as a field. The
 * parsers take a text as a whole or reject it, and report a rejection through the return value (0
 * or false) instead of throwing.
 */
#include "common/MyFunc.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace growsim {

std::string GetField(std::string_view text, std::size_t field, char delim) {
    std::string_view rest = text;
    while (field > 1 && !rest.empty()) {
        std::size_t pos = rest.find(delim);
        // With no delimiter left this consumes the whole rest, so field 3 of "a,b" comes out empty
        // instead of repeating "b".
        if (pos == std::string_view::npos) pos = rest.size() - 1;
        rest.remove_prefix(pos + 1);
        --field;
    }
    std::size_t end = rest.find(delim);
    return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
}

std::size_t FieldCount(std::string_view text, char delim) {
    std::size_t count = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        // Counts before looking for the delimiter: "a,,b" gives 3, "a," gives 1 and "," gives 1,
        // since an empty rest ends the loop.
        ++count;
        std::size_t pos = rest.find(delim);
        if (pos == std::string_view::npos) break;
        rest.remove_prefix(pos + 1);
    }
    return count;
}

// The views point into the memory behind `text`, which must outlive `fields`.
void SplitFields(std::string_view text, char delim, std::vector<std::string_view>& fields) {
    fields.clear();
    while (!text.empty()) {
        std::size_t pos = text.find(delim);
        fields.push_back(text.substr(0, pos));
        if (pos == std::string_view::npos) break;
        text.remove_prefix(pos + 1);
    }
}

double RoundHalfEven(double value) {
    // The program keeps the default rounding mode, round to nearest with halves to even, in
    // which nearbyint is exactly this rounding.
    return std::nearbyint(value);
}

TColor BlendColor(TColor first, TColor second, double t) {
    auto channel = [t](std::uint8_t a, std::uint8_t b) {
        double v = (1.0 - t) * double(a) + t * double(b);
        auto r = static_cast<long long>(RoundHalfEven(v));
        // A `t` outside 0 to 1 can leave the byte range, and the mask then wraps instead of
        // clamping: from 0 to 200 with t = 2 gives 400, kept as 144.
        return std::uint8_t(static_cast<unsigned long long>(r) & 0xFF);
    };
    return MakeRGB(channel(RedOf(first), RedOf(second)), channel(GreenOf(first), GreenOf(second)),
                   channel(BlueOf(first), BlueOf(second)));
}

std::string FloatToFixedStr(double value, std::uint8_t width, std::uint8_t decimals) {
    std::string body;
    if (std::isnan(value)) {
        body = "NAN";
    } else if (std::isinf(value)) {
        body = value < 0 ? "-INF" : "INF";
    } else {
        // The decimal expansion, 20 places further than asked, is exact enough to decide the
        // rounding of the last place shown (a half goes away from zero).
        const int extra = 20;
        int digitsAfter = decimals + extra;
        char probe[1];
        // With size 0 snprintf writes nothing and returns the length needed, so even the longest
        // double gets a buffer that fits.
        int len = std::snprintf(probe, 0, "%.*f", digitsAfter, std::fabs(value));
        std::string raw(std::size_t(len), '\0');
        std::snprintf(raw.data(), raw.size() + 1, "%.*f", digitsAfter, std::fabs(value));
        // The search relies on "." being the decimal point of the current numeric locale.
        std::size_t point = raw.find('.');
        std::string digits = raw.substr(0, point) + raw.substr(point + 1, decimals);
        // Looks at the first digit not shown: 2.5 with no decimals becomes 3, while 1.005 with two
        // stays 1.00 because the stored double is slightly below the half.
        bool up = raw[point + 1 + decimals] >= '5';
        if (up) {
            // Carries through the nines by hand. 9.96 with one decimal has digits "99" and a next
            // digit 6; they turn to "00", a 1 goes in front, and "100" is split below into "10.0".
            std::size_t i = digits.size();
            while (i > 0) {
                --i;
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    ++digits[i];
                    break;
                }
                if (i == 0) digits.insert(digits.begin(), '1');
            }
        }
        // Taken after the carry, which may have lengthened the integer part by one digit.
        std::size_t intLen = digits.size() - decimals;
        body = digits.substr(0, intLen);
        if (decimals > 0) body += "." + digits.substr(intLen);
        if (std::signbit(value)) body.insert(body.begin(), '-');
    }
    if (body.size() < width) body.insert(body.begin(), width - body.size(), ' ');
    return body;
}

double StrToFloatZero(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // from_chars refuses a leading "+", so the sign is taken off here and applied to the result.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    auto isDigit = [&](std::size_t k) {
        return k < text.size() && text[k] >= '0' && text[k] <= '9';
    };
    // Digits on both sides of the point are counted together: ".5" and "5." pass, "." alone does
    // not.
    std::size_t mantissa = i, digits = 0;
    while (isDigit(i))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (isDigit(i))
            ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!isDigit(i)) return 0.0;
        while (isDigit(i))
            ++i;
    }
    // This scan fixes the grammar before from_chars runs, which would otherwise accept words such
    // as "inf" and "nan".
    if (i != text.size()) return 0.0;
    double result = 0.0;
    const char* first = text.data() + mantissa;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, result, std::chars_format::general);
    // A number out of a double's range, such as 1e999, also ends here and gives 0.
    if (ec != std::errc() || ptr != last) return 0.0;
    return negative ? -result : result;
}

std::string GetWorkDir() {
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    if (ec || dir.empty()) return {};
    if (dir.back() != '/') dir += '/';
    return dir;
}

namespace {
// Writes `value` even when the range check then fails, so the caller passes locals. Blank text
// fails because from_chars finds no digits.
bool ParseSide(std::string_view text, int& value) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 1 &&
           value <= kMaxPictureSide;
}
} // namespace

bool ParsePictureSize(std::string_view text, int& width, int& height) {
    // Splits at the first x; in "10x20x30" the second part "20x30" is not a whole number and is
    // refused.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!ParseSide(text.substr(0, x), w) || !ParseSide(text.substr(x + 1), h)) return false;
    // Assigned after both sides have passed, so a rejected text leaves the caller's values
    // untouched.
    width = w, height = h;
    return true;
}

} // namespace growsim
