// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// vCard reading: unfolding, quoted-printable soft line breaks, groups, parameters, encodings
// and character sets, and the date forms exporters write.
#include "interchange/vcard_import.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "interchange/message_text.h"

QString VCardProperty::param(const QString& upperName) const {
    for (const auto& p : params)
        if (p.first == upperName) return p.second;
    return {};
}

bool VCardProperty::hasParam(const QString& upperName) const {
    for (const auto& p : params)
        if (p.first == upperName) return true;
    return false;
}

namespace {

// ---- Content lines ------------------------------------------------------------------------

// The properties the import takes a date from, besides BDAY and ANNIVERSARY.
bool IsOtherDateForm(QByteArrayView upperName) {
    static const QByteArrayView kForms[] = {"X-ABDATE",         "X-EVOLUTION-ANNIVERSARY",
                                            "X-ANNIVERSARY",    "X-KADDRESSBOOK-X-ANNIVERSARY",
                                            "X-MS-ANNIVERSARY", "X-ANDROID-CUSTOM"};
    for (const QByteArrayView form : kForms)
        if (upperName == form) return true;
    return false;
}

// A property whose name says it holds a date (DEATHDATE, X-GEBURTSTAG, X-WEDDING-DAY), other
// than the card's own revision stamp; a place (BIRTHPLACE) is none.
bool NameLooksLikeDate(QByteArrayView upperName) {
    if (upperName == "REV" || upperName.endsWith("PLACE")) return false;
    static const QByteArrayView kWords[] = {"DATE", "DAY", "ANNIVERSARY", "BIRTH", "DEATH", "GEBURT", "DATUM"};
    for (const QByteArrayView word : kWords)
        if (upperName.contains(word)) return true;
    return false;
}

// The properties the import reads; the others are passed over without being copied.
bool IsRead(QByteArrayView upperName) {
    return upperName == "N" || upperName == "FN" || upperName == "BDAY" || upperName == "ANNIVERSARY" ||
           upperName == "VERSION" || upperName == "X-ABLABEL" || IsOtherDateForm(upperName) ||
           NameLooksLikeDate(upperName);
}

// The physical lines of a file, one after another: a line ends at CR, LF or CR LF.
class PhysicalLines {
public:
    explicit PhysicalLines(const QByteArray& bytes) : bytes_(bytes) {
        if (bytes.startsWith("\xEF\xBB\xBF")) pos_ = 3;
    }
    bool atEnd() const { return pos_ > bytes_.size() || (pos_ == bytes_.size() && endedWithBreak_); }
    // The next line, without its end.
    // Found with memchr: an address book may be one line of hundreds of megabytes.
    QByteArrayView peek() const {
        const qsizetype from = std::min(pos_, bytes_.size());
        const char* begin = bytes_.constData() + from;
        std::size_t length = static_cast<std::size_t>(bytes_.size() - from);
        if (const void* lf = std::memchr(begin, '\n', length))
            length = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
        if (const void* cr = std::memchr(begin, '\r', length))
            length = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
        return QByteArrayView(begin, static_cast<qsizetype>(length));
    }
    void skip() {
        qsizetype end = pos_ + peek().size();
        if (end >= bytes_.size()) {
            pos_ = bytes_.size() + 1;
            return;
        }
        end += bytes_[end] == '\r' && end + 1 < bytes_.size() && bytes_[end + 1] == '\n' ? 2 : 1;
        pos_ = end;
        endedWithBreak_ = pos_ == bytes_.size();
    }

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
    bool endedWithBreak_ = false;
};

// Where the value of a content line starts (after its ":"), or -1.
qsizetype ValueStart(QByteArrayView line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i + 1;
    }
    return -1;
}

// The name of a content line, upper case, without its group; empty for a line that has none
// in its first 128 bytes, which is none the import reads. group gets the group, upper case.
QByteArray NameOf(QByteArrayView line, QByteArray* group = nullptr) {
    constexpr qsizetype kLongest = 128;
    qsizetype i = 0;
    while (i < line.size() && i < kLongest && line[i] != ';' && line[i] != ':') ++i;
    if (i == kLongest) return {};
    QByteArray name = line.first(i).toByteArray().trimmed();
    const qsizetype dot = name.lastIndexOf('.');
    if (group) *group = dot >= 0 ? name.left(dot).toUpper() : QByteArray();
    if (dot >= 0) name = name.mid(dot + 1);
    return name.toUpper();
}

// Whether the head of a content line (before its value) holds word, in any case.
bool HeadHolds(QByteArrayView line, QByteArrayView word) {
    const qsizetype value = ValueStart(line);
    const QByteArrayView head = line.first(value < 0 ? line.size() : value);
    // Qt's search, not a loop of toupper: a line of hundreds of megabytes without a colon
    // is all head. The words are ASCII, so Latin-1 folding finds what ASCII folding finds.
    return QLatin1StringView(head.data(), head.size())
        .contains(QLatin1StringView(word.data(), word.size()), Qt::CaseInsensitive);
}

