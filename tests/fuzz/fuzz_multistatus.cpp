// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Fuzz target: arbitrary bytes as a server's multistatus answer, read as a calendar's and as
// an address book's. Either the answer is refused with a DavError (one German sentence that
// names where it came from) or every member it yields has an href whose name can be taken,
// and an ETag that can go into a header.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "interchange/dav_multistatus.h"
#include "tests/fuzz/fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    for (const DavCollectionKind kind : {DavCollectionKind::Calendar, DavCollectionKind::AddressBook}) {
        try {
            for (const DavMember& m : ParseMultistatus(xml, kind, "http://127.0.0.1/k/")) {
                REQUIRE(!m.href.empty());
                DavClient::nameOf(m.href);
                REQUIRE(!m.isCollection || !m.resourceTypes.empty());
                REQUIRE(IsSafeHeaderValue(m.etag));
            }
        } catch (const DavError& e) {
            REQUIRE(std::string(e.what()).find("http://127.0.0.1/k/") != std::string::npos);
        }
    }
    return 0;
}
