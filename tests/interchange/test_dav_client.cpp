// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The multistatus answers of calendar and address-book servers as libxml2 reads them: any
// namespace prefix, properties that a propstat of 404 lacks, data in CDATA, and answers that
// are no multistatus or not XML at all; and the names of members taken from their hrefs.
#include <QFile>
#include <QTest>

#include "interchange/dav_client.h"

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
};

QTEST_GUILESS_MAIN(TestDavClient)
#include "test_dav_client.moc"
