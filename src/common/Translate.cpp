/*
 * Passes each text through one process-wide lookup, falls back to the text as written, and puts
 * numbers or arguments into its placeholders.
 */
#include "common/Translate.h"

#include <atomic>

namespace growsim {

namespace {

std::atomic<TTranslator> translator_{nullptr};

} // namespace

void SetTranslator(TTranslator translator) {
    translator_.store(translator, std::memory_order_release);
}

std::string Translated(const char* context, const char* source, const char* disambiguation, int n) {
    std::string text;
    const TTranslator lookup = translator_.load(std::memory_order_acquire);
    // Assigning the source also discards whatever a failed lookup may have left in `text`.
    if (!lookup || !lookup(context, source, disambiguation, n, text)) text = source;
    if (n < 0) return text;
    const std::string number = std::to_string(n);
    for (std::size_t at = text.find("%n"); at != std::string::npos; at = text.find("%n", at)) {
        text.replace(at, 2, number);
        // Resumes after the inserted digits: "%n/%n" with n = 12 becomes "12/%n", and the search
        // goes on at 2.
        at += number.size();
    }
    return text;
}

std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t index = std::size_t(pattern[i + 1] - '1');
            // A placeholder without an argument stays literal: "%1 %3" with the single argument
            // "a" gives "a %3".
            if (index < args.size()) {
                out += args.begin()[index];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace growsim
