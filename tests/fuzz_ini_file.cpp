// libFuzzer target: any bytes as a settings file. Read as it stands it writes back byte for
// byte; a key then set reads back as set, and every other line stays as it was, in its order.
#include "common/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace growsim;

namespace {

// The file's lines with their breaks, as they stand in the text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

// A name for a section or a key out of the fuzzer's bytes: what a settings file can hold.
std::string Name(const std::uint8_t*& data, std::size_t& size) {
    std::string name;
    while (size > 0 && name.size() < 8) {
        const char c = char(*data++);
        --size;
        if (c == '|') break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) name += c;
    }
    return name.empty() ? std::string("K") : name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first bytes name the section, the key and the value; the rest is the file.
    const std::string section = Name(data, size), key = Name(data, size), value = Name(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);

    TIniFile ini("fuzz.ini", text);
    if (ini.Text() != text) std::abort(); // nothing written: byte for byte

    ini.WriteString(section, key, value);
    const std::string written = ini.Text();
    const TIniFile again("fuzz.ini", written);
    if (again.ReadString(section, key) != value) std::abort();
    if (again.Text() != written) std::abort();

    // Every other line stays: either one line changed in place, or a block of at most three new
    // lines (a blank, a header, the key) stands somewhere among the old ones. The old last
    // line may gain a line break when lines follow it.
    const std::vector<std::string> before = Lines(text), after = Lines(written);
    const std::size_t n = before.size();
    auto same = [&](std::size_t i, const std::string& now) {
        const std::string& old = before[i];
        if (old == now) return true;
        if (i + 1 != n || old.empty() || old.back() == '\n') return false;
        return now.compare(0, old.size(), old) == 0 &&
               (now.substr(old.size()) == "\n" || now.substr(old.size()) == "\r\n");
    };
    if (after.size() < n) std::abort();
    if (after.size() == n) {
        std::size_t changed = 0;
        for (std::size_t i = 0; i < n; ++i)
            changed += !same(i, after[i]);
        if (changed > 1) std::abort();
    } else {
        const std::size_t added = after.size() - n;
        if (added > 3) std::abort();
        std::size_t k = 0;
        while (k < n && same(k, after[k]))
            ++k;
        for (std::size_t i = k; i < n; ++i)
            if (!same(i, after[i + added])) std::abort();
    }
    return 0;
}
