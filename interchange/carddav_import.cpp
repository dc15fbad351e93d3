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
        const DavListing listing = ListCollection(client, DavCollectionKind::AddressBook);
        for (const std::string& href : listing.outside) {
            out.notes.push_back("Der Server nennt \"" + href +
                                "\" als Karte des Adressbuchs, sie liegt aber nicht in \"" + client.collectionUrl() +
                                "\"; sie wird nicht gelesen.");
        }
        // Each resource on its own (a card cut short cannot swallow the next one), read as its
        // answer comes, so that photos and the rest the import does not keep are dropped at once.
        std::vector<std::pair<std::string, std::vector<VCard>>> byName;
        // No more in all than import-vcard reads of files.
        FetchMembers(client, DavCollectionKind::AddressBook, listing.members, MaxVCardBytes, [&](DavMember&& m) {
            byName.emplace_back(m.href, ParseVCards(QByteArray(m.data.data(), static_cast<qsizetype>(m.data.size()))));
        });
        // In the order of their names, so that the import does not depend on the server's order.
        std::stable_sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [name, cards] : byName)
            for (VCard& c : cards) out.cards.push_back(std::move(c));
    } catch (const DavError& e) {
        out.cards.clear();
        out.error = e.what();
    }
    return out;
}
