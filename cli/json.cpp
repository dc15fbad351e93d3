// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The JSON writer: strings escaped by RFC 8259 (quote, backslash, control characters).
#include "cli/json.h"

#include <charconv>
#include <stdexcept>

#include "core/cp850.h"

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
    AppendJsonString(out_, utf8);
    return *this;
}

JsonWriter& JsonWriter::cp850(std::string_view bytes) {
    beforeValue();
    AppendJsonCp850String(out_, bytes);
    return *this;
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

namespace {

// Appends s to out with the escapes JSON needs; bytes of 0x80 and above go through
// nonAscii(out, byte) when given, else as they are.
template <class NonAscii>
void appendEscaped(std::string& out, std::string_view s, const NonAscii& nonAscii) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;  // start of the bytes that go over as they are
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const bool high = c >= 0x80 && nonAscii.converts;
        if (!kEscaped[c] && !high) continue;
        out.append(s.data() + plain, i - plain);
        plain = i + 1;
        if (high) {
            nonAscii(out, c);
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
    }
    out.append(s.data() + plain, s.size() - plain);
    out += '"';
}

struct AsIs {
    static constexpr bool converts = false;
    void operator()(std::string&, unsigned char) const {}
};
struct FromCp850 {
    static constexpr bool converts = true;
    void operator()(std::string& out, unsigned char b) const {
        const char byte = static_cast<char>(b);
        cp850::appendUtf8(out, std::string_view(&byte, 1));
    }
};

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) { appendEscaped(out, utf8, AsIs{}); }

void AppendJsonCp850String(std::string& out, std::string_view bytes) { appendEscaped(out, bytes, FromCp850{}); }

std::string JsonErrorEnd(const std::string& message) {
    std::string end = "\n],\"error\":";
    AppendJsonString(end, message);
    return end + "}\n";
}