// Whether the parameters of a content line say quoted-printable (2.1: "ENCODING=QUOTED-
// PRINTABLE" or just "QUOTED-PRINTABLE"), so that a "=" at the end of a physical line joins
// the next one.
bool SaysQuotedPrintable(QByteArrayView line) { return HeadHolds(line, "QUOTED-PRINTABLE"); }

// Whether the parameters give a date type (VALUE=date, date-time, date-and-or-time), as a
// property of any name may.
bool SaysDateValue(QByteArrayView line) { return HeadHolds(line, "VALUE=DATE"); }

// One logical line from the physical lines: continuation lines (a blank or a tab first) are
// joined, without that character, or with it in vCard 2.1, whose folding keeps it; after a
// "=" at the end of a quoted-printable line the next line follows as it is. wanted tells
// whether the import reads the line; one that it does not is passed over without a copy.
QByteArray LogicalLine(PhysicalLines& in, bool version21, bool& wanted) {
    QByteArrayView first = in.peek();
    in.skip();
    const QByteArray name = NameOf(first);
    wanted = IsRead(name) || name == "BEGIN" || name == "END" || (name != "REV" && SaysDateValue(first));
    QByteArray line;
    if (wanted) line = first.toByteArray();
    const bool quotedPrintable = SaysQuotedPrintable(first);
    bool softBreak = quotedPrintable && first.endsWith('=');
    while (!in.atEnd()) {
        const QByteArrayView next = in.peek();
        if (softBreak) {
            if (wanted) {
                line.chop(1);
                line += next;
            }
            softBreak = next.endsWith('=');
        } else if (!next.isEmpty() && (next[0] == ' ' || next[0] == '\t')) {
            if (wanted) line += version21 ? next : next.sliced(1);
            softBreak = quotedPrintable && next.endsWith('=');
        } else {
            break;
        }
        in.skip();
    }
    return line;
}

// group.NAME;PARAM=value;PARAM="quoted; value":value
std::optional<VCardProperty> ParseContentLine(const QByteArray& line) {
    const qsizetype valueStart = ValueStart(line);
    if (valueStart < 0) return std::nullopt;
    VCardProperty p;
    // The few names the import reads are shared, not made again for every card.
    static const QString kNames[] = {QStringLiteral("N"), QStringLiteral("FN"), QStringLiteral("BDAY"),
                                     QStringLiteral("ANNIVERSARY")};
    QByteArray group;
    const QByteArray upper = NameOf(line, &group);
    const QString name = QString::fromLatin1(upper);
    p.name = name;
    for (const QString& known : kNames)
        if (known == name) p.name = known;
    if (!group.isEmpty()) p.group = QString::fromLatin1(group);
    qsizetype i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    // A property kept only to be named as passed over keeps its name as its card writes it
    // ("X-KADDRESSBOOK-Einzugsdatum"), group and all.
    const bool readByName = upper == "BDAY" || upper == "ANNIVERSARY" || IsOtherDateForm(upper) || upper == "BEGIN" ||
                            upper == "END" || (IsRead(upper) && !NameLooksLikeDate(upper));
    if (!readByName) {
        const QByteArray written = line.left(i).trimmed();
        const qsizetype dot = written.lastIndexOf('.');
        p.name = QString::fromLatin1(written.mid(dot + 1));
        if (dot >= 0) p.group = QString::fromLatin1(written.left(dot));
    }
    while (i < valueStart - 1 && line[i] == ';') {
        ++i;
        QByteArray param;
        bool quoted = false;
        for (; i < valueStart - 1; ++i) {
            const char c = line[i];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && c == ';')
                break;
            else
                param += c;
        }
        const qsizetype eq = param.indexOf('=');
        // vCard 2.1 writes bare parameters ("HOME", "QUOTED-PRINTABLE"): a name without a value.
        const QString pname = QString::fromLatin1(eq < 0 ? param : param.left(eq)).trimmed().toUpper();
        p.params.append({pname, eq < 0 ? QString() : QString::fromUtf8(param.mid(eq + 1)).trimmed()});
    }
    p.value = line.mid(valueStart);
    return p;
}

