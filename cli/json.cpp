// The JSON writer: strings escaped by RFC 8259 (quote, backslash, control characters).
#include "cli/json.h"

#include <charconv>

#include "database/cp850.h"

void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!open_.empty()) {
        if (open_.back()) out_ += ',';
        open_.back() = true;
    }
    breakIfPending();
}

void JsonWriter::breakIfPending() {
    if (pendingBreak_) out_ += '\n';
    pendingBreak_ = false;
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    open_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    open_.pop_back();
    breakIfPending();
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    open_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    open_.pop_back();
    breakIfPending();
    out_ += ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    quoted(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view utf8) {
    beforeValue();
    quoted(utf8);
    return *this;
}

JsonWriter& JsonWriter::cp850(std::string_view bytes) {
    std::string utf8;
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
    if (open_.empty())
        out_ += '\n';
    else
        pendingBreak_ = true;
    return *this;
}

void JsonWriter::quoted(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    out_ += '"';
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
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
                if (c < 0x20 || c == 0x7F) {
                    out_ += "\\u00";
                    out_ += hex[c >> 4];
                    out_ += hex[c & 15];
                } else {
                    out_ += ch;
                }
        }
    }
    out_ += '"';
}
