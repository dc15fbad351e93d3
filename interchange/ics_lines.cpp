// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The content lines, byte for byte as libical's (test_ics_export holds them side by side).
#include "interchange/ics_lines.h"

#include <cstdio>

#include "core/version.h"

namespace ics {

namespace {

// Where libical starts the next physical line of a content line (line holds the whole
// content line with its CR LF): within 75 octets, after the last ";", ":" or blank if there
// is one, else before the last character that begins a UTF-8 sequence.
std::size_t NextLineStart(std::string_view line, std::size_t start) {
    constexpr std::size_t kWidth = 75;
    const std::size_t left = line.size() - start;
    if (left < kWidth) return line.size();
    for (std::size_t pos = start + kWidth - 2; pos > start; --pos)
        if (line[pos] == ';' || line[pos] == ':' || line[pos] == ' ') return pos + 1;
    for (std::size_t pos = start + kWidth - 1; pos > start; --pos) {
        const auto c = static_cast<unsigned char>(line[pos]);
        if ((c & 0x80) == 0 || (c & 0xC0) == 0xC0) return pos;
    }
    return start + kWidth - 1;
}

}  // namespace

void AppendProperty(std::string& out, std::string_view name, std::string_view value) {
    thread_local std::string line;
    line.assign(name);
    line += ':';
    line += value;
    line += "\r\n";
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t next = NextLineStart(line, start);
        if (start > 0) out += "\r\n ";
        out.append(line, start, next - start);
        start = next;
    }
}

// The other control characters never reach here (the texts are made printable first) but
// for the tab, which TEXT allows as it is.
std::string EscapedText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
            case '\b':
            case '\f':
                break;
            case ';':
            case ',':
            case '\\':
                out += '\\';
                out += c;
                break;
            default:
                out += c;
        }
    }
    return out;
}

void AppendText(std::string& out, std::string_view name, std::string_view text) {
    AppendProperty(out, name, EscapedText(text));
}

std::string DateValue(const QDate& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
    return buf;
}

std::string StampValue(const QDateTime& stamp) {
    const QDateTime utc = stamp.toUTC();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", utc.date().year(), utc.date().month(),
                  utc.date().day(), utc.time().hour(), utc.time().minute(), utc.time().second());
    return buf;
}

void AppendCalendarHead(std::string& out, bool named) {
    out += "BEGIN:VCALENDAR\r\n";
    AppendProperty(out, "VERSION", "2.0");
    AppendProperty(out, "PRODID", std::string("-//Gedenkor//gedenkor-cli ") + GedenkorVersion() + "//DE");
    AppendProperty(out, "CALSCALE", "GREGORIAN");
    if (named) AppendProperty(out, "X-WR-CALNAME", "Gedenkor");
}

void AppendCalendarEnd(std::string& out) { out += "END:VCALENDAR\r\n"; }

}  // namespace ics
