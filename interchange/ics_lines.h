// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The content lines of an iCalendar file as libical writes them: "name:value" folded at 75
// octets where libical folds, TEXT values escaped, dates and stamps, a calendar's head and end.
#pragma once

#include <QDate>
#include <QDateTime>
#include <string>
#include <string_view>

namespace ics {

// Appends "name:value" CR LF, folded.
void AppendProperty(std::string& out, std::string_view name, std::string_view value);
// A TEXT value (RFC 5545 3.3.11): "\\", ";" and "," escaped, a line break as "\\n".
std::string EscapedText(std::string_view text);
// AppendProperty of the escaped text.
void AppendText(std::string& out, std::string_view name, std::string_view text);
std::string DateValue(const QDate& d);           // 20240313
std::string StampValue(const QDateTime& stamp);  // 20240313T101500Z, in UTC
// BEGIN:VCALENDAR with version, product and scale, and the calendar's name when named.
void AppendCalendarHead(std::string& out, bool named);
void AppendCalendarEnd(std::string& out);

}  // namespace ics
