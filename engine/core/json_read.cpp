// JSON from files the game does not control: depth-limited parsing and short error texts.
#include "engine/core/json_read.h"

#include <algorithm>
#include <vector>

namespace grit {

namespace {

// Parses JSON text through the nlohmann library's SAX interface, so the nesting limit is checked
// while values arrive and not after the tree exists. parseBounded hands the text to a
// BoundedDomBuilder, which places each value in the document under construction and stops the
// parse by returning false. The builder's error text, prefixed with the file name, goes out
// through the error argument and the caller gets nullopt. describeJson and jsonPathStep word
// values and path steps for error texts; the builder's depth error uses the latter.
constexpr size_t kMaxErrorText = 200;
constexpr size_t kMaxQuoted = 40;

// The limit counts bytes and the dots come on top: 50 bytes cut at 40 come back as 43.
std::string cut(std::string text, size_t limit) {
    if (text.size() > limit) {
        text.resize(limit);
        text += "...";
    }
    return text;
}

// Builds the document like the library's own DOM parser, but refuses to nest deeper than the
// limit and keeps the JSON path of the current value for the error text.
template <class Json>
class BoundedDomBuilder {
  public:
    using number_integer_t = typename Json::number_integer_t;
    using number_unsigned_t = typename Json::number_unsigned_t;
    using number_float_t = typename Json::number_float_t;
    using string_t = typename Json::string_t;
    using binary_t = typename Json::binary_t;

    BoundedDomBuilder(Json& root, std::string_view text, int maxDepth)
        : root_(root), text_(text), maxDepth_(maxDepth) {}

    std::string error;

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(number_integer_t v) { return add(v); }
    bool number_unsigned(number_unsigned_t v) { return add(v); }
    bool number_float(number_float_t v, const string_t&) { return add(v); }
    bool string(string_t& v) { return add(std::move(v)); }
    bool binary(binary_t& v) { return add(Json::binary(std::move(v))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(string_t& k) {
        keys_.back() = k;
        // Creates the member as null at once and remembers where it is, for the place() call that
        // follows. A repeated key finds the existing member, so its later value replaces the
        // earlier one.
        member_ = &(*stack_.back())[k];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." becomes
        // "line 1, column 2: ..."; other faults (a number out of range) get the position added.
        if (size_t tag = what.find("] ");
            what.rfind("[json.exception.", 0) == 0 && tag != what.npos)
            what = what.substr(tag + 2);
        const std::string marker = "parse error at ";
        if (what.rfind(marker, 0) == 0) {
            what = what.substr(marker.size());
        } else {
            const size_t end = std::min(position, text_.size());
            size_t line = 1, column = 1;
            for (size_t i = 0; i < end; ++i, ++column)
                if (text_[i] == '\n') ++line, column = 0;
            what =
                "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        }
        error = cut(std::move(what), kMaxErrorText);
        return false;
    }

  private:
    template <class Value>
    bool add(Value&& v) {
        place(Json(std::forward<Value>(v)));
        return true;
    }

    // Stores a value where the parse stands and returns its address in the tree: the root for the
    // first value, the end of an open array, or the member key() found last. The addresses in
    // stack_ stay valid because only the innermost container grows; its ancestors gain nothing
    // until it closes.
    Json* place(Json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *member_ = std::move(v);
        return member_;
    }

    bool open(Json&& container) {
        // Counts the containers already open, before the new one is placed: with maxDepth_ 2,
        // [[1]] passes and the third bracket of [[[1]]] is refused.
        if (static_cast<int>(stack_.size()) >= maxDepth_) {
            error = "nested deeper than " + std::to_string(maxDepth_) + " levels at " + path();
            return false;
        }
        stack_.push_back(place(std::move(container)));
        keys_.emplace_back();
        return true;
    }

    bool close() {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }

    // The path down to the value being read; a deep one keeps its first and last steps.
    std::string path() const {
        constexpr size_t kHead = 6, kTail = 2;
        std::string out;
        for (size_t i = 0; i < stack_.size(); ++i) {
            // With 12 open containers, steps 0 to 5 are written, then the dots; i becomes 9, the
            // loop step makes it 10, and steps 10 and 11 follow. Nine or fewer are written in
            // full.
            if (i == kHead && stack_.size() > kHead + kTail + 1) {
                out += "/...";
                i = stack_.size() - kTail - 1;
                continue;
            }
            // The value being read is the last element of each open array, and the next one of
            // the innermost.
            const bool innermost = i + 1 == stack_.size();
            if (stack_[i]->is_array())
                out += jsonPathStep(stack_[i]->size() - (innermost ? 0 : 1));
            else
                out += jsonPathStep(keys_[i]);
        }
        return out.empty() ? "/" : out;
    }

    Json& root_;
    std::string_view text_;
    int maxDepth_;
    // Open containers, outermost first, as pointers into root_; keys_ runs parallel to it, with an
    // unused empty entry for each array.
    std::vector<Json*> stack_;
    std::vector<string_t> keys_;
    // Meaningful only between key() and the value after it: a nested object overwrites it, and the
    // next key() sets it again.
    Json* member_ = nullptr;
};

template <class Json>
std::optional<Json> parseBounded(std::string_view text, const std::string& file, std::string& error,
                                 int maxDepth) {
    Json root;
    BoundedDomBuilder<Json> builder(root, text, maxDepth);
    bool ok = false;
    try {
        // Strict by default, so anything but whitespace after the first complete value is an error
        // too.
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // Only allocation can still throw here; a file that needs that much is refused too.
        builder.error = cut(e.what(), kMaxErrorText);
    }
    if (!ok) {
        error = (file.empty() ? "" : file + ": ") +
                (builder.error.empty() ? "not valid JSON" : builder.error);
        return std::nullopt;
    }
    return root;
}

}  // namespace

std::optional<nlohmann::json> parseJsonBounded(std::string_view text, const std::string& file,
                                               std::string& error, int maxDepth) {
    return parseBounded<nlohmann::json>(text, file, error, maxDepth);
}

std::optional<nlohmann::ordered_json> parseOrderedJsonBounded(std::string_view text,
                                                              const std::string& file,
                                                              std::string& error, int maxDepth) {
    return parseBounded<nlohmann::ordered_json>(text, file, error, maxDepth);
}

template <class Json>
std::string describeJson(const Json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return v.template get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::string:
            return "a string \"" + cut(v.template get_ref<const std::string&>(), kMaxQuoted) + "\"";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // Only numbers are dumped: their text is short, and dump has nothing to recurse into.
            return "the number " + v.dump();
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "a value of another kind";
    }
}

// The template's body is in this .cpp, so other files can link only against the instantiations
// listed here.
template std::string describeJson<nlohmann::json>(const nlohmann::json&);
template std::string describeJson<nlohmann::ordered_json>(const nlohmann::ordered_json&);

// The key is cut before it is escaped, so 40 kept bytes can grow to 80, plus the slash and the
// dots.
std::string jsonPathStep(std::string_view key) {
    std::string step = "/";
    // JSON pointer escapes, so a key holding '/' cannot fake a deeper path.
    for (char c : key.substr(0, kMaxQuoted)) {
        if (c == '~')
            step += "~0";
        else if (c == '/')
            step += "~1";
        else
            step += c;
    }
    if (key.size() > kMaxQuoted) step += "...";
    return step;
}

std::string jsonPathStep(size_t index) {
    return "/" + std::to_string(index);
}

}  // namespace grit
