/*
 * Parses JSON under size, depth and number limits and turns a failure into one message with its
 * place and field. ReadJson checks and loads a file, then hands the text to ParseJson, which runs
 * nlohmann's event parser between two helpers: CountingIterator feeds it characters and
 * LimitedBuilder receives its events, passing accepted ones on to nlohmann's DOM builder. A false
 * return from an event ends the parse. ParseJson then joins the builder's error and field path
 * with the position. Errors come back inside JsonDocument, except from ParseJsonOrThrow.
 */
#include "engine/json_reader.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace Engine {
namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

// An iterator over the text that leaves behind how far the parser has read, so errors found in
// parser events (depth, numbers) can say where they are.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* at, const char** progress) : at_(at), progress_(progress) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        // The parser works on copies of the iterator; they share this pointer, so progress is kept
        // whichever copy moves. It ends up one past the last character read. The end iterator
        // carries null and reports nothing.
        if (progress_) *progress_ = at_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_ = nullptr;
    const char** progress_ = nullptr;
};

// Builds the document through nlohmann's own DOM builder, stopping the parse (returning false)
// at the first value nested too deeply or a number that is not finite.
class LimitedBuilder {
public:
    using Json = nlohmann::json;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // builder_ writes straight into result, which must outlive this object. The false turns off
    // the DOM builder's exceptions, so failures travel as return values.
    LimitedBuilder(Json& result, int maxDepth) : builder_(result, false), maxDepth_(maxDepth) {}

    bool null() { return Scalar() && builder_.null(); }
    bool boolean(bool value) { return Scalar() && builder_.boolean(value); }
    bool number_integer(number_integer_t value) { return Scalar() && builder_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return Scalar() && builder_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) {
        // Comes before Scalar moves the array index on, so the field path still names this number.
        // The text is cut to 40 characters to keep the message short.
        if (!std::isfinite(value)) return Fail("the number " + text.substr(0, 40) + " is out of range");
        return Scalar() && builder_.number_float(value, text);
    }
    bool string(string_t& value) { return Scalar() && builder_.string(value); }
    bool binary(binary_t& value) { return Scalar() && builder_.binary(value); }
    bool start_object(std::size_t elements) { return Open(false) && builder_.start_object(elements); }
    bool key(string_t& value) {
        // Remembered for FieldPath. A key arrives only inside an open object, so frames_ is not
        // empty here.
        frames_.back().key = value;
        return builder_.key(value);
    }
    bool end_object() { return Close() && builder_.end_object(); }
    bool start_array(std::size_t elements) { return Open(true) && builder_.start_array(elements); }
    bool end_array() { return Close() && builder_.end_array(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        std::string what = error.what();
        // nlohmann says "[json.exception.parse_error.101] parse error at line 1, column 3: ..."; the
        // position is ours to give.
        if (what.rfind("[json.exception", 0) == 0) what = what.substr(what.find("] ") + 2);
        if (what.rfind("parse error", 0) == 0 && what.find(": ") != std::string::npos) what = what.substr(what.find(": ") + 2);
        // nlohmann counts the characters read, so the last one read is at position - 1. In {"a":}
        // the stray brace is the 6th character: byte 5, field a.
        errorByte_ = position > 0 ? position - 1 : 0;
        // Numbers too large for a double are valid JSON, but not data we can use.
        return Fail(error.id == 406 ? what : "not valid JSON: " + what);
    }

    const std::string& Error() const { return error_; }
    std::optional<std::size_t> ErrorByte() const { return errorByte_; }
    const std::string& ErrorField() const { return errorField_; }

private:
    // One open array or object. index is the element being read, counted from 0; key is the last
    // key seen and stays empty until the first one.
    struct Frame {
        bool array = false;
        std::size_t index = 0;
        std::string key;
    };

    bool Scalar() {
        Advance();
        return true;
    }
    bool Open(bool array) {
        // Tested before the push: with a limit of 16, the 17th open container fails, and the path
        // names the place where it would have started.
        if (static_cast<int>(frames_.size()) >= maxDepth_)
            return Fail("nested deeper than " + std::to_string(maxDepth_) + " levels");
        frames_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        if (!frames_.empty()) frames_.pop_back();
        // The closed container was itself an element of its parent, so the parent's index moves on
        // after the pop. In [[1], 2] the inner close takes the outer index from 0 to 1.
        Advance();
        return true;
    }
    void Advance() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    bool Fail(std::string what) {
        // The first error wins, and its path is taken at once, while frames_ still describes the
        // open containers.
        if (error_.empty()) {
            error_ = std::move(what);
            errorField_ = FieldPath();
        }
        return false;
    }
    // "objects[0].children[2].name"; the middle of a very deep path is elided.
    std::string FieldPath() const {
        std::string path;
        const std::size_t count = frames_.size();
        for (std::size_t level = 0; level < count; ++level) {
            if (count > 12 && level == 5) {
                path += "...";
                // Keeps the first five and last five levels. With 20 levels, 0 to 4 are written,
                // "..." replaces 5 to 14, and the loop's increment resumes at 15.
                level = count - 6;
                continue;
            }
            const auto& frame = frames_[level];
            if (frame.array) path += "[" + std::to_string(frame.index) + "]";
            else if (!frame.key.empty()) path += (path.empty() ? "" : ".") + frame.key;
        }
        return path;
    }

    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    int maxDepth_ = 0;
    std::vector<Frame> frames_;
    std::string error_;
    std::string errorField_;
    std::optional<std::size_t> errorByte_;
};

// Line and column count from 1, the byte from 0, and columns are bytes, not characters. With a
// newline at byte 1, byte 8 gives "2:7 (byte 8". The bracket stays open so that ParseJson can add
// the field before closing it.
std::string Where(std::string_view text, std::size_t byte) {
    if (byte > text.size()) byte = text.size();
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t index = 0; index < byte; ++index)
        if (text[index] == '\n') {
            ++line;
            lineStart = index + 1;
        }
    return std::to_string(line) + ":" + std::to_string(byte - lineStart + 1) + " (byte " + std::to_string(byte);
}

}  // namespace

