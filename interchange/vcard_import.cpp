// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// vCard reading (unfolding, quoted-printable soft line breaks, groups, parameters, encodings
// and character sets, escapes, the date forms exporters write) and the rules for the entries
// an import adds.
#include "interchange/vcard_import.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cctype>
#include <set>
#include <tuple>

#include "core/cp850.h"
#include "core/datafile.h"
#include "core/evaluation.h"
#include "core/fieldrules.h"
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

// The properties the import reads; the others are passed over without being copied.
bool IsRead(const QByteArray& upperName) {
    return upperName == "N" || upperName == "FN" || upperName == "BDAY" || upperName == "ANNIVERSARY" ||
           upperName == "VERSION";
}

// The physical lines of a file, one after another: a line ends at CR, LF or CR LF.
class PhysicalLines {
public:
    explicit PhysicalLines(const QByteArray& bytes) : bytes_(bytes) {
        if (bytes.startsWith("\xEF\xBB\xBF")) pos_ = 3;
    }
    bool atEnd() const { return pos_ > bytes_.size() || (pos_ == bytes_.size() && endedWithBreak_); }
    // The next line, without its end.
    QByteArrayView peek() const {
        qsizetype end = pos_;
        while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
        return QByteArrayView(bytes_.constData() + pos_, end - pos_);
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
// in its first 128 bytes, which is none the import reads.
QByteArray NameOf(QByteArrayView line) {
    constexpr qsizetype kLongest = 128;
    qsizetype i = 0;
    while (i < line.size() && i < kLongest && line[i] != ';' && line[i] != ':') ++i;
    if (i == kLongest) return {};
    QByteArray name = line.first(i).toByteArray().trimmed();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) name = name.mid(dot + 1);
    return name.toUpper();
}

// Whether the parameters of a content line say quoted-printable (2.1: "ENCODING=QUOTED-
// PRINTABLE" or just "QUOTED-PRINTABLE"), so that a "=" at the end of a physical line joins
// the next one.
bool SaysQuotedPrintable(QByteArrayView line) {
    const qsizetype value = ValueStart(line);
    const QByteArrayView head = line.first(value < 0 ? line.size() : value);
    static const QByteArrayView kWord("QUOTED-PRINTABLE");
    for (qsizetype i = 0; i + kWord.size() <= head.size(); ++i) {
        qsizetype k = 0;
        while (k < kWord.size() && std::toupper(static_cast<unsigned char>(head[i + k])) == kWord[k]) ++k;
        if (k == kWord.size()) return true;
    }
    return false;
}

// One logical line from the physical lines: continuation lines (a blank or a tab first) are
// joined, without that character, or with it in vCard 2.1, whose folding keeps it; after a
// "=" at the end of a quoted-printable line the next line follows as it is. wanted tells
// whether the import reads the line; one that it does not is passed over without a copy.
QByteArray LogicalLine(PhysicalLines& in, bool version21, bool& wanted) {
    QByteArrayView first = in.peek();
    in.skip();
    const QByteArray name = NameOf(first);
    wanted = IsRead(name) || name == "BEGIN" || name == "END";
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
    const QString name = QString::fromLatin1(NameOf(line));
    p.name = name;
    for (const QString& known : kNames)
        if (known == name) p.name = known;
    qsizetype i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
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

namespace {

// The parts of a structured value, split at the separators that are not escaped.
QStringList SplitUnescaped(const QString& value, QChar separator) {
    QStringList parts{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            parts.back() += c;
            parts.back() += value[++i];
        } else if (c == separator) {
            parts.append(QString());
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

QString Unescaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const QChar c = text[++i];
            out += (c == 'n' || c == 'N') ? QChar('\n') : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct ContactName {
    QString surname, firstName;
    QString problem;  // why the name cannot be read, or empty
    QString shown;    // for messages when it cannot: the value as written
};

const VCardProperty* First(const VCard& card, const char* name) {
    for (const VCardProperty& p : card)
        if (p.name == QLatin1String(name)) return &p;
    return nullptr;
}

// A component of N: several values (two given names) are joined by a blank.
QString NameComponent(const QString& component) {
    QStringList values;
    for (const QString& v : SplitUnescaped(component, ',')) {
        const QString t = Unescaped(v).trimmed();
        if (!t.isEmpty()) values << t;
    }
    return values.join(' ');
}

// The name, decoded first and then taken apart: a 2.1 exporter may encode the separators too.
ContactName NameOf(const VCard& card) {
    ContactName n;
    if (const VCardProperty* N = First(card, "N")) {
        const std::optional<QString> text = DecodedText(*N, N->value, &n.problem);
        if (!text) {
            n.shown = QString::fromLatin1(N->value.left(4 * MessageValueLength));
            return n;
        }
        const QStringList parts = SplitUnescaped(*text, ';');
        n.surname = NameComponent(parts.value(0));
        n.firstName = NameComponent(parts.value(1));
    }
    if (n.surname.isEmpty() && n.firstName.isEmpty()) {
        // A formatted name "Erika Muster": the last word is taken as the surname, so that the
        // check shows the name exactly as the address book does (first name, blank, surname).
        if (const VCardProperty* FN = First(card, "FN")) {
            const std::optional<QString> text = DecodedText(*FN, FN->value, &n.problem);
            if (!text) {
                n.shown = QString::fromLatin1(FN->value.left(4 * MessageValueLength));
                return n;
            }
            const QString full = Unescaped(*text).trimmed();
            const qsizetype blank = full.lastIndexOf(' ');
            n.surname = full.mid(blank + 1);
            n.firstName = blank < 0 ? QString() : full.left(blank);
        }
    }
    // Decomposed umlauts (u + combining diaeresis), as some systems write them, are the same
    // names as the composed ones that code page 850 holds.
    n.surname = n.surname.normalized(QString::NormalizationForm_C);
    n.firstName = n.firstName.normalized(QString::NormalizationForm_C);
    return n;
}

bool IsControl(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); }

// A character that a message names: as itself, or by its number when it would not show.
QString Named(char32_t c) {
    if (IsHiddenInMessages(c)) return QString::asprintf("U+%04X", static_cast<unsigned>(c));
    return QString::fromUcs4(&c, 1);
}

// Why the data file cannot hold this name as it is, or an empty text when it can.
QString NameProblem(const ContactName& n) {
    if (!n.problem.isEmpty()) return "der Name ist nicht lesbar: " + n.problem;
    if (n.surname.isEmpty() && n.firstName.isEmpty()) return QStringLiteral("die Karte hat keinen Namen");
    const QString both = n.surname + n.firstName;
    if (both.contains(';')) return QStringLiteral("der Name enthält \";\", das Trennzeichen der Datei");
    QStringList missing;
    constexpr qsizetype kNamedAtMost = 8;
    bool more = false;
    for (qsizetype i = 0; i < both.size(); ++i) {
        if (IsControl(both[i])) return QStringLiteral("der Name enthält einen Zeilenumbruch oder ein Steuerzeichen");
        // A character beyond the 16-bit range is a pair of halves; neither is in code page 850.
        char32_t c = both[i].unicode();
        if (both[i].isHighSurrogate() && i + 1 < both.size() && both[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(both[i], both[i + 1]);
            ++i;
        }
        if (cp850::canEncode(c) && c < 0x10000) continue;
        const QString name = Named(c);
        if (missing.contains(name)) continue;
        if (missing.size() == kNamedAtMost) {
            more = true;
            continue;
        }
        missing << name;
    }
    if (!missing.isEmpty())
        return "\"" + missing.join("\", \"") + "\"" + (more ? QStringLiteral(" und weitere") : QString()) +
               " gibt es in Codepage 850 nicht";
    return {};
}

using EntryKey = std::tuple<std::string, std::string, std::string, std::int32_t, std::int32_t>;

EntryKey KeyOf(const AnniversaryEntry& e) {
    return {e.Surname, e.FirstName, e.Kind, ReadNumber(e.Day), ReadNumber(e.Month)};
}

}  // namespace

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
        if (d.year == 0) return std::nullopt;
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

VCardImport PlanVCardImport(const std::vector<VCard>& cards, const std::vector<std::string>& existing) {
    VCardImport out;
    std::set<EntryKey> known;
    for (const std::string& line : existing) known.insert(KeyOf(ParseEntryLine(line)));

    for (const VCard& card : cards) {
        const ContactName name = NameOf(card);
        QString who = name.problem.isEmpty() ? (name.firstName + ' ' + name.surname).trimmed() : name.shown;
        if (who.isEmpty()) who = QStringLiteral("(ohne Namen)");
        who = MessageValue(who);
        const QString problem = NameProblem(name);
        for (const VCardProperty& p : card) {
            const bool birthday = p.name == QLatin1String("BDAY");
            if (!birthday && p.name != QLatin1String("ANNIVERSARY")) continue;
            const char* kind = birthday ? "Geburtstag" : "Hochzeitstag";
            const QString whoKind = who + " (" + QLatin1String(kind) + ")";

            if (!problem.isEmpty()) {
                out.refused.push_back({whoKind, problem});
                continue;
            }
            QString why;
            const std::optional<QString> value = DecodedText(p, p.value, &why);
            if (!value) {
                out.refused.push_back({whoKind, "das Datum ist nicht lesbar: " + why});
                continue;
            }
            // VALUE=text ("circa 1800") is a note, not a date, whatever it looks like.
            const bool text = p.param(QStringLiteral("VALUE")).compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
            const VCardDate date = text ? VCardDate{} : ParseVCardDate(*value).value_or(VCardDate{});
            if (date.month == 0) {
                out.refused.push_back({whoKind, "\"" + MessageValue(*value) + "\" ist kein Datum"});
                continue;
            }

            AnniversaryEntry e;
            e.Surname = cp850::fromUtf8(name.surname.toStdString());
            e.FirstName = cp850::fromUtf8(name.firstName.toStdString());
            e.Kind = kind;
            e.Day = QString::asprintf("%02d", date.day).toStdString();
            e.Month = QString::asprintf("%02d", date.month).toStdString();
            e.Year = date.year == 0 ? std::string() : QString::asprintf("%04d", date.year).toStdString();
            e.DaysAhead = "3";
            e.DaysBack = "1";
            const std::string line = FormatEntryLine(e);
            // The reader cuts long lines and long rests of lines; such a name would come back
            // changed, so it is refused rather than stored.
            if (line.size() > MaxLineLength || ParseEntryLine(line) != e) {
                out.refused.push_back({whoKind, QStringLiteral("der Name ist zu lang für eine Zeile der Datei")});
                continue;
            }
            if (!known.insert(KeyOf(e)).second) {
                ++out.duplicates;
                continue;
            }
            out.added.push_back(line);
        }
    }
    return out;
}

std::string RefusalMessage(const ImportRefusal& refusal) {
    return "abgelehnt: " + refusal.who.toStdString() + ": " + refusal.reason.toStdString();
}
