// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Every row of the verb table has its function linked in by its home's library: a row whose
// function is misspelt, or whose file is in neither library, would otherwise only say "fehlt
// in" when a user first calls it (the rows refer to the functions weakly).
#include <QTest>
#include <set>
#include <string>

#include "cli/verb_rows.h"

class TestVerbRows : public QObject {
    Q_OBJECT

private slots:
    // This test links both verb libraries, so every row must find its function.
    void everyRowHasItsFunction() {
        std::set<std::string> names;
        for (const VerbRow& verb : CliVerbTable()) {
            QVERIFY2(verb.run != nullptr, qPrintable(QString("\"%1\" has no function linked in").arg(verb.name)));
            QVERIFY2(names.insert(verb.name).second, qPrintable(QString("\"%1\" twice").arg(verb.name)));
            QCOMPARE(FindVerb(verb.name), &verb);
        }
    }
};

QTEST_GUILESS_MAIN(TestVerbRows)
#include "test_verb_rows.moc"
