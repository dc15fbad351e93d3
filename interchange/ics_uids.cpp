// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#include "interchange/ics_uids.h"

#include <QCryptographicHash>
#include <cctype>
#include <cstring>

#include "interchange/ics_export.h"

namespace ics {

// Makes and recognises the UIDs of exported events. IdentityOf digests surname, first name, kind,
// day and month to 16 bytes, which HexOf spells as 32 lowercase digits, the form IsExportedUid
// expects before the domain. QuickIdentityOf runs the same fields through std::hash, so different
// entries may share its value.
Identity IdentityOf(const AnniversaryEntry& e, int day, int month) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const std::string* f : {&e.Surname, &e.FirstName, &e.Kind}) {
        h.addData(QByteArrayView(f->data(), static_cast<qsizetype>(f->size())));
        // The zero byte marks the end of the field: without it "ab" and "c" would give the same
        // digest as "a" and "bc".
        h.addData(QByteArrayView("\0", 1));
    }
    // The dot keeps 1.12 apart from 11.2.
    h.addData(QByteArray::number(day) + '.' + QByteArray::number(month));
    const QByteArray digest = h.result();
    Identity id;
    std::memcpy(id.data(), digest.constData(), id.size());
    return id;
}

std::string HexOf(const Identity& id) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * id.size());
    for (const unsigned char b : id) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::uint64_t QuickIdentityOf(const EntryFields& f, int day, int month) {
    thread_local std::string key;
    key.assign(f.field[0]);
    key += '\0';
    key += f.field[1];
    key += '\0';
    key += f.field[2];
    key += '\0';
    key += static_cast<char>(day);
    key += static_cast<char>(month);
    return std::hash<std::string_view>{}(key);
}

std::size_t PlainGroupLength(std::string_view line, const EntryFields& f) {
    const char* const base = line.data();
    // For "Ab;Cd;E;" a is 2, b is 5 and c is 7, so the length is 8, the last ";" included. The
    // result is 0 when the fields do not lie in line in just this way.
    const std::size_t a = f.field[0].size(), b = a + 1 + f.field[1].size(), c = b + 1 + f.field[2].size();
    const bool plain = f.field[0].data() == base && f.field[1].data() == base + a + 1 &&
                       f.field[2].data() == base + b + 1 && c < line.size() && line[a] == ';' && line[b] == ';' &&
                       line[c] == ';';
    return plain ? c + 1 : 0;
}

}  // namespace ics

bool IsExportedUid(const std::string& uid) {
    // 32 hex digits, a running number from 2 on for identical entries, the domain.
    const std::string domain = ics::kUidDomain;
    if (uid.size() < 32 + domain.size() || uid.compare(uid.size() - domain.size(), domain.size(), domain) != 0)
        return false;
    const std::string body = uid.substr(0, uid.size() - domain.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (i < 32 ? !std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))
                   : (i == 32 ? c != '-' : !std::isdigit(static_cast<unsigned char>(c))))
            return false;
    }
    // A length of 33 would be the digits and a bare hyphen, which is refused.
    return body.size() == 32 || body.size() > 33;
}
