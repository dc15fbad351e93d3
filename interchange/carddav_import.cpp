// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// import-carddav: PROPFIND Depth 1 for the cards of the address book, addressbook-multiget for
// their text, then the same road into the data file as a vCard file takes.
#include "interchange/carddav_import.h"

#include <QByteArray>
#include <algorithm>

CardDavCards FetchCardDavCards(const CardDavImportOptions& options) {
    CardDavCards out;
    try {
        DavClient client(options.url, options.connect);
        std::vector<std::string> hrefs;
        for (const DavMember& m : ListCollection(client, DavCollectionKind::AddressBook)) hrefs.push_back(m.href);
        // No more in all than import-vcard reads of files.
        std::vector<DavMember> cards = FetchMembers(client, DavCollectionKind::AddressBook, hrefs, MaxVCardBytes);
        // In the order of their names, so that the import does not depend on the server's order.
        std::sort(cards.begin(), cards.end(), [](const DavMember& a, const DavMember& b) { return a.href < b.href; });
        // Each resource on its own: a card cut short cannot swallow the next one.
        for (const DavMember& m : cards) {
            for (VCard& c : ParseVCards(QByteArray(m.data.data(), static_cast<qsizetype>(m.data.size()))))
                out.cards.push_back(std::move(c));
        }
    } catch (const DavError& e) {
        out.cards.clear();
        out.error = e.what();
    }
    return out;
}
