// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Code page 850 conversions agree with the C library's own table.
#include <iconv.h>

#include <QTest>

#include "ui/cp850text.h"

class TestCp850 : public QObject {
    Q_OBJECT
private slots:
    void agreesWithIconv() {
        iconv_t cd = iconv_open("UTF-8", "CP850");
        if (cd == reinterpret_cast<iconv_t>(-1)) QSKIP("the C library has no CP850 table");
        for (int b = 1; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[8] = {};
            char* ip = &in;
            char* op = out;
            size_t il = 1, ol = sizeof out;
            QVERIFY(iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1));
            const std::string expected(out, static_cast<size_t>(op - out));
            QCOMPARE(cp850::toUtf8(std::string(1, in)), expected);
            QCOMPARE(cp850::toUnicode(std::string(1, in)), QString::fromUtf8(expected.c_str()));
        }
        iconv_close(cd);
    }

    void roundTripAndRefusal() {
        std::string all;
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
        bool ok = false;
        QCOMPARE(cp850::fromUnicode(cp850::toUnicode(all), &ok), all);
        QVERIFY(ok);
        QCOMPARE(cp850::fromUnicode(QString::fromUtf8("Müller Ärger ß"), &ok), std::string("M\x81ller \x8Erger \xE1"));
        QVERIFY(ok);
        // The euro sign and CJK have no CP850 byte.
        QCOMPARE(cp850::fromUnicode(QString::fromUtf8("5 \xE2\x82\xAC"), &ok), std::string("5 ?"));
        QVERIFY(!ok);
        QVERIFY(!cp850::canEncode(QChar(0x20AC)));
        QVERIFY(cp850::canEncode(QChar(0x00E4)));
    }

    // The core's own road from UTF-8, for readers that hold no QString.
    void fromUtf8_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::newRow("ascii") << QByteArray("Anna;B") << QByteArray("Anna;B") << true;
        QTest::newRow("umlauts") << QByteArray("Müller Ärger ß") << QByteArray("M\x81ller \x8Erger \xE1") << true;
        QTest::newRow("box drawing, three bytes") << QByteArray("╬") << QByteArray("\xCE") << true;
        QTest::newRow("euro sign") << QByteArray("5 €") << QByteArray("5 ?") << false;
        QTest::newRow("four-byte character") << QByteArray("a😀b") << QByteArray("a?b") << false;
        QTest::newRow("stray continuation byte") << QByteArray(
                                                        "a\x80"
                                                        "b")
                                                 << QByteArray("a?b") << false;
        QTest::newRow("cut sequence at the end") << QByteArray("a\xC3") << QByteArray("a?") << false;
    }
    void fromUtf8() {
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        bool all = !ok;
        QCOMPARE(cp850::fromUtf8(utf8.toStdString(), &all), bytes.toStdString());
        QCOMPARE(all, ok);
    }

    // Control characters never reach a terminal or a text format; everything else is the
    // ordinary UTF-8 form.
    void printableUtf8() {
        QCOMPARE(cp850::toPrintableUtf8(std::string("J\x94rg\x1b[31m\tX\x7F\x00;\x81", 15)),
                 std::string("Jörg\xEF\xBF\xBD[31m\tX\xEF\xBF\xBD\xEF\xBF\xBD;ü"));
        QCOMPARE(cp850::toPrintableUtf8(""), std::string());
    }
};

QTEST_GUILESS_MAIN(TestCp850)
#include "test_cp850.moc"
