// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The multistatus answers of calendar and address-book servers as libxml2 reads them: any
// namespace prefix, properties that a propstat of 404 lacks, data in CDATA, and answers that
// are no multistatus or not XML at all; the names of members taken from their hrefs, and which
// hrefs lie inside the collection.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "interchange/dav_multistatus.h"

namespace {

// A fixture of tests/data/dav.
std::string Fixture(const char* name) {
    QFile f(QStringLiteral(GEDENKOR_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly)) qFatal("fixture %s missing", name);
    return f.readAll().toStdString();
}

}  // namespace

class TestDavClient : public QObject {
    Q_OBJECT
private slots:
    void prefixedNamespacesAndStatuses() {
        const auto members = ParseMultistatus(Fixture("prefixed-namespaces.xml"), DavCollectionKind::Calendar, "x");
        QCOMPARE(members.size(), std::size_t{3});
        QVERIFY(members[0].isCollection);
        QCOMPARE(members[0].status, 200L);
        QVERIFY(std::find(members[0].resourceTypes.begin(), members[0].resourceTypes.end(),
                          "urn:ietf:params:xml:ns:caldav calendar") != members[0].resourceTypes.end());
        QCOMPARE(members[1].etag, std::string("\"e1\""));
        QVERIFY(!members[1].isCollection);
        QCOMPARE(members[1].data, std::string("BEGIN:VCALENDAR\nEND:VCALENDAR\n"));
        QCOMPARE(members[2].status, 404L);
        QCOMPARE(DavClient::nameOf(members[1].href), std::string("a@gedenkor.ics"));
    }

