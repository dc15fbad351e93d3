// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What a card gives the import: its name, and one item for each date of a form the import
// takes, with the kind its exporter means; the other dates it names as passed over.
#include <QStringList>
#include <type_traits>

#include "interchange/message_text.h"
#include "interchange/vcard_import.h"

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

std::string Utf8(const QString& s) { return s.toStdString(); }

// The kind of a date, or none for a property that is no date form the import takes.
struct DateForm {
    bool taken = false;
    std::string kind;          // "Geburtstag", "Hochzeitstag", "Jahrestag" or a label
    bool kindIsLabel = false;  // the exporter's label, for the plan to check
    QString value;             // the date as written
    QString problem;           // the property could not be read
};

// An X-ABLabel: Apple's own labels are written _$!<Name>!$_; anything else is the user's text.
DateForm FromLabel(const QString& label) {
    DateForm f;
    f.taken = true;
    const QString t = label.trimmed();
    QString inner;
    if (t.startsWith(QLatin1String("_$!<")) && t.endsWith(QLatin1String(">!$_"))) inner = t.mid(4, t.size() - 8);
    if (t.isEmpty() || inner.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0) {
        f.kind = "Jahrestag";
    } else if (inner.compare(QLatin1String("Anniversary"), Qt::CaseInsensitive) == 0) {
        f.kind = "Hochzeitstag";
    } else if (inner.compare(QLatin1String("Birthday"), Qt::CaseInsensitive) == 0) {
        f.kind = "Geburtstag";
    } else {
        f.kind = Utf8(inner.isEmpty() ? t : inner.trimmed());
        f.kindIsLabel = true;
    }
    return f;
}

QString LabelOfGroup(const VCard& card, const QString& group) {
    if (group.isEmpty()) return {};
    for (const VCardProperty& p : card)
        if (p.group == group && p.name == QLatin1String("X-ABLABEL")) {
            const std::optional<QString> text = DecodedText(p, p.value, nullptr);
            return text ? Unescaped(*text) : QString();
        }
    return {};
}

// X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;DATE;TYPE;LABEL;...: Android's
// ContactsContract.CommonDataKinds.Event, types 1 anniversary, 2 other, 3 birthday, 0 custom.
DateForm FromAndroid(const VCardProperty& p) {
    DateForm f;
    QString why;
    const std::optional<QString> text = DecodedText(p, p.value, &why);
    if (!text) {
        // Unreadable: whether it held a date cannot be told, so it is refused, not passed over.
        f.taken = true;
        f.kind = "Jahrestag";
        f.problem = "das Datum ist nicht lesbar: " + why;
        return f;
    }
    const QStringList parts = SplitUnescaped(*text, ';');
    if (parts.value(0).trimmed() != QLatin1String("vnd.android.cursor.item/contact_event")) return f;
    f.taken = true;
    f.value = Unescaped(parts.value(1));
    const QString type = parts.value(2).trimmed();
    if (type == QLatin1String("1"))
        f.kind = "Hochzeitstag";
    else if (type == QLatin1String("3"))
        f.kind = "Geburtstag";
    else if (type == QLatin1String("0") && !Unescaped(parts.value(3)).trimmed().isEmpty()) {
        f.kind = Utf8(Unescaped(parts.value(3)).trimmed());
        f.kindIsLabel = true;
    } else
        f.kind = "Jahrestag";
    return f;
}

DateForm FormOf(const VCard& card, const VCardProperty& p) {
    DateForm f;
    const QString& n = p.name;
    if (n == QLatin1String("BDAY")) {
        f.taken = true;
        f.kind = "Geburtstag";
    } else if (n == QLatin1String("ANNIVERSARY") || n == QLatin1String("X-EVOLUTION-ANNIVERSARY") ||
               n == QLatin1String("X-ANNIVERSARY") || n == QLatin1String("X-KADDRESSBOOK-X-ANNIVERSARY") ||
               n == QLatin1String("X-MS-ANNIVERSARY")) {
        f.taken = true;
        f.kind = "Hochzeitstag";
    } else if (n == QLatin1String("X-ABDATE")) {
        f = FromLabel(LabelOfGroup(card, p.group));
    } else if (n == QLatin1String("X-ANDROID-CUSTOM")) {
        return FromAndroid(p);
    }
    if (f.taken) {
        QString why;
        const std::optional<QString> value = DecodedText(p, p.value, &why);
        if (value)
            f.value = *value;
        else
            f.problem = "das Datum ist nicht lesbar: " + why;
    }
    return f;
}