JsonLimits LimitsFor(JsonFileKind kind) {
    // Depths are far below what the recursive loaders' stacks can take (they failed past ~10,000);
    // sizes are a few times the largest shipped file of each kind.
    switch (kind) {
    case JsonFileKind::Scene: return {8 * MiB, 256};  // each level of children is two JSON levels
    case JsonFileKind::DataAsset: return {4 * MiB, 64};
    case JsonFileKind::SongList: return {1 * MiB, 16};
    case JsonFileKind::Song: return {1 * MiB, 32};
    case JsonFileKind::Choreography: return {32 * MiB, 64};
    case JsonFileKind::MoveText: return {256 * KiB, 32};
    case JsonFileKind::SimScript: return {4 * MiB, 64};
    case JsonFileKind::ModelTopology: return {64 * MiB, 64};
    case JsonFileKind::Preferences: return {4 * MiB, 16};
    case JsonFileKind::Store: return {16 * MiB, 32};
    }
    // Reached only by a value outside the enumerators; a new kind needs its own case here and in
    // NameOf.
    return {1 * MiB, 32};
}

const char* NameOf(JsonFileKind kind) {
    switch (kind) {
    case JsonFileKind::Scene: return "scene";
    case JsonFileKind::DataAsset: return "data asset";
    case JsonFileKind::SongList: return "song list";
    case JsonFileKind::Song: return "song";
    case JsonFileKind::Choreography: return "choreography";
    case JsonFileKind::MoveText: return "move text";
    case JsonFileKind::SimScript: return "simulation script";
    case JsonFileKind::ModelTopology: return "model";
    case JsonFileKind::Preferences: return "preferences";
    case JsonFileKind::Store: return "store";
    }
    return "JSON";
}

JsonDocument ParseJson(std::string_view text, const JsonLimits& limits, std::string_view source) {
    JsonDocument document;
    if (text.size() > limits.maxBytes) {
        document.error = std::string(source) + ": " + std::to_string(text.size()) + " bytes, more than the " +
                         std::to_string(limits.maxBytes) + " allowed";
        return document;
    }
    nlohmann::json value;
    const char* progress = text.data();
    LimitedBuilder builder(value, limits.maxDepth);
    // The final true makes the parse strict: anything but whitespace after the document is an
    // error.
    const bool parsed = nlohmann::json::sax_parse(CountingIterator(text.data(), &progress),
                                                  CountingIterator(text.data() + text.size(), nullptr), &builder,
                                                  nlohmann::json::input_format_t::json, true);
    if (!parsed || !builder.Error().empty()) {
        // Syntax errors and overflows bring their own byte. A stop by the depth limit has none, so
        // the place is how far the iterator got, just past the last character read.
        const std::size_t byte = builder.ErrorByte().value_or(static_cast<std::size_t>(progress - text.data()));
        std::string where = Where(text, byte);
        if (!builder.ErrorField().empty()) where += ", at " + builder.ErrorField();
        document.error = std::string(source) + ":" + where + "): " +
                         (builder.Error().empty() ? std::string("not valid JSON") : builder.Error());
        return document;
    }
    // Set only on success. After a failure the partly built value is dropped and document.value
    // stays empty, which is what callers test.
    document.value = std::move(value);
    return document;
}

JsonDocument ParseJson(std::string_view text, JsonFileKind kind, std::string_view source) {
    return ParseJson(text, LimitsFor(kind), source);
}

nlohmann::json ParseJsonOrThrow(std::string_view text, JsonFileKind kind, std::string_view source) {
    auto document = ParseJson(text, kind, source);
    // Every failure, including an oversized text, is thrown as 101, nlohmann's syntax error id.
    // Byte 0 keeps nlohmann from adding a position of its own, since the message already has one.
    if (!document) throw nlohmann::json::parse_error::create(101, 0, document.error, nullptr);
    return std::move(*document.value);
}

JsonDocument ReadJson(const std::filesystem::path& path, JsonFileKind kind) {
    JsonDocument document;
    const JsonLimits limits = LimitsFor(kind);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        document.error = path.string() + ": cannot be read (" + error.message() + ")";
        return document;
    }
    if (size > limits.maxBytes) {
        document.error = path.string() + ": " + std::to_string(size) + " bytes, more than the " +
                         std::to_string(limits.maxBytes) + " a " + NameOf(kind) + " file may have";
        return document;
    }
    std::ifstream stream(path, std::ios::binary);
    std::string text;
    if (stream) {
        std::ostringstream buffer;
        // An empty file sets the fail bit on buffer, not on stream, so it goes on as empty text
        // and is reported by the parser as invalid JSON.
        buffer << stream.rdbuf();
        text = buffer.str();
    }
    if (!stream) {
        document.error = path.string() + ": cannot be read";
        return document;
    }
    // ParseJson measures the text again, which covers a file that grew after its size was taken.
    return ParseJson(text, limits, path.string());
}

}  // namespace Engine