    void defaultNamespaces() {
        const auto members = ParseMultistatus(Fixture("default-namespaces.xml"), DavCollectionKind::AddressBook, "x");
        QCOMPARE(members.size(), std::size_t{1});
        QCOMPARE(members[0].etag, std::string("\"e2\""));
        QCOMPARE(QString::fromStdString(members[0].data), QString("BEGIN:VCARD\r\nN:Müller;Jörg\r\nEND:VCARD\r\n"));
        // The calendar's data element is not the address book's.
        QVERIFY(ParseMultistatus(Fixture("default-namespaces.xml"), DavCollectionKind::Calendar, "x")[0].data.empty());
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << "kein wohlgeformtes XML";
        QTest::newRow("cut short") << QByteArray("<multistatus xmlns=\"DAV:\"><response>") << "kein wohlgeformtes XML";
        QTest::newRow("html") << QByteArray("<html><body>Anmelden</body></html>") << "multistatus fehlt";
        QTest::newRow("multistatus of no namespace") << QByteArray("<multistatus/>") << "multistatus fehlt";
        // Entities that expand a thousandfold at each level: libxml2's limits stop them.
        QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
        for (int i = 1; i < 9; ++i) {
            bomb += "<!ENTITY " + QByteArray(1, char('a' + i)) + " \"";
            for (int j = 0; j < 30; ++j) bomb += "&" + QByteArray(1, char('a' + i - 1)) + ";";
            bomb += "\">";
        }
        bomb += "]><multistatus xmlns=\"DAV:\"><response><href>&i;</href></response></multistatus>";
        QTest::newRow("entity expansion") << bomb << "kein wohlgeformtes XML";
        // Well-formed, but longer than libxml2 takes in one text: said as that, with the size.
        QTest::newRow("text node too long")
            << "<multistatus xmlns=\"DAV:\"><response><href>" + QByteArray("N:Müller;Jörg\r\n").repeated(700000) +
                   "</href></response></multistatus>"
            << "einen Text von mehr als 10000000 Bytes";
        QTest::newRow("external entity")
            << QByteArray(
                   "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                   "<multistatus xmlns=\"DAV:\"><response><href>&x;</href></response></multistatus>")
            << "";
    }
    void refused() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        try {
            const auto members = ParseMultistatus(xml.toStdString(), DavCollectionKind::Calendar, "http://h/k/");
            // Only an external entity may be read without an error: then it stays unexpanded.
            QVERIFY2(reason.isEmpty(), "no error");
            for (const DavMember& m : members) QVERIFY(m.href.find("root:") == std::string::npos);
        } catch (const DavError& e) {
            QVERIFY2(!reason.isEmpty(), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains("http://h/k/"), e.what());
        }
    }

    // Only members directly inside the collection, however the href is written; nothing that
    // a server could read as a way out, another host, port or scheme, a query, a deeper path.
    void memberAddress_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("address");
        const QString in = "http://127.0.0.1:5232/u/cal/a%40gedenkor.ics";
        QTest::newRow("path") << "/u/cal/a%40gedenkor.ics" << in;
        QTest::newRow("relative name") << "a%40gedenkor.ics" << in;
        QTest::newRow("whole address") << "http://127.0.0.1:5232/u/cal/a%40gedenkor.ics" << in;
        QTest::newRow("scheme in capitals") << "HTTP://127.0.0.1:5232/u/cal/a%40gedenkor.ics" << in;
        QTest::newRow("an escape where none is needed") << "/u/c%61l/x.ics"
                                                        << "http://127.0.0.1:5232/u/c%61l/x.ics";
        QTest::newRow("dot segment leading back in") << "/u/cal/sub/../a%40gedenkor.ics" << in;
        QTest::newRow("fragment") << "/u/cal/a%40gedenkor.ics#x" << in;
        QTest::newRow("another folder") << "/other/a.ics"
                                        << "";
        QTest::newRow("dot segments") << "/u/cal/../other/a.ics"
                                      << "";
        QTest::newRow("escaped dot segments") << "/u/cal/%2e%2e/other/a.ics"
                                              << "";
        QTest::newRow("escaped dot segments in capitals") << "/u/cal/%2E%2E/%2E%2E/a.ics"
                                                          << "";
        QTest::newRow("an escaped dot segment as the name") << "/u/cal/%2e%2e"
                                                            << "";
        QTest::newRow("an escaped dot as the name") << "/u/cal/%2e"
                                                    << "";
        QTest::newRow("an escaped slash") << "/u/cal/sub%2fa.ics"
                                          << "";
        QTest::newRow("deeper") << "/u/cal/sub/a.ics"
                                << "";
        QTest::newRow("the collection") << "/u/cal/"
                                        << "";
        QTest::newRow("the collection without its slash") << "/u/cal"
                                                          << "";
        QTest::newRow("another host") << "http://127.0.0.2:5232/u/cal/a.ics"
                                      << "";
        QTest::newRow("another host, no scheme") << "//127.0.0.2:5232/u/cal/a.ics"
                                                 << "";
        QTest::newRow("another port") << "http://127.0.0.1:5233/u/cal/a.ics"
                                      << "";
        QTest::newRow("the scheme's own port") << "http://127.0.0.1/u/cal/a.ics"
                                               << "";
        QTest::newRow("another scheme") << "https://127.0.0.1:5232/u/cal/a.ics"
                                        << "";
        QTest::newRow("a name for this machine") << "http://localhost:5232/u/cal/a.ics"
                                                 << "";
        QTest::newRow("a query") << "/u/cal/a.ics?x=1"
                                 << "";
        QTest::newRow("user in the address") << "http://x@127.0.0.1:5232/u/cal/a.ics"
                                             << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void memberAddress() {
        QFETCH(QString, href);
        QFETCH(QString, address);
        QTemporaryDir home;  // no ~/.netrc of the user's is looked at
        qputenv("HOME", home.path().toUtf8());
        DavClient client("http://127.0.0.1:5232/u/cal", {});
        QCOMPARE(QString::fromStdString(client.memberAddress(href.toStdString())), address);
    }

    // A request never leaves the collection's server, whatever address it is given.
    void requestsStayOnTheServer() {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        DavClient client("http://127.0.0.1:9/u/cal/", {});
        for (const char* url : {"http://127.0.0.2:9/u/cal/a.ics", "http://127.0.0.1:10/u/cal/a.ics",
                                "https://127.0.0.1:9/u/cal/a.ics", "http://lan.localhost:9/u/cal/a.ics"}) {
            try {
                client.request("DELETE", url, {});
                QFAIL(url);
            } catch (const DavError& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains("dorthin wird nichts geschickt"), e.what());
            }
        }
    }

    void headerValues() {
        QVERIFY(IsSafeHeaderValue("\"e1\""));
        QVERIFY(IsSafeHeaderValue("W/\"ä-1\""));
        for (const char* bad : {"\"e1\"\r\nX-Injected: yes", "\"e1\"\n", "\"e\x01\"", "\"e\x7f\"", "\"e\t1\""})
            QVERIFY2(!IsSafeHeaderValue(bad), bad);
        QVERIFY(!IsSafeHeaderValue(std::string("\"e\0\"", 4)));
    }
};

QTEST_GUILESS_MAIN(TestDavClient)
#include "test_dav_client.moc"
