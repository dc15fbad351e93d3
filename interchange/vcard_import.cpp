// vCard reading (unfolding, groups, parameters, escapes, the date forms exporters write) and
// the rules for the entries an import adds.
#include "interchange/vcard_import.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringDecoder>
#include <set>
#include <tuple>

#include "check/evaluation.h"
#include "database/cp850.h"
#include "database/datafile.h"

QString VCardProperty::param(const QString& upperName) const {
    for (const auto& p : params)
        if (p.first == upperName) return p.second;
    return {};
}

namespace {

// Physical lines joined back into logical ones: a line that starts with a blank or a tab
// continues the one before it, without that first character (RFC 6350 3.2, RFC 2425 5.8.1).
std::vector<QByteArray> UnfoldedLines(const QByteArray& bytes) {
    std::vector<QByteArray> lines;
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype n = bytes.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        const QByteArray line = bytes.mid(start, end - start);
        if (!lines.empty() && !line.isEmpty() && (line[0] == ' ' || line[0] == '\t'))
            lines.back() += line.mid(1);
        else
            lines.push_back(line);
        if (end >= n) break;
        start = end + (bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Invalid bytes become U+FFFD; *valid (when given) says whether there were any.
QString DecodeUtf8(const QByteArray& bytes, bool* valid = nullptr) {
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(bytes);
    if (valid) *valid = !decode.hasError();
    return text;
}

// group.NAME;PARAM=value;PARAM="quoted; value":value
std::optional<VCardProperty> ParseContentLine(const QByteArray& line) {
    VCardProperty p;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && line[i] != ';' && line[i] != ':') ++i;
    if (i >= n) return std::nullopt;
    QByteArray name = line.left(i).trimmed();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) name = name.mid(dot + 1);
    p.name = QString::fromLatin1(name).toUpper();
    while (i < n && line[i] == ';') {
        ++i;
        QByteArray param;
        bool quoted = false;
        for (; i < n; ++i) {
            const char c = line[i];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == ';' || c == ':'))
                break;
            else
                param += c;
        }
        const qsizetype eq = param.indexOf('=');
        // vCard 2.1 writes bare types ("HOME"); they are kept as a name without a value.
        const QString pname = QString::fromLatin1(eq < 0 ? param : param.left(eq)).trimmed().toUpper();
        p.params.append({pname, eq < 0 ? QString() : DecodeUtf8(param.mid(eq + 1))});
    }
    if (i >= n || line[i] != ':') return std::nullopt;
    p.value = DecodeUtf8(line.mid(i + 1), &p.validUtf8);
    return p;
}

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

// A component of N: several values (two given names) are joined by a blank.
QString NameComponent(const QString& component) {
    QStringList values;
    for (const QString& v : SplitUnescaped(component, ',')) {
        const QString t = Unescaped(v).trimmed();
        if (!t.isEmpty()) values << t;
    }
    return values.join(' ');
}

struct ContactName {
    QString surname, firstName;
    bool validUtf8 = true;
};

const VCardProperty* First(const VCard& card, const char* name) {
    for (const VCardProperty& p : card)
        if (p.name == QLatin1String(name)) return &p;
    return nullptr;
}

ContactName NameOf(const VCard& card) {
    ContactName n;
    if (const VCardProperty* N = First(card, "N")) {
        const QStringList parts = SplitUnescaped(N->value, ';');
        n.surname = NameComponent(parts.value(0));
        n.firstName = NameComponent(parts.value(1));
        n.validUtf8 = N->validUtf8;
    }
    if (n.surname.isEmpty() && n.firstName.isEmpty()) {
        // A formatted name "Erika Muster": the last word is taken as the surname, so that the
        // check shows the name exactly as the address book does (first name, blank, surname).
        if (const VCardProperty* FN = First(card, "FN")) {
            const QString full = Unescaped(FN->value).trimmed();
            const qsizetype blank = full.lastIndexOf(' ');
            n.surname = full.mid(blank + 1);
            n.firstName = blank < 0 ? QString() : full.left(blank);
            n.validUtf8 = FN->validUtf8;
        }
    }
    // Decomposed umlauts (u + combining diaeresis), as some systems write them, are the same
    // names as the composed ones that code page 850 holds.
    n.surname = n.surname.normalized(QString::NormalizationForm_C);
    n.firstName = n.firstName.normalized(QString::NormalizationForm_C);
    return n;
}

bool IsControl(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); }

QString Printable(QString text) {
    for (QChar& c : text)
        if (IsControl(c)) c = QChar(0xFFFD);
    return text;
}

// Why the data file cannot hold this name as it is, or an empty text when it can.
QString NameProblem(const ContactName& n) {
    if (!n.validUtf8) return QStringLiteral("der Name ist kein g\u00fcltiger UTF-8-Text");
    if (n.surname.isEmpty() && n.firstName.isEmpty()) return QStringLiteral("die Karte hat keinen Namen");
    const QString both = n.surname + n.firstName;
    if (both.contains(';')) return QStringLiteral("der Name enth\u00e4lt \";\", das Trennzeichen der Datei");
    QStringList missing;
    for (qsizetype i = 0; i < both.size(); ++i) {
        if (IsControl(both[i]))
            return QStringLiteral("der Name enth\u00e4lt einen Zeilenumbruch oder ein Steuerzeichen");
        // A character beyond the 16-bit range is a pair of halves; neither is in code page 850.
        const qsizetype len = both[i].isHighSurrogate() && i + 1 < both.size() ? 2 : 1;
        const QString c = both.mid(i, len);
        i += len - 1;
        if ((len == 2 || !cp850::canEncode(c[0].unicode())) && !missing.contains(c)) missing << c;
    }
    if (!missing.isEmpty()) return "\"" + missing.join("\", \"") + "\" gibt es in Codepage 850 nicht";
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
    for (const QByteArray& line : UnfoldedLines(bytes)) {
        const QByteArray t = line.trimmed().toUpper();
        if (t == "BEGIN:VCARD") {
            if (++depth == 1) current.clear();
            continue;
        }
        if (t == "END:VCARD") {
            if (depth > 0 && --depth == 0) cards.push_back(std::move(current));
            continue;
        }
        if (depth != 1) continue;
        if (auto p = ParseContentLine(line)) current.push_back(std::move(*p));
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
        QString who = (name.firstName + ' ' + name.surname).trimmed();
        if (who.isEmpty()) who = QStringLiteral("(ohne Namen)");
        who = Printable(who);
        for (const VCardProperty& p : card) {
            const bool birthday = p.name == QLatin1String("BDAY");
            if (!birthday && p.name != QLatin1String("ANNIVERSARY")) continue;
            const char* kind = birthday ? "Geburtstag" : "Hochzeitstag";
            const QString whoKind = who + " (" + QLatin1String(kind) + ")";

            if (const QString problem = NameProblem(name); !problem.isEmpty()) {
                out.refused.push_back({whoKind, problem});
                continue;
            }
            // VALUE=text ("circa 1800") is a note, not a date, whatever it looks like.
            const bool text = p.param(QStringLiteral("VALUE")).compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
            const VCardDate date = text ? VCardDate{} : ParseVCardDate(p.value).value_or(VCardDate{});
            if (date.month == 0) {
                out.refused.push_back({whoKind, "\"" + Printable(p.value) + "\" ist kein Datum"});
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
                out.refused.push_back({whoKind, QStringLiteral("der Name ist zu lang f\u00fcr eine Zeile der Datei")});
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
