// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Code page 850 where it meets Qt's strings: the windows show and take QString, the
// data file holds CP850 bytes. Every CP850 character is one UTF-16 unit.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "core/cp850.h"

namespace cp850 {

// Every byte has a character, so this never fails.
QString toUnicode(std::string_view bytes);
inline bool canEncode(QChar c) { return encodeChar(c.unicode()) >= 0; }
// The CP850 form of text; characters without one become '?' and clear *ok.
std::string fromUnicode(const QString& text, bool* ok = nullptr);

}  // namespace cp850
