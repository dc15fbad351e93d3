// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Every row of the verb table has its runner in the executable the row names, and every
// runner its row: a verb added to the table alone would otherwise only say "fehlt in" when
// a user first calls it.
#include <QTest>
#include <set>
#include <string>

#include "cli/runners.h"

class TestVerbRunners : public QObject {
    Q_OBJECT

    static std::string homeName(VerbHome home) {
        return home == VerbHome::Cli ? "gedenkor-cli" : "gedenkor-cli-helper";
    }

private slots:
    void everyExecutableRunsItsVerbsAndNoOthers_data() {
        QTest::addColumn<int>("home");
        QTest::newRow("gedenkor-cli") << static_cast<int>(VerbHome::Cli);
        QTest::newRow("gedenkor-cli-helper") << static_cast<int>(VerbHome::Helper);
    }
    void everyExecutableRunsItsVerbsAndNoOthers() {
        QFETCH(int, home);
        const VerbHome self = static_cast<VerbHome>(home);
        const std::vector<VerbRunner>& runners = self == VerbHome::Cli ? CoreVerbRunners() : HelperVerbRunners();
        std::set<std::string> run;
        for (const VerbRunner& r : runners) {
            QVERIFY2(r.run != nullptr, r.name);
            QVERIFY2(run.insert(r.name).second, qPrintable(QString("%1 twice").arg(r.name)));
            const VerbSpec* verb = FindVerb(r.name);
            QVERIFY2(verb, qPrintable(QString("%1 runs \"%2\", which the table lacks")
                                          .arg(QString::fromStdString(homeName(self)), r.name)));
            QVERIFY2(verb->home == self, qPrintable(QString("%1 runs \"%2\", whose row names %3")
                                                        .arg(QString::fromStdString(homeName(self)), r.name,
                                                             QString::fromStdString(homeName(verb->home)))));
        }
        for (const VerbSpec& verb : CliVerbTable())
            if (verb.home == self)
                QVERIFY2(
                    run.count(verb.name),
                    qPrintable(
                        QString("\"%1\" has no runner in %2").arg(verb.name, QString::fromStdString(homeName(self)))));
    }
};

QTEST_GUILESS_MAIN(TestVerbRunners)
#include "test_verb_runners.moc"
