/*
 * Keeps a settings text as a list of lines in file order, with no separate map of sections or
 * keys. Every lookup scans that list afresh: the section's header line first, then the entry lines
 * below it up to the next header. The typed reads and writes all pass through the string ones, so
 * matching and placement are decided in one place. Writes touch memory only, and nothing reaches
 * the disk until Save joins the lines again. A read error met at construction is kept for Save,
 * which then refuses to write.
 */
#include "common/IniFile.h"
#include "common/Translate.h"

#include "common/WholeFiles.h"

#include <cerrno>
#include <cstdint>

namespace growsim {

namespace {

// Blanks and tabs (and the CR of a CRLF line); the chromosome file trims every control
// character instead.
std::string_view Trim(std::string_view s) {
    // The result is a view into the caller's characters, so it lives no longer than they do.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Only A to Z are folded, independent of locale; any other byte, such as those of Cyrillic
// letters, must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The name of a "[name]" header line, or nothing.
std::optional<std::string_view> HeaderName(std::string_view line) {
    line = Trim(line);
    // An empty name is still a header: "[]" gives "", not nothing, and so ends the section before
    // it. Text after the bracket is ignored: "[ Main ] x" gives "Main".
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// Key and value of a "key=value" line, or nothing (comments, blank lines, other text).
bool SplitEntry(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return false;
    // The first "=" divides the line, so "a = b=c" gives key "a" and value "b=c". A ";" further
    // along the line stays part of the value.
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return true;
}

} // namespace

// Not the chromosome file's grammar (ParseFileInteger): the settings file takes "0x" only with
// digits after it and no bare "X", and a decimal value must fit 32 bits.
bool ParseIniInteger(std::string_view text, std::int32_t& value) {
    bool negative = false;
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    bool hex = false;
    // A bare "0x" is not taken as a prefix here; it goes on as decimal and fails at the "x". A
    // lone "$" is left empty and fails just below.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        hex = true, digits.remove_prefix(2);
    } else if (!digits.empty() && digits[0] == '$') {
        hex = true, digits.remove_prefix(1);
    }
    if (digits.empty()) return false;
    std::uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return false;
        }
        v = v * (hex ? 16 : 10) + std::uint64_t(d);
        // Checked at each digit, so v is at most 0xFFFFFFFF before the next multiplication and the
        // 64-bit sum cannot wrap, however long the text.
        if (v > 0xFFFFFFFFull) return false;
    }
    // The sign is applied modulo 2^32: "0xFFFFFFFF" gives -1, and so does "-$1".
    if (hex) { // a 32-bit pattern
        auto pattern = std::uint32_t(v);
        value = std::int32_t(negative ? 0u - pattern : pattern);
        return true;
    }
    // Negated in 64 bits, so "-2147483648" is accepted while "2147483648" is out of range.
    std::int64_t s = negative ? -std::int64_t(v) : std::int64_t(v);
    if (s < INT32_MIN || s > INT32_MAX) return false;
    value = std::int32_t(s);
    return true;
}

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    std::string text;
    if (const int err = ReadWholeFile(path_, text)) {
        // A missing file is no error: the object starts empty and Save may create it. Any other
        // failure sets readError_, and whatever was read so far is dropped.
        exists_ = err != ENOENT;
        if (exists_) readError_ = err;
        return;
    }
    exists_ = true;
    Parse(text);
}

TIniFile::TIniFile(std::string path, std::string_view text) : path_(std::move(path)) {
    exists_ = true;
    Parse(text);
}

// "a\r\nb" becomes "a" with break "\r\n" and "b" with none. A text that ends in a break gets no
// extra empty line after it.
void TIniFile::Parse(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        TLine line;
        if (end == std::string_view::npos) {
            line.Text = text.substr(start);
            start = text.size();
        } else {
            line.Text = text.substr(start, end - start);
            line.Break = "\n";
            if (!line.Text.empty() && line.Text.back() == '\r') {
                line.Text.pop_back();
                line.Break = "\r\n";
            }
            start = end + 1;
        }
        if (lines_.empty() && !line.Break.empty()) lineBreak_ = line.Break;
        lines_.push_back(std::move(line));
    }
}

