/*
 * Decodes, validates, upper-cases and escapes text, and converts Windows-1251 to UTF-8 through
 * iconv. DecodeOne is the shared base: validation, upper-casing and escaping step through the
 * bytes by the length it returns, and its 0 marks a malformed byte that each of them treats in its
 * own way. DecodeText picks the encoding by running the validation first and the conversion only
 * when that fails.
 */
#include "common/TextEncoding.h"

#include <array>
#include <iconv.h>
#include <stdexcept>
#include <string>

namespace growsim {

namespace {

// The size of the code point picks the length; the lead byte carries the top bits and each later
// byte six more. U+0416 gives D0 96. `cp` must not exceed U+10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at `s[i]` and its code point, or 0 when malformed.
std::size_t DecodeOne(std::string_view s, std::size_t i, char32_t& cp) {
    // Goes through unsigned char because a plain char may be signed, which would spoil the
    // comparisons and shifts.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    // The smallest code point that needs this length; anything lower is an overlong form. C0 80
    // decodes to 0, below 0x80, and is refused.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed, and the check keeps the loop within
    // `s`.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Each mapping stays within its UTF-8 length (one byte for ASCII, two for Cyrillic), so
// upper-casing does not change the size of a text.
char32_t UpperCyrillic(char32_t cp) {
    if (cp >= U'a' && cp <= U'z') return cp - 0x20;
    if (cp >= 0x0430 && cp <= 0x044F) return cp - 0x20; // а..я
    if (cp >= 0x0450 && cp <= 0x045F) return cp - 0x50; // ѐ..џ, ё among them
    if (cp == 0x0491) return 0x0490;                    // ґ
    return cp;
}

} // namespace

std::string UpperCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        std::size_t len = DecodeOne(utf8, i, cp);
        if (len == 0) { // not UTF-8: leave the byte alone
            out += utf8[i++];
            continue;
        }
        if (len == 1) {
            out += char(UpperCyrillic(cp));
        } else {
            AppendUtf8(out, UpperCyrillic(cp));
        }
        i += len;
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp;
        std::size_t len = DecodeOne(bytes, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1)) throw std::runtime_error("no Windows-1251 decoder");
    std::string out;
    std::array<char, 4096> buffer;
    // iconv takes a non-const pointer but leaves the input bytes as they are; it advances `in` and
    // lowers `inLeft` itself.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Appended before the error is examined, since the buffer already holds what was converted
        // ahead of a bad byte or a full buffer.
        out.append(buffer.data(), buffer.size() - outLeft);
        // E2BIG means the buffer filled up, and the next round goes on with it emptied. After
        // another error the byte must be skipped, or the loop would stay on it.
        if (rc == std::size_t(-1) && errno != E2BIG) {
            // 0x98 is the one byte Windows-1251 leaves unassigned: show it as U+FFFD.
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

std::string DecodeText(std::string_view bytes) {
    // One malformed sequence sends the whole text to Windows-1251: CF F0 fails, as F0 is no
    // continuation byte, and reads as "Пр".
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
}

std::string EscapeControls(std::string_view utf8) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    // Two digits are written, so `code` must be below 256; the malformed bytes and control codes
    // passed in are.
    auto escape = [&](unsigned code) {
        out += "\\x";
        out += hex[code >> 4];
        out += hex[code & 0xF];
    };
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        std::size_t len = DecodeOne(utf8, i, cp);
        if (len == 0) {
            escape(static_cast<unsigned char>(utf8[i]));
            ++i;
            continue;
        }
        // Tests the code point, not the bytes: C2 9B is U+009B and becomes one \x9B. A line feed
        // is escaped too, while a backslash passes unchanged, so the result cannot be reliably
        // turned back.
        if ((cp < 32 && cp != '\t') || cp == 127 || (cp >= 128 && cp <= 159)) {
            escape(unsigned(cp));
        } else {
            out.append(utf8.substr(i, len));
        }
        i += len;
    }
    return out;
}

} // namespace growsim
