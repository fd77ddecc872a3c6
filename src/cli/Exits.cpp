// How the runner ends when it cannot go on: a wrong command line, a rejected file, and the
// allocation that remembers the size of a request it could not meet.
#include "cli/CommandLine.h"
#include "common/TextEncoding.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

namespace {
std::atomic<std::size_t> failedAllocation{0};
}

// The runner's allocation, which remembers the size of a request it could not meet, so that
// running out of memory can say what was asked for. Kept out of line: inlined, the compiler
// would pair the new expressions with free() and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    failedAllocation.store(size, std::memory_order_relaxed);
    throw std::bad_alloc();
}
// The form that returns null (a temporary buffer asks so), from the same heap, so that the
// delete above frees what it made.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (void* p = std::malloc(size ? size : 1)) return p;
    failedAllocation.store(size, std::memory_order_relaxed);
    return nullptr;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace growsim {

std::size_t FailedAllocationSize() {
    return failedAllocation.load(std::memory_order_relaxed);
}

void FileRejected(const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find("\r\n", start);
        std::cerr << EscapeControls(text.substr(start, end - start)) << '\n';
        if (end == std::string::npos) break;
        start = end + 2;
    }
    std::exit(1);
}

void CommandLineError(const std::string& what) {
    std::cerr << "growsim-cli: " << EscapeControls(what) << '\n';
    std::exit(2);
}

} // namespace growsim
