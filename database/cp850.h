// Code page 850, the encoding of the data file.
// The program keeps texts as CP850 bytes and converts only where they meet widgets and terminals.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace cp850 {

// Every byte has a character, so this never fails.
QString toUnicode(std::string_view bytes);
std::string toUtf8(std::string_view bytes);
// Appends the UTF-8 form of bytes to out (no allocation when out has room).
void appendUtf8(std::string& out, std::string_view bytes);
// The UTF-8 form for terminals and text formats: the control characters (other than tab)
// that a hand-edited file may hold become U+FFFD, so they never act as commands.
void appendPrintableUtf8(std::string& out, std::string_view bytes);
std::string toPrintableUtf8(std::string_view bytes);

// True when c has a CP850 byte.
bool canEncode(QChar c);
// The CP850 form of text; characters without one become '?' and clear *ok.
std::string fromUnicode(const QString& text, bool* ok = nullptr);

}  // namespace cp850
