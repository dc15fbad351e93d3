// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The seconds that the writers' wait, the DAV time limits and the snooze take from the
// environment: what is taken, what keeps the default, and the one refusal for all of them.
#include <QTest>
#include <cstdlib>

#include "core/envseconds.h"

namespace {
const char* const Name = "GEDENKOR_TEST_ENV_SECONDS";
}

class TestEnvSeconds : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ::unsetenv(Name); }

    void read_data() {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<long>("most");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<long>("seconds");  // 7 is the default held before
        QTest::newRow("unset keeps the default") << false << QByteArray() << 3600L << true << 7L;
        QTest::newRow("empty keeps the default") << true << QByteArray("") << 3600L << true << 7L;
        QTest::newRow("one") << true << QByteArray("1") << 3600L << true << 1L;
        QTest::newRow("the most") << true << QByteArray("3600") << 3600L << true << 3600L;
        QTest::newRow("one above the most") << true << QByteArray("3601") << 3600L << false << 7L;
        QTest::newRow("zero") << true << QByteArray("0") << 3600L << false << 7L;
        QTest::newRow("leading zero within the digits") << true << QByteArray("0042") << 3600L << true << 42L;
        QTest::newRow("more digits than the most has") << true << QByteArray("00001") << 3600L << false << 7L;
        QTest::newRow("five digits where the most has five") << true << QByteArray("86400") << 86400L << true << 86400L;
        QTest::newRow("a sign") << true << QByteArray("+5") << 3600L << false << 7L;
        QTest::newRow("a unit") << true << QByteArray("1m") << 86400L << false << 7L;
        QTest::newRow("a space") << true << QByteArray(" 5") << 3600L << false << 7L;
        QTest::newRow("far too many digits") << true << QByteArray("99999999999999999999999") << 3600L << false << 7L;
    }
    void read() {
        QFETCH(bool, set);
        QFETCH(QByteArray, value);
        QFETCH(long, most);
        QFETCH(bool, taken);
        QFETCH(long, seconds);
        if (set) ::setenv(Name, value.constData(), 1);
        long got = 7;
        std::string why;
        QCOMPARE(ReadEnvSeconds(Name, most, got, why), taken);
        QCOMPARE(got, seconds);
        if (taken) {
            QVERIFY(why.empty());
        } else {
            QCOMPARE(why, std::string(Name) + " muss eine Zahl von Sekunden zwischen 1 und " + std::to_string(most) +
                              " sein, nicht \"" + value.toStdString() + "\".");
        }
    }

    // A value set by mistake to something huge is named by its first 60 characters only.
    void longValueIsCut() {
        ::setenv(Name, std::string(100, 'x').c_str(), 1);
        long got = 7;
        std::string why;
        QVERIFY(!ReadEnvSeconds(Name, 3600, got, why));
        QCOMPARE(why, std::string(Name) + " muss eine Zahl von Sekunden zwischen 1 und 3600 sein, nicht \"" +
                          std::string(60, 'x') + "…\".");
    }
};

QTEST_APPLESS_MAIN(TestEnvSeconds)
#include "test_envseconds.moc"
