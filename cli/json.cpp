// The JSON writer: strings escaped by RFC 8259 (quote, backslash, control characters).
#include "cli/json.h"

#include <charconv>
#include <stdexcept>

#include "database/cp850.h"

void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ > 0) {
        const std::uint64_t bit = std::uint64_t{1} << (depth_ - 1);
        if (hasMember_ & bit) out_ += ',';
        hasMember_ |= bit;
    }
    breakIfPending();
}

void JsonWriter::open() {
    if (depth_ == MaxDepth) throw std::length_error("JsonWriter: too deep");
    ++depth_;
    hasMember_ &= ~(std::uint64_t{1} << (depth_ - 1));
}

void JsonWriter::close() {
    if (depth_ > 0) --depth_;
}

void JsonWriter::breakIfPending() {
    if (pendingBreak_) out_ += '\n';
    pendingBreak_ = false;
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    open();
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    close();
    breakIfPending();
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    open();
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    close();
    breakIfPending();
    out_ += ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    out_ += '"';
    out_.append(name);
    out_ += "\":";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view utf8) {
    beforeValue();
    quoted(utf8);
    return *this;
}

JsonWriter& JsonWriter::cp850(std::string_view bytes) {
    thread_local std::string utf8;
    utf8.clear();
    cp850::appendUtf8(utf8, bytes);
    return string(utf8);
}

JsonWriter& JsonWriter::number(std::int64_t value) {
    beforeValue();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, r.ptr);
    return *this;
}

JsonWriter& JsonWriter::number(const std::optional<std::int64_t>& value) { return value ? number(*value) : null(); }

JsonWriter& JsonWriter::null() {
    beforeValue();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::lineBreak() {
    if (depth_ == 0)
        out_ += '\n';
    else
        pendingBreak_ = true;
    return *this;
}

namespace {
// The bytes a JSON string cannot hold as they are: control characters, quote, backslash, DEL.
struct EscapeTable {
    bool escaped[256] = {};
    constexpr EscapeTable() {
        for (int c = 0; c < 0x20; ++c) escaped[c] = true;
        escaped[static_cast<unsigned char>('"')] = escaped[static_cast<unsigned char>('\\')] = escaped[0x7F] = true;
    }
};
constexpr EscapeTable kEscapeTable;
constexpr const bool* kEscaped = kEscapeTable.escaped;
}  // namespace

void JsonWriter::quoted(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t plain = 0;  // start of the characters that need no escape
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!kEscaped[c]) continue;
        out_.append(s.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                out_ += "\\u00";
                out_ += hex[c >> 4];
                out_ += hex[c & 15];
        }
    }
    out_.append(s.data() + plain, s.size() - plain);
    out_ += '"';
}