// ---- Values -------------------------------------------------------------------------------

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<QByteArray> FromQuotedPrintable(const QByteArray& raw) {
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '=') {
            out += raw[i];
            continue;
        }
        const int hi = i + 1 < raw.size() ? HexDigit(raw[i + 1]) : -1;
        const int lo = i + 2 < raw.size() ? HexDigit(raw[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Windows-1252's characters for 0x80 to 0x9F (0: none).
constexpr char16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::optional<QString> DecodedText(const VCardProperty& property, const QByteArray& raw, QString* problem) {
    const auto refuse = [&](const QString& why) {
        if (problem) *problem = why;
        return std::nullopt;
    };
    QString encoding = property.param(QStringLiteral("ENCODING")).toUpper();
    if (encoding.isEmpty() && property.hasParam(QStringLiteral("QUOTED-PRINTABLE")))
        encoding = QStringLiteral("QUOTED-PRINTABLE");
    if (encoding.isEmpty() && property.hasParam(QStringLiteral("BASE64"))) encoding = QStringLiteral("BASE64");
    QByteArray bytes;
    if (encoding.isEmpty() || encoding == "8BIT" || encoding == "7BIT") {
        bytes = raw;
    } else if (encoding == "QUOTED-PRINTABLE") {
        const std::optional<QByteArray> decoded = FromQuotedPrintable(raw);
        if (!decoded) return refuse(QStringLiteral("der Wert ist nicht richtig quoted-printable-kodiert"));
        bytes = *decoded;
    } else if (encoding == "B" || encoding == "BASE64") {
        const auto decoded = QByteArray::fromBase64Encoding(raw.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return refuse(QStringLiteral("der Wert ist nicht richtig base64-kodiert"));
        bytes = *decoded;
    } else {
        return refuse("die Kodierung \"" + MessageValue(encoding) + "\" kennt der Import nicht");
    }

    const QString charset = property.param(QStringLiteral("CHARSET")).toUpper();
    QString text;
    if (charset.isEmpty() || charset == "UTF-8" || charset == "UTF8") {
        QStringDecoder decode(QStringDecoder::Utf8);
        text = decode(bytes);
        if (decode.hasError()) return refuse(QStringLiteral("der Text ist kein gültiges UTF-8"));
    } else if (charset == "ISO-8859-1" || charset == "ISO8859-1" || charset == "LATIN1") {
        text = QString::fromLatin1(bytes);
    } else if (charset == "US-ASCII" || charset == "ASCII") {
        for (const char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80)
                return refuse(QStringLiteral("der Text enthält Zeichen, die es in US-ASCII nicht gibt"));
        text = QString::fromLatin1(bytes);
    } else if (charset == "WINDOWS-1252" || charset == "CP1252") {
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            const char16_t u = b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : char16_t(b);
            if (u == 0) return refuse(QStringLiteral("der Text enthält Bytes, die es in Windows-1252 nicht gibt"));
            text += QChar(u);
        }
    } else {
        return refuse("den Zeichensatz \"" + MessageValue(charset) + "\" kennt der Import nicht");
    }
    return text;
}

std::vector<VCard> ParseVCards(const QByteArray& bytes) {
    std::vector<VCard> cards;
    VCard current;
    int depth = 0;
    bool version21 = false;
    PhysicalLines in(bytes);
    while (!in.atEnd()) {
        bool wanted = false;
        const QByteArray line = LogicalLine(in, version21, wanted);
        if (!wanted) continue;
        const QByteArray t = line.trimmed().toUpper();
        if (t == "BEGIN:VCARD") {
            if (++depth == 1) {
                current.clear();
                version21 = false;
            }
            continue;
        }
        if (t == "END:VCARD") {
            if (depth > 0 && --depth == 0) cards.push_back(std::move(current));
            continue;
        }
        if (depth != 1) continue;
        if (auto p = ParseContentLine(line)) {
            // The version only tells how the card's lines are folded; the import needs no more of it.
            if (p->name == QLatin1String("VERSION"))
                version21 = p->value.trimmed() == "2.1";
            else if (p->name != QLatin1String("BEGIN") && p->name != QLatin1String("END"))
                current.push_back(std::move(*p));
        }
    }
    return cards;
}

std::optional<VCardDate> ParseVCardDate(const QString& value) {
    QString v = value.trimmed();
    const qsizetype t = v.indexOf('T', 0, Qt::CaseInsensitive);
    if (t >= 0) v.truncate(t);
    static const QRegularExpression withYear(QStringLiteral("^(\\d{4})(-?)(\\d{2})\\2(\\d{2})$"));
    static const QRegularExpression withoutYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    VCardDate d;
    if (const auto m = withYear.match(v); m.hasMatch()) {
        d.year = m.captured(1).toInt();
        d.month = m.captured(3).toInt();
        d.day = m.captured(4).toInt();
        if (d.year == 1604) d.year = 0;
    } else if (const auto m2 = withoutYear.match(v); m2.hasMatch()) {
        d.month = m2.captured(1).toInt();
        d.day = m2.captured(2).toInt();
    } else {
        return std::nullopt;
    }
    // Without a year, 29 February is a day like any other.
    if (!QDate(d.year == 0 ? 2000 : d.year, d.month, d.day).isValid()) return std::nullopt;
    return d;
}
