// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Where account-add starts looking: a server's address as given, an e-mail address as the
// https address of its host with the user taken from it, anything else refused.
#include <QTest>

#include "interchange/dav_discovery.h"

class TestDavDiscovery : public QObject {
    Q_OBJECT

private slots:
    void startingAddress_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("user");     // given with --user
        QTest::addColumn<QString>("address");  // empty: refused
        QTest::addColumn<QString>("userAfter");
        QTest::newRow("https") << "https://cloud.example.org"
                               << "erika"
                               << "https://cloud.example.org"
                               << "erika";
        QTest::newRow("loopback http") << "http://127.0.0.1:5232/"
                                       << "x"
                                       << "http://127.0.0.1:5232/"
                                       << "x";
        QTest::newRow("e-mail") << "erika@cloud.example.org"
                                << ""
                                << "https://cloud.example.org/"
                                << "erika";
        QTest::newRow("e-mail, --user wins") << "erika@cloud.example.org"
                                             << "e.muster"
                                             << "https://cloud.example.org/"
                                             << "e.muster";
        QTest::newRow("bare host") << "cloud.example.org"
                                   << "erika"
                                   << "https://cloud.example.org/"
                                   << "erika";
        QTest::newRow("ftp") << "ftp://cloud.example.org"
                             << "erika"
                             << ""
                             << "erika";
        QTest::newRow("blank in host") << "erika@cloud example"
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("path without scheme") << "cloud.example.org/dav"
                                             << ""
                                             << ""
                                             << "";
        QTest::newRow("login in the address") << "http://erika@127.0.0.1:5232/"
                                              << ""
                                              << "http://127.0.0.1:5232/"
                                              << "erika";
        QTest::newRow("login and --user alike") << "https://erika@cloud.example.org"
                                                << "erika"
                                                << "https://cloud.example.org"
                                                << "erika";
        QTest::newRow("e-mail login in the address") << "https://erika%40mail.example@cloud.example.org/dav"
                                                     << ""
                                                     << "https://cloud.example.org/dav"
                                                     << "erika@mail.example";
        QTest::newRow("login and --user differ") << "https://anna@cloud.example.org/"
                                                 << "erika"
                                                 << ""
                                                 << "erika";
        QTest::newRow("@ in the path only") << "https://cloud.example.org/dav/erika@x/"
                                            << "erika"
                                            << "https://cloud.example.org/dav/erika@x/"
                                            << "erika";
        QTest::newRow("nothing after @") << "erika@"
                                         << ""
                                         << ""
                                         << "";
    }
    void startingAddress() {
        QFETCH(QString, given);
        QFETCH(QString, user);
        QFETCH(QString, address);
        QFETCH(QString, userAfter);
        std::string out, why;
        std::string u = user.toStdString();
        const bool ok = DiscoveryAddress(given.toStdString(), out, u, why);
        QCOMPARE(ok, !address.isEmpty());
        if (ok) {
            QCOMPARE(QString::fromStdString(out), address);
            QCOMPARE(QString::fromStdString(u), userAfter);
        } else {
            QVERIFY(!why.empty());
        }
    }
    // A password in the address is refused and not repeated: the message may end in a log.
    void passwordInTheAddressIsRefusedUnshown() {
        std::string address, user, why;
        QVERIFY(!DiscoveryAddress("https://erika:Geh3im@cloud.example.org/", address, user, why));
        QVERIFY2(why.find("Passwort") != std::string::npos, why.c_str());
        QVERIFY2(why.find("Geh3im") == std::string::npos, why.c_str());
        QVERIFY(address.empty());
    }
};

QTEST_GUILESS_MAIN(TestDavDiscovery)
#include "test_dav_discovery.moc"