// The first header of that name wins; a later section with the same name is never searched.
std::size_t TIniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto name = HeaderName(lines_[i].Text);
        if (name && SameName(*name, section)) return i;
    }
    return std::string::npos;
}

// Of duplicate keys within the section the first is found, for reading and writing alike.
std::size_t TIniFile::FindKey(std::size_t header, std::string_view key) const {
    for (std::size_t i = header + 1; i < lines_.size() && !HeaderName(lines_[i].Text); ++i) {
        std::string_view k, v;
        if (SplitEntry(lines_[i].Text, k, v) && SameName(k, key)) return i;
    }
    return std::string::npos;
}

std::optional<std::string> TIniFile::ReadString(std::string_view section,
                                                std::string_view key) const {
    std::size_t header = FindSection(section);
    if (header == std::string::npos) return std::nullopt;
    std::size_t at = FindKey(header, key);
    if (at == std::string::npos) return std::nullopt;
    std::string_view k, v;
    SplitEntry(lines_[at].Text, k, v);
    return std::string(v);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t fallback) const {
    auto text = ReadString(section, key);
    std::int32_t value;
    // `value` is set only when the parse succeeds, so the order of the && keeps it from being read
    // unset.
    return text && ParseIniInteger(*text, value) ? value : fallback;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    auto text = ReadString(section, key);
    std::int32_t value;
    return text && ParseIniInteger(*text, value) ? value != 0 : fallback;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        // A blank line sets the new section apart, unless the text is empty or already ends in
        // one.
        if (!lines_.empty() && !Trim(lines_.back().Text).empty()) lines_.push_back(NewLine(""));
        lines_.push_back(NewLine("[" + std::string(section) + "]"));
        lines_.push_back(NewLine(std::string(key) + "=" + std::string(value)));
        return;
    }
    std::size_t at = FindKey(header, key);
    if (at != std::string::npos) {
        std::string_view k, v;
        SplitEntry(lines_[at].Text, k, v);
        // An equal value leaves the line untouched, with its spacing and break. Otherwise the line
        // is rebuilt with the key as the file spells it: "Size = 5" set to 7 becomes "Size=7". k
        // and v point into the old line, so they must not be used after the assignment.
        if (v != value) lines_[at] = NewLine(std::string(k) + "=" + std::string(value));
        return;
    }
    // After the section's last non-blank line.
    std::size_t last = header;
    // Comments count as non-blank, so the new key goes below them but above the blank lines that
    // part this section from the next.
    for (std::size_t i = header + 1; i < lines_.size() && !HeaderName(lines_[i].Text); ++i)
        if (!Trim(lines_[i].Text).empty()) last = i;
    lines_.insert(lines_.begin() + std::ptrdiff_t(last + 1),
                  NewLine(std::string(key) + "=" + std::string(value)));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string TIniFile::Text() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i].Text;
        // A last line without a break keeps it so, unless lines now follow it.
        const bool last = i + 1 == lines_.size();
        text += lines_[i].Break.empty() && !last ? lineBreak_ : lines_[i].Break;
    }
    return text;
}

bool TIniFile::Save(std::string& reason) const {
    if (readError_ != 0) {
        reason = Filled(Translated("TFiles", "Файл \"%1\" не удалось прочитать (%2), поэтому он "
                                             "не перезаписан."),
                        {path_, SystemReason(readError_)});
        return false;
    }
    if (int err = WriteFileAtomically(path_, Text())) {
        reason = Filled(Translated("TFiles", "Не удалось сохранить файл \"%1\": %2."),
                        {path_, SystemReason(err)});
        return false;
    }
    return true;
}

} // namespace growsim
