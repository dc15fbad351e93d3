// Birthdays and wedding days from address books: vCard 3.0 and 4.0 files as phones, address
// books and mail programs export them, turned into new lines of the data file.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct VCardProperty {
    QString name;                           // upper case, without its group ("item1.")
    QList<QPair<QString, QString>> params;  // names upper case, values without quotes
    QString value;                          // as written, escapes kept
    bool validUtf8 = true;                  // false: the value's bytes are not UTF-8

    // The value of a parameter, or a null string when it is not there.
    QString param(const QString& upperName) const;
};

using VCard = std::vector<VCardProperty>;

// The cards of a file, lines unfolded. Never fails: whatever is not inside BEGIN:VCARD and
// END:VCARD is ignored, and a card nested in another belongs to neither.
std::vector<VCard> ParseVCards(const QByteArray& bytes);

struct VCardDate {
    int year = 0;  // 0: the card gives no year
    int month = 0;
    int day = 0;
};

// A BDAY or ANNIVERSARY value: YYYY-MM-DD, YYYYMMDD, --MMDD or --MM-DD, each with or without a
// time part. The year 1604, which some exporters write for "no year", counts as none.
std::optional<VCardDate> ParseVCardDate(const QString& value);

struct ImportRefusal {
    QString who;     // the contact and the kind, for the message
    QString reason;  // German
};

struct VCardImport {
    std::vector<std::string> added;  // CP850 lines, in the order of the cards
    std::size_t duplicates = 0;
    std::vector<ImportRefusal> refused;
};

// One entry per BDAY ("Geburtstag") and ANNIVERSARY ("Hochzeitstag"), skipping what existing
// (the lines of the data file) or an earlier card already holds: the same surname, first
// name, kind, day and month. Names the data file cannot hold as they are are refused.
VCardImport PlanVCardImport(const std::vector<VCard>& cards, const std::vector<std::string>& existing);
