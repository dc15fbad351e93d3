// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A small JSON writer for the command-line tool's --json output: UTF-8, the standard
// library only. It appends to a string that the caller may write out and empty at any
// point, so a long document goes out in pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A JSON string (quotes included) for UTF-8 text, or for CP850 bytes of the data file,
// appended to out: for entries of a fixed shape written without a writer.
void AppendJsonString(std::string& out, std::string_view utf8);
void AppendJsonCp850String(std::string& out, std::string_view bytes);

// The end of a streamed document whose array (opened last, at the top level) was cut off by
// an error: the array closed and a last member "error" with the message, so that stdout never
// holds a cut document.
std::string JsonErrorEnd(const std::string& message);

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next value in an object, written as it is: ASCII, no quote or backslash.
    JsonWriter& key(std::string_view name);
    JsonWriter& string(std::string_view utf8);
    // A CP850 text of the data file, as UTF-8.
    JsonWriter& cp850(std::string_view bytes);
    JsonWriter& number(std::int64_t value);
    JsonWriter& number(const std::optional<std::int64_t>& value);  // null when none
    JsonWriter& null();
    // A line break before the next value (after its comma) or the next closing bracket,
    // for readers that look at the document by lines; at the end of the document at once.
    JsonWriter& lineBreak();
    // Open objects and arrays; 0 when the document is complete.
    std::size_t depth() const { return depth_; }
    // Nesting deeper than this throws std::length_error.
    static constexpr std::size_t MaxDepth = 64;

private:
    void beforeValue();
    void breakIfPending();
    void open();
    void close();
    std::string& out_;
    std::uint64_t hasMember_ = 0;  // bit d: the open object or array at depth d+1 has a member
    std::size_t depth_ = 0;
    bool afterKey_ = false;
    bool pendingBreak_ = false;
};
