// The field guard: what it keeps out of a field, typed or pasted, what it lets stand,
// and that it says why.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "ui/fieldguard.h"

class TestFieldGuard : public QObject {
    Q_OBJECT

private slots:
    void filters_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");   // sent as key strokes
        QTest::addColumn<QString>("pasted");  // inserted at once, as a paste does
        QTest::addColumn<bool>("digitsOnly");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("why");  // part of the refusal, empty: nothing refused
        QTest::newRow("typed semicolon") << "Mu"
                                         << "s;t"
                                         << "" << false << "Must"
                                         << "\";\"";
        QTest::newRow("pasted semicolon") << ""
                                          << ""
                                          << "Mül;ler" << false << "Müller"
                                          << "\";\"";
        QTest::newRow("euro sign is not in code page 850") << ""
                                                           << ""
                                                           << "5 €" << false << "5 "
                                                           << "850";
        QTest::newRow("emoji outside the plane") << ""
                                                 << ""
                                                 << "A\U0001F600B" << false << "AB"
                                                 << "850";
        QTest::newRow("umlauts and accents pass") << ""
                                                  << ""
                                                  << "Ärger Élise ß" << false << "Ärger Élise ß"
                                                  << "";
        QTest::newRow("day count: letters refused") << ""
                                                    << "1a2"
                                                    << "" << true << "12"
                                                    << "Ziffern";
        QTest::newRow("day count: signs and dot pass") << ""
                                                       << ""
                                                       << "-.+" << true << "-.+"
                                                       << "";
        QTest::newRow("stored junk stays, a digit joins it") << "ab"
                                                             << "7"
                                                             << "" << true << "ab7"
                                                             << "";
    }
    void filters() {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(bool, digitsOnly);
        QFETCH(QString, why);
        QLineEdit field;
        auto* guard = new FieldGuard(&field);
        if (digitsOnly) guard->setAllowedCharacters(QStringLiteral("0123456789+-."), QStringLiteral("Nur Ziffern"));
        guard->setTextUnchecked(before);
        QCOMPARE(field.text(), before);
        field.end(false);
        if (!typed.isEmpty()) QTest::keyClicks(&field, typed);
        if (!pasted.isEmpty()) field.insert(pasted);
        QTEST(field.text(), "after");
        if (why.isEmpty())
            QVERIFY2(guard->lastRefusal().isEmpty(), qPrintable(guard->lastRefusal()));
        else
            QVERIFY2(guard->lastRefusal().contains(why), qPrintable(guard->lastRefusal()));
    }

    void growth_refused_whole_shrinking_allowed() {
        QLineEdit field;
        auto* guard = new FieldGuard(&field);
        guard->setGrowthCheck([](const QString& t) { return t.size() <= 5; }, QStringLiteral("voll"));
        // A stored text already past the budget is shown as it is and may still shrink.
        guard->setTextUnchecked(QStringLiteral("1234567"));
        QCOMPARE(field.text(), QStringLiteral("1234567"));
        field.end(false);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("123456"));
        QVERIFY(guard->lastRefusal().isEmpty());
        QTest::keyClicks(&field, QStringLiteral("x"));
        QCOMPARE(field.text(), QStringLiteral("123456"));
        QCOMPARE(guard->lastRefusal(), QStringLiteral("voll"));

        guard->setTextUnchecked(QStringLiteral("12"));
        field.setCursorPosition(1);
        field.insert(QStringLiteral("abcd"));  // a paste that does not fit is refused whole
        QCOMPARE(field.text(), QStringLiteral("12"));
        QCOMPARE(field.cursorPosition(), 1);
        field.insert(QStringLiteral("abc"));
        QCOMPARE(field.text(), QStringLiteral("1abc2"));
    }

    void full_field_says_why() {
        QComboBox day;
        day.setEditable(true);
        day.lineEdit()->setMaxLength(2);
        auto* guard = new FieldGuard(day.lineEdit(), &day);
        day.show();
        day.setFocus();
        QTest::keyClicks(&day, QStringLiteral("123"));
        QCOMPARE(day.currentText(), QStringLiteral("12"));
        QVERIFY2(guard->lastRefusal().contains(QLatin1String("2 Zeichen")), qPrintable(guard->lastRefusal()));
    }
};

QTEST_MAIN(TestFieldGuard)
#include "test_fieldguard.moc"
