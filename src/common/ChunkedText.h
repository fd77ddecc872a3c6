// Text handed to a sink in pieces of about a megabyte: a large output (a dump, a table, a state)
// is written as it is made, never held whole, and its first error stops it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace growsim {

// Takes the next piece of a text: 0, or the errno that stops the writing.
using TTextSink = std::function<int(std::string_view)>;

class TChunkedText {
public:
    explicit TChunkedText(const TTextSink& sink) : sink_(sink) {}
    void Add(std::string_view text) {
        if (error_) return;
        buffer_ += text;
        if (buffer_.size() >= kChunk) Flush();
    }
    // The rest handed over: 0, or the first error.
    int Finish() {
        Flush();
        return error_;
    }

private:
    static constexpr std::size_t kChunk = std::size_t(1) << 20;
    void Flush() {
        if (!error_ && !buffer_.empty()) error_ = sink_(buffer_);
        buffer_.clear();
    }
    const TTextSink& sink_;
    std::string buffer_;
    int error_ = 0;
};

} // namespace growsim
