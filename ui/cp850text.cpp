// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Code page 850 to and from QString.
#include "ui/cp850text.h"

namespace cp850 {

QString toUnicode(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (unsigned char b : bytes) *d++ = QChar(decodeByte(b));
    return out;
}

std::string fromUnicode(const QString& text, bool* ok) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    bool all = true;
    for (QChar c : text) {
        const int b = encodeChar(c.unicode());
        if (b < 0) all = false;
        out.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    if (ok) *ok = all;
    return out;
}

}  // namespace cp850