// Properties kept only to be named when they are passed over: not the names, not the labels,
// not the Android rows that are no events.
bool NamedWhenSkipped(const VCardProperty& p) {
    static const char* const kNever[] = {"N", "FN", "VERSION", "X-ABLABEL", "X-ANDROID-CUSTOM"};
    for (const char* never : kNever)
        if (p.name == QLatin1String(never)) return false;
    return true;
}

}  // namespace

namespace {

// Cards that are not const are given back one by one once their items are made, so that a
// large address book is not held twice.
template <typename Cards>
ImportInput ItemsOf(Cards& cards) {
    ImportInput input;
    for (std::size_t record = 0; record < cards.size(); ++record) {
        const VCard& card = cards[record];
        const ContactName name = NameOf(card);
        std::string who;
        std::string nameProblem;
        if (!name.problem.isEmpty()) {
            who = Utf8(MessageValue(name.shown));
            nameProblem = Utf8("der Name ist nicht lesbar: " + name.problem);
        } else if (name.surname.isEmpty() && name.firstName.isEmpty()) {
            nameProblem = "die Karte hat keinen Namen";
        }
        ImportSkipped skipped;
        for (const VCardProperty& p : card) {
            const DateForm form = FormOf(card, p);
            if (!form.taken) {
                if (NamedWhenSkipped(p)) {
                    const QString shown = p.group.isEmpty() ? p.name : p.group + '.' + p.name;
                    skipped.names.push_back(Utf8(MessageValue(shown)));
                }
                continue;
            }
            ImportItem item;
            item.record = record;
            item.who = who;
            item.text.surname = Utf8(name.surname);
            item.text.firstName = Utf8(name.firstName);
            item.text.kind = form.kind;
            item.kindIsLabel = form.kindIsLabel;
            item.problem = nameProblem.empty() ? Utf8(form.problem) : nameProblem;
            if (item.problem.empty()) {
                // VALUE=text ("circa 1800") is a note, not a date, whatever it looks like.
                const bool text =
                    p.param(QStringLiteral("VALUE")).compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
                std::optional<VCardDate> date = text ? std::nullopt : ParseVCardDate(form.value);
                if (!date) {
                    item.problem = Utf8("\"" + MessageValue(form.value) + "\" ist kein Datum");
                } else {
                    // Apple writes the year it stands in for "no year" beside the date.
                    const QString omit = p.param(QStringLiteral("X-APPLE-OMIT-YEAR"));
                    if (!omit.isNull() && omit.trimmed().toInt() == date->year) date->year = 0;
                    item.text.date = EntryDate{date->day, date->month, date->year};
                }
            }
            input.items.push_back(std::move(item));
        }
        if (!skipped.names.empty()) {
            const QString full = (name.firstName + ' ' + name.surname).trimmed();
            skipped.who = !who.empty() ? who : full.isEmpty() ? "(ohne Namen)" : Utf8(MessageValue(full));
            input.skipped.push_back(std::move(skipped));
        }
        if constexpr (!std::is_const_v<Cards>) VCard().swap(cards[record]);
    }
    return input;
}

}  // namespace

ImportInput VCardImportInput(const std::vector<VCard>& cards) { return ItemsOf(cards); }

ImportInput VCardImportInput(std::vector<VCard>&& cards) {
    ImportInput input = ItemsOf(cards);
    std::vector<VCard>().swap(cards);
    return input;
}

ImportPlan PlanVCardImport(const std::vector<VCard>& cards, const std::vector<std::string>& existing,
                           const ImportPlanOptions& options) {
    return PlanImport(VCardImportInput(cards), existing, options);
}
