// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// CSV rows out and in, after RFC 4180.
#include "core/csv.h"

#include <cstdint>
#include <cstring>

#include "core/cp850.h"
#include "core/entryfields.h"
#include "core/utf8text.h"

const char* const CsvFieldNames[8] = {"Name", "Vorname", "Art", "Tag", "Monat", "Jahr", "Vor", "Rück"};

void AppendCsvRow(std::string& out, const std::vector<std::string>& fields, char separator) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k) out += separator;
        const std::string& f = fields[k];
        if (f.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
            out += f;
            continue;
        }
        out += '"';
        for (const char c : f) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

void AppendCsvHeader(std::string& out, char separator) {
    AppendCsvRow(out, std::vector<std::string>(CsvFieldNames, CsvFieldNames + 8), separator);
}

std::string CsvTextCell(std::string text) {
    if (!text.empty() && std::string_view("=+-@\t\r'").find(text[0]) != std::string_view::npos)
        text.insert(text.begin(), '\'');
    return text;
}

void AppendCsvEntry(std::string& out, std::string_view line, char separator) {
    const EntryFields f = SplitEntryLine(line);
    std::vector<std::string> fields;
    fields.reserve(8);
    for (std::size_t k = 0; k < 8; ++k) {
        std::string field = cp850::toPrintableUtf8(f.field[k]);
        // Name, first name and kind are text; the day, month, year and day counts are numbers.
        fields.push_back(k < 3 ? CsvTextCell(std::move(field)) : std::move(field));
    }
    AppendCsvRow(out, fields, separator);
}

namespace {

// The separator the header row (up to its first line end outside quotes) holds most.
char separatorOf(std::string_view text) {
    std::size_t commas = 0, semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        commas += c == ',';
        semicolons += c == ';';
    }
    return semicolons > commas ? ';' : ',';
}

}  // namespace

bool ForEachCsvRow(std::string_view text, const CsvRowSink& onRow, std::string& why, char* separatorOut, bool* bomOut) {
    bool bom = false;
    // Tools that join files leave one byte order mark of each: every one is dropped, or
    // the first column's name would begin with it.
    while (text.substr(0, 3) == "\xEF\xBB\xBF") {
        bom = true;
        text.remove_prefix(3);
    }
    if (bomOut) *bomOut = bom;
    // Line numbers for the messages.
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size();) {
        // ASCII, eight bytes at a time.
        std::uint64_t w;
        if (i + 8 <= text.size() && (std::memcpy(&w, text.data() + i, 8), (w & 0x8080808080808080u) == 0) &&
            ((w - 0x0101010101010101u) & ~w & 0x8080808080808080u) == 0) {
            for (std::size_t k = 0; k < 8; ++k) line += text[i + k] == '\n';
            i += 8;
            continue;
        }
        char32_t c = 0;
        const std::size_t n = utf8::decode(text, i, c);
        if (n == 0 || c == 0) {
            why = std::string(n == 0 ? "ist kein UTF-8" : "enthält ein Null-Byte") + " (Zeile " + std::to_string(line) +
                  ")";
            return false;
        }
        line += c == '\n';
        i += n;
    }
    const char sep = separatorOf(text);
    if (separatorOut) *separatorOut = sep;

    std::vector<std::string> row;
    std::string field;
    line = 1;
    std::size_t rowLine = 1;
    bool inRow = false;
    bool going = true;
    std::size_t i = 0;
    const auto endRow = [&] {
        row.push_back(std::move(field));
        field.clear();
        going = onRow(row, rowLine);
        row.clear();
        inRow = false;
    };
    while (i < text.size() && going) {
        if (!inRow) {
            inRow = true;
            rowLine = line;
        }
        const char c = text[i];
        if (c == '"' && field.empty()) {
            // A quoted field: up to the quote that is not doubled.
            const std::size_t opened = line;
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    why = "hat in Zeile " + std::to_string(opened) + " ein Anführungszeichen, das nie geschlossen wird";
                    return false;
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                line += text[i] == '\n';
                field += text[i++];
            }
            if (i < text.size() && text[i] != sep && text[i] != '\n' && text[i] != '\r') {
                why = "hat in Zeile " + std::to_string(line) +
                      " nach einem schließenden Anführungszeichen kein Trennzeichen";
                return false;
            }
            // An empty quoted field ("") is a field too, even when nothing follows it.
            if (i >= text.size()) endRow();
            continue;
        }
        if (c == '"') {
            why = "hat in Zeile " + std::to_string(line) +
                  " ein Anführungszeichen mitten in einem Feld ohne Anführungszeichen";
            return false;
        }
        if (c == sep) {
            row.push_back(std::move(field));
            field.clear();
            ++i;
            if (i >= text.size()) endRow();
            continue;
        }
        if (c == '\r' || c == '\n') {
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            ++line;
            endRow();
            continue;
        }
        // The rest of a plain field at once.
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != sep && text[end] != '"' && text[end] != '\r' && text[end] != '\n')
            ++end;
        field.append(text, i, end - i);
        i = end;
        if (i >= text.size()) endRow();
    }
    return true;
}

bool ParseCsv(std::string_view text, CsvTable& out, std::string& why) {
    out = CsvTable{};
    return ForEachCsvRow(
        text,
        [&out](std::vector<std::string>& row, std::size_t line) {
            out.rows.push_back(std::move(row));
            out.lines.push_back(line);
            return true;
        },
        why, &out.separator, &out.bom);
}
