// JSON read as it goes, never as one document: one object whose members are kept, but for the
// lists named, whose elements are handed over one at a time, each built and let go. Nothing
// on the way may nest deeper than 64 levels. A large file then takes little more memory to
// read than what it is turned into.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace growsim {

using TJson = nlohmann::ordered_json;

// Empties a value from its innermost members out. The library's own end of an array or an
// object takes memory, and it may not fail: where memory has run out, that ends the program.
// Ended leaf first, nothing is left for it to take.
void ReleaseJson(TJson& v);

// What the reading hands over: the members of the object as they come (the lists named in
// Lists one element at a time), as the library's reader calls it.
class TJsonStream {
public:
    using number_integer_t = TJson::number_integer_t;
    using number_unsigned_t = TJson::number_unsigned_t;
    using number_float_t = TJson::number_float_t;
    using string_t = TJson::string_t;
    using binary_t = TJson::binary_t;

    // The members read one element at a time, by key.
    std::map<std::string, std::function<void(const TJson& element)>> Lists;
    // Called as such a member begins, with the object's members so far; `list` false where
    // its value is no list (its members are then handed over as elements).
    std::function<void(const std::string& key, bool list, const TJson& head)> ListStart;

    TJsonStream() = default;
    TJsonStream(const TJsonStream&) = delete;
    TJsonStream& operator=(const TJsonStream&) = delete;
    ~TJsonStream();

    // The object's other members.
    const TJson& Head() const { return head_; }
    bool TooDeep() const { return tooDeep_; }

    bool null() { return Value(nullptr); }
    bool boolean(bool v) { return Value(v); }
    bool number_integer(number_integer_t v) { return Value(v); }
    bool number_unsigned(number_unsigned_t v) { return Value(v); }
    bool number_float(number_float_t v, const string_t&) { return Value(v); }
    bool string(string_t& v) { return Value(std::move(v)); }
    bool binary(binary_t&) { return false; }
    bool key(string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool start_object(std::size_t) { return Open(TJson::object()); }
    bool start_array(std::size_t) { return Open(TJson::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    static constexpr int kMaxNesting = 64;
    bool Value(TJson v);
    bool Open(TJson v);
    bool Close();

    TJson head_ = TJson::object();
    std::string key_;
    int depth_ = 0;
    const std::function<void(const TJson&)>* list_ = nullptr; // the list being read, if any
    std::vector<TJson*> path_; // the value being built, from its outermost
    TJson element_;            // an element of the list being built
    bool tooDeep_ = false;
};

// Reads `text` followed by the character `closing` (the brace that a checksum's entry stands
// before, say) into `stream`, without a copy of the text; false where it is no JSON, or nests
// too deep. What the stream's functions throw comes out as it is.
bool StreamJson(std::string_view text, char closing, TJsonStream& stream);

} // namespace growsim
