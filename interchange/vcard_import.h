// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Birthdays, wedding days and other days from address books: vCard 2.1, 3.0 and 4.0 files
// as phones, address books and mail programs export them, turned into items of the import road.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/importplan.h"

struct VCardProperty {
    QString name;                           // upper case, without its group ("item1."); as written for a property kept
                                            // only to be named as passed over (one that merely looks like a date)
    QString group;                          // upper case (as written where the name is), without its dot, or empty
    QList<QPair<QString, QString>> params;  // names upper case, values without quotes; a bare
                                            // vCard 2.1 parameter ("HOME", "QUOTED-PRINTABLE")
                                            // is a name with a null value
    QByteArray value;                       // as written: escapes and encodings kept

    // The value of a parameter, or a null string when it is not there.
    QString param(const QString& upperName) const;
    // Whether a parameter of that name is there, with or without a value.
    bool hasParam(const QString& upperName) const;
};

using VCard = std::vector<VCardProperty>;

// The cards of a file, lines unfolded (vCard 2.1's quoted-printable soft line breaks too).
// Never fails: whatever is not inside BEGIN:VCARD and END:VCARD is ignored, and a card nested
// in another belongs to neither. Only the properties the import reads (names, the dates of
// every form it takes, X-ABLabel) and those that look like dates (for the summary to name
// them) are kept, so a card's photo costs no memory.
std::vector<VCard> ParseVCards(const QByteArray& bytes);

// Bytes of a property as text, decoded as its parameters say: ENCODING=QUOTED-PRINTABLE
// (vCard 2.1 also writes it bare), ENCODING=B or BASE64, 8BIT and 7BIT; CHARSET=UTF-8,
// ISO-8859-1, WINDOWS-1252 or US-ASCII (UTF-8 when none is given). raw is the value of the
// property or one component of it. What is not understood gives no text and *problem the
// German reason: encoded text is never taken as it is.
std::optional<QString> DecodedText(const VCardProperty& property, const QByteArray& raw, QString* problem);

struct VCardDate {
    int year = 0;  // 0: the card gives no year
    int month = 0;
    int day = 0;
};

// A date value: YYYY-MM-DD, YYYYMMDD, --MMDD or --MM-DD, each with or without a time part.
// The years 0000 and 1604, which exporters write for "no year", count as none.
std::optional<VCardDate> ParseVCardDate(const QString& value);

// The items of the cards, one per date the import takes, in card order (record: the card's
// index):
//  - BDAY: "Geburtstag";
//  - ANNIVERSARY, X-EVOLUTION-ANNIVERSARY, X-ANNIVERSARY, X-KADDRESSBOOK-X-Anniversary,
//    X-MS-ANNIVERSARY: "Hochzeitstag";
//  - itemN.X-ABDATE (Apple, Google) by its itemN.X-ABLabel: _$!<Anniversary>!$_ the wedding
//    day, none or _$!<Other>!$_ "Jahrestag", another _$!<Label>!$_ or a free text the label;
//  - X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;DATE;TYPE;LABEL: type 1 the
//    wedding day, 3 the birthday, 2 "Jahrestag", 0 its label;
//  - X-APPLE-OMIT-YEAR=Y on any of them: the year Y is none.
// Other properties that look like dates are named in skipped, one entry per card.
ImportInput VCardImportInput(const std::vector<VCard>& cards);
// The same, giving each card back as soon as its items are made (cards is empty after).
ImportInput VCardImportInput(std::vector<VCard>&& cards);

// The plan of cards against the lines of a data file (PlanImport of VCardImportInput).
ImportPlan PlanVCardImport(const std::vector<VCard>& cards, const std::vector<std::string>& existing,
                           const ImportPlanOptions& options = {});

// An address book as import-vcard takes it: the bytes of one file, or of every *.vcf file in
// a folder (the layout vdirsyncer and khard keep, one card per file), read in the order of
// their names. At most MaxVCardBytes are read in all. Throws FileError (a German message)
// when path is missing or unreadable, is neither a regular file nor a folder (a device, a
// FIFO, a socket: refused as the check refuses them, without reading), names a folder entry
// *.vcf that is no regular file, or holds more than MaxVCardBytes.
constexpr std::size_t MaxVCardBytes = std::size_t{256} << 20;
std::vector<VCard> ReadVCardFiles(const std::string& path);
