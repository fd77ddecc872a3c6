/*
 * Turns the parser's events into values, building each inside the containers still open, while the
 * elements of chosen members go to callbacks as soon as each is whole. StreamJson drives it:
 * openings and closings move depth_ and path_, and Value places each scalar by them. At depth 2 an
 * empty path_ means that the next value is an element of the list being read.
 */
#include "model/JsonStream.h"

#include <iterator>

namespace growsim {

// Recursion goes as deep as the value nests; kMaxNesting bounds that for what the stream builds.
void ReleaseJson(TJson& v) {
    if (v.is_array()) {
        auto& items = v.get_ref<TJson::array_t&>();
        while (!items.empty()) {
            ReleaseJson(items.back());
            items.pop_back();
        }
    } else if (v.is_object()) {
        auto& members = v.get_ref<TJson::object_t&>();
        while (!members.empty()) {
            ReleaseJson(members.back().second);
            members.pop_back();
        }
    }
}

TJsonStream::~TJsonStream() {
    ReleaseJson(element_);
    ReleaseJson(head_);
}

bool TJsonStream::Value(TJson v) {
    if (depth_ == 1) {
        head_[key_] = std::move(v);
        return true;
    }
    if (path_.empty()) { // an element of a list read one by one
        (*list_)(v);
        return true;
    }
    TJson& parent = *path_.back();
    if (parent.is_array())
        parent.push_back(std::move(v));
    else
        parent[key_] = std::move(v);
    return true;
}

bool TJsonStream::Open(TJson v) {
    // The outer object counts too, so the 65th nested opening is refused, and the false ends the
    // parse.
    if (++depth_ > kMaxNesting) {
        tooDeep_ = true;
        return false;
    }
    if (depth_ == 1) return true; // the object itself
    if (depth_ == 2) {
        const auto it = Lists.find(key_);
        if (it != Lists.end()) { // its elements come one by one
            if (ListStart) ListStart(key_, v.is_array(), head_);
            // path_ stays empty, which sends what follows to the callback. With "a" listed,
            // {"a":[1,{"b":2}]} hands over 1 directly, then builds {"b":2} in element_ at depth 3.
            // The pointer needs this entry of Lists to stay in place while reading.
            list_ = &it->second;
            return true;
        }
        head_[key_] = std::move(v);
        path_.push_back(&head_[key_]);
        return true;
    }
    if (path_.empty()) { // an element of a list read one by one
        element_ = std::move(v);
        path_.push_back(&element_);
        return true;
    }
    TJson& parent = *path_.back();
    TJson* child;
    if (parent.is_array()) {
        parent.push_back(std::move(v));
        child = &parent.back();
    } else {
        child = &(parent[key_] = std::move(v));
    }
    // The parent gains no other child while this one is open, so a growing array cannot move a
    // value that path_ still points to.
    path_.push_back(child);
    return true;
}

bool TJsonStream::Close() {
    --depth_;
    if (depth_ <= 1) {
        if (depth_ == 1) list_ = nullptr;
        path_.clear();
        return true;
    }
    path_.pop_back();
    // Only the element's own closing empties path_; after an inner container closes, element_ is
    // still on it.
    if (path_.empty() && list_) {
        (*list_)(element_);
        ReleaseJson(element_);
    }
    return true;
}

namespace {

// The text, then one character more, as the library's reader walks a range.
class TClosedText {
public:
    TClosedText(std::string_view text, char closing) : text_(text), closing_(closing) {}
    class TIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;
        TIterator(const TClosedText* text, std::size_t at) : text_(text), at_(at) {}
        reference operator*() const {
            return at_ < text_->text_.size() ? text_->text_[at_] : text_->closing_;
        }
        TIterator& operator++() {
            ++at_;
            return *this;
        }
        TIterator operator++(int) {
            TIterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const TIterator& o) const { return at_ == o.at_; }
        bool operator!=(const TIterator& o) const { return at_ != o.at_; }

    private:
        const TClosedText* text_;
        std::size_t at_;
    };
    TIterator begin() const { return {this, 0}; }
    // For text of size 2, position 2 reads the closing character and 3 is the end.
    TIterator end() const { return {this, text_.size() + 1}; }

private:
    std::string_view text_;
    char closing_;
};

} // namespace

bool StreamJson(std::string_view text, char closing, TJsonStream& stream) {
    const TClosedText closed(text, closing);
    return TJson::sax_parse(closed.begin(), closed.end(), &stream);
}

} // namespace growsim
