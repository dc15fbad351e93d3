// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Values inside messages: cut, and with the characters that a terminal would obey or that
// would reorder or hide the text around them replaced.
#include "interchange/message_text.h"

#include <QChar>

bool IsHiddenInMessages(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:        // C0, DEL, C1
        case QChar::Other_Format:         // bidirectional marks, zero-width characters, BOM
        case QChar::Separator_Line:       // U+2028
        case QChar::Separator_Paragraph:  // U+2029
            return true;
        default:
            return false;
    }
}

QString MessageValue(const QString& value) {
    QString out;
    qsizetype shown = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (shown == MessageValueLength) {
            out += QChar(0x2026);
            break;
        }
        char32_t c = value[i].unicode();
        qsizetype units = 1;
        if (value[i].isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value[i], value[i + 1]);
            units = 2;
        } else if (value[i].isSurrogate()) {
            c = 0xFFFD;  // half a pair
        }
        if (IsHiddenInMessages(c) || c == 0xFFFD)
            out += QChar(0xFFFD);
        else
            out += value.mid(i, units);
        i += units - 1;
        ++shown;
    }
    return out;
}

std::string MessageValue(std::string_view utf8) {
    // Enough bytes for one character more than is shown, however long each is: a value of
    // a hundred megabytes is not decoded whole for the sixty characters of its message.
    const std::size_t enough = 4 * (static_cast<std::size_t>(MessageValueLength) + 2);
    const std::string_view head = utf8.substr(0, enough);
    return MessageValue(QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size()))).toStdString();
}
