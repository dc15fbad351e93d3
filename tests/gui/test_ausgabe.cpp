// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The results window: what a check puts into the list, how it treats a missing or
// unreadable file and a date error, and how the window comes back at the next check.
#include <sys/resource.h>

#include <QDir>
#include <QScrollBar>
#include <QTest>

#include "guitestmain.h"
#include "tests/testpaths.h"
#include "ui/application.h"
#include "ui/cp850text.h"
#include "ui/endprogram.h"
#include "ui/repaintsuspension.h"
#include "windowfixture.h"

namespace {

QStringList listTexts() {
    QStringList out;
    for (int i = 0; i < Ausgabe->ui.ListBox1->Count(); ++i) out << Ausgabe->ui.ListBox1->ItemText(i);
    return out;
}

// 0 or 1 for the picture of each item, -1 when it is neither.
QList<int> listPictures() {
    const int h = Ausgabe->ui.ListBox1->itemHeight();
    const QImage heart = Ausgabe->ImageList1.Picture(0, QSize(h, h)).toImage();
    const QImage mark = Ausgabe->ImageList1.Picture(1, QSize(h, h)).toImage();
    QList<int> out;
    for (int i = 0; i < Ausgabe->ui.ListBox1->Count(); ++i) {
        const QImage p = Ausgabe->ui.ListBox1->ItemPicture(i).toImage();
        out << (p == heart ? 0 : p == mark ? 1 : -1);
    }
    return out;
}

QString notice() { return cp850::toUnicode(NoAnniversariesNotice()); }

// While it lives, the process may map only so many more bytes than it has mapped now.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(rlim_t more) {
        getrlimit(RLIMIT_AS, &old_);
        rlimit capped = old_;
        capped.rlim_cur = mappedNow() + more;
        active_ = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &old_); }
    bool active() const { return active_; }

private:
    static rlim_t mappedNow() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
        return 0;
    }
    rlimit old_{};
    bool active_ = false;
};

}  // namespace

class TestAusgabe : public QObject {
    Q_OBJECT
    WindowFixture fx;
private slots:
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    void checkFillsTheListWithTextsAndPictures() {
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        QFile expected(QFINDTESTDATA("../data/check-2024-03-13.expected"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        const QStringList want = QString::fromUtf8(expected.readAll()).split('\n', Qt::SkipEmptyParts);

        Ausgabe->ShowAusgabe();
        QCOMPARE(listTexts(), want);
        QList<int> pictures;
        for (int i = 0; i < want.size(); ++i) pictures << i % 2;  // name line, then detail line
        QCOMPARE(listPictures(), pictures);
        QCOMPARE(Ausgabe->ListBox2.size(), std::size_t(10));  // every line of the file, hit or not
        QCOMPARE(Ausgabe->ui.ListBox1->CurrentRow(), -1);
        QVERIFY(Ausgabe->isVisible());
        QVERIFY(!Ausgabe->IsShownModally());
        QTRY_VERIFY(Ausgabe->isActiveWindow());
        QCOMPARE(RepaintSuspensions(Ausgabe->ui.ListBox1), 0);
        QVERIFY(Ausgabe->ui.ListBox1->updatesEnabled());
    }

    void namesComeFromCodePage850() {
        QVERIFY(fx.writeData("M\x81ller;J\x94rg;Namenstag;13;03;1960;3;1\r\n"));
        Ausgabe->ShowAusgabe();
        QCOMPARE(listTexts().value(0), QStringLiteral("Jörg Müller"));
    }

    // A birthday without a year, as the import writes it, and a typed year that is no
    // number: the detail line ends after the date, with no age; a year that is one keeps it.
    void noAgeWithoutAYear() {
        QVERIFY(
            fx.writeData("Beispiel;Anna;Geburtstag;14;03;;3;1\r\nMuster;Otto;;13;03;abc;3;1\r\n"
                         "Muster;Paula;X;13;03;0000;3;1\r\n"));
        Ausgabe->ShowAusgabe();
        QCOMPARE(listTexts(), (QStringList{"Anna Beispiel", "hat morgen (Donnerstag) Geburtstag ! (14.03.)",
                                           "Otto Muster", "hat heute (Mittwoch) irgendeinen Jahrestag ! (13.03.abc)",
                                           "Paula Muster", "hat heute (Mittwoch) X ! (13.03.0000)  2024 Jahr(e)"}));
    }

    void secondCheckShowsOnlyItsOwnLines() {
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        Ausgabe->ShowAusgabe();
        QCOMPARE(Ausgabe->ui.ListBox1->Count(), 16);
        Ausgabe->ui.ListBox1->setCurrentIndex(Ausgabe->ui.ListBox1->model()->index(3, 0));
        QVERIFY(fx.writeData("Muster;Otto;Hochzeitstag;14;03;1990;3;1\r\n"));
        Ausgabe->ShowAusgabe();
        QCOMPARE(listTexts(),
                 (QStringList{"Otto Muster", "hat morgen (Donnerstag) Hochzeitstag ! (14.03.1990)  34 Jahr(e)"}));
        QCOMPARE(Ausgabe->ListBox2.size(), std::size_t(1));
        QCOMPARE(Ausgabe->ui.ListBox1->CurrentRow(), -1);
    }

    // The list takes the focus when the window comes up; no line may look chosen then, and
    // the first Down goes to the first line.
    void noLineIsCurrentAfterACheckThoughTheListHasTheFocus() {
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        for (int check = 0; check < 2; ++check) {
            Ausgabe->ShowAusgabe();
            TBitmapListView* list = Ausgabe->ui.ListBox1;
            QTRY_VERIFY(Ausgabe->isActiveWindow());
            list->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(list->hasFocus());
            QCOMPARE(list->CurrentRow(), -1);
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->CurrentRow(), 0);
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->CurrentRow(), 1);
        }
    }

    // The list moves as the editor's does: with no line current, End goes to the last line
    // and Page Down a page down; Home and Up then move back again.
    void firstKeyInTheListGoesOnFromTheTop_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");  // -2: the last; -3: the last whole row on the screen
        QTest::newRow("End") << int(Qt::Key_End) << -2;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << -3;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0;
        QTest::newRow("Home") << int(Qt::Key_Home) << 0;
    }
    void firstKeyInTheListGoesOnFromTheTop() {
        QFETCH(int, key);
        QFETCH(int, row);
        QByteArray many;
        for (int i = 0; i < 40; ++i) many += "Muster;Otto;Geburtstag;13;03;1960;3;1\r\n";
        QVERIFY(fx.writeData(many));
        Ausgabe->ShowAusgabe();
        TBitmapListView* list = Ausgabe->ui.ListBox1;
        QTRY_VERIFY(Ausgabe->isActiveWindow());
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key(key));
        const int itemHeight = list->visualRect(list->model()->index(0, 0)).height();
        const int want = row == -2 ? list->Count() - 1 : row == -3 ? list->viewport()->height() / itemHeight - 1 : row;
        QVERIFY(want > 0 || row == 0);
        QCOMPARE(list->CurrentRow(), want);
        if (want == 0) return;
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->CurrentRow(), want - 1);
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(list->CurrentRow(), 0);
    }

    void everyCheckShowsItsFirstLineAtTheTop() {
        QByteArray many;
        for (int i = 0; i < 40; ++i) many += "Muster;Otto;Geburtstag;13;03;1960;3;1\r\n";
        QVERIFY(fx.writeData(many));
        Ausgabe->ShowAusgabe();
        TBitmapListView* list = Ausgabe->ui.ListBox1;
        QVERIFY(QTest::qWaitForWindowExposed(Ausgabe));
        list->scrollToBottom();
        QTRY_VERIFY(list->verticalScrollBar()->value() > 0);
        for (const QByteArray& next : {many, many.left(many.size() / 2)}) {
            QVERIFY(fx.writeData(next));
            Ausgabe->ShowAusgabe();
            QCoreApplication::processEvents();
            QCOMPARE(list->verticalScrollBar()->value(), 0);
            QCOMPARE(list->indexAt(QPoint(5, 5)).row(), 0);
            list->scrollToBottom();
        }
    }

    // Memory running out in the middle of a check: the error box instead of a crash, the
    // memory given back, and the program goes on.
    void runningOutOfMemoryIsReportedAndTheProgramGoesOn() {
        if (kAddressSanitizer) QSKIP("no address-space cap holds under AddressSanitizer (the normal build runs this)");
        QByteArray due;
        for (int i = 0; i < 300000; ++i) due += "Beispielname;Vorname;Geburtstag;13;03;1960;3;1\r\n";
        QVERIFY(fx.writeData(due));
        Haupt->show();
        {
            AddressSpaceCap cap(40 << 20);  // room to read the file, far too little for its 600,000 lines
            QVERIFY(cap.active());
            Haupt->ui.MenuItem6->trigger();
        }
        QCOMPARE(fx.errors().messages().size(), 1);
        QVERIFY2(fx.errors().messages().first().startsWith("Zu wenig Arbeitsspeicher für die Ergebnisse"),
                 qPrintable(fx.errors().messages().first()));
        QVERIFY(!Ausgabe->isVisible());
        QCOMPARE(Ausgabe->ui.ListBox1->Count(), 0);
        QVERIFY(Ausgabe->ListBox2.empty());
        QVERIFY(Ausgabe->ui.ListBox1->updatesEnabled());
        // With the memory back, the same check runs to its end.
        Haupt->ui.MenuItem6->trigger();
        QCOMPARE(Ausgabe->ui.ListBox1->Count(), 600000);
        QCOMPARE(fx.errors().messages().size(), 1);
    }

    void nothingDueShowsTheNotice_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("no line due") << QByteArray("Muster;Otto;Geburtstag;05;02;1960;3;1\r\n");
        QTest::newRow("file without lines") << QByteArray();
    }
    void nothingDueShowsTheNotice() {
        QFETCH(QByteArray, data);
        QVERIFY(fx.writeData(data));
        Ausgabe->ShowAusgabe();
        QCOMPARE(listTexts(), QStringList{notice()});
        QCOMPARE(listPictures(), QList<int>{1});
        QVERIFY(Ausgabe->isVisible());
    }

    void missingFileEmptiesAnOpenWindowAndShowsNothing() {
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        Ausgabe->ShowAusgabe();
        QVERIFY(QFile::remove(fx.dataPath()));
        Ausgabe->ShowAusgabe();
        QCOMPARE(Ausgabe->ui.ListBox1->Count(), 0);
        QVERIFY(Ausgabe->ListBox2.empty());
        QVERIFY(Ausgabe->isVisible());  // left open, empty

        Ausgabe->close();
        Ausgabe->ShowAusgabe();
        QVERIFY(!Ausgabe->isVisible());  // a closed window is not shown for a missing file
        QVERIFY(!Ausgabe->HasOnScreenWindow());
    }

    void unreadableDataFileIsReportedWithoutShowingTheWindow() {
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        Haupt->show();
        Ausgabe->ShowAusgabe();
        Ausgabe->close();
        QVERIFY(QFile::remove(fx.dataPath()));
        QVERIFY(QDir().mkdir(fx.dataPath()));
        Haupt->ui.ExplorerButton1->click();
        QCOMPARE(fx.errors().messages().size(), 1);
        QVERIFY2(fx.errors().messages().first().contains("GEDENKOR.DAT"), qPrintable(fx.errors().messages().first()));
        QVERIFY(!Ausgabe->isVisible());
        QCOMPARE(Ausgabe->ui.ListBox1->Count(), 0);
        QVERIFY(Ausgabe->ListBox2.empty());
        QVERIFY(Ausgabe->ui.ListBox1->updatesEnabled());
        QVERIFY(Haupt->isVisible());  // the program goes on
    }

    void dateErrorKeepsTheLinesMadeBeforeIt() {
        // On 30.12.9999 an entry of early January looks at the year 10000, which has no day number.
        Ausgabe->SetClock(FixedToday({9999, 12, 30}));
        QVERIFY(fx.writeData("Beispiel;Anna;Geburtstag;30;12;1960;3;1\r\nMuster;Otto;Geburtstag;01;01;1960;3;1\r\n"));
        Haupt->show();
        Haupt->ui.MenuItem6->trigger();
        QCOMPARE(fx.errors().messages().size(), 1);
        QCOMPARE(listTexts().size(), 2);
        QCOMPARE(listTexts().first(), QStringLiteral("Anna Beispiel"));
        QVERIFY(!Ausgabe->isVisible());
        QVERIFY(Ausgabe->ui.ListBox1->updatesEnabled());
    }

    void minimisedWindowComesBackWithTheFocusAtTheNextCheck() {
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        Haupt->show();
        Ausgabe->ShowAusgabe();
        Ausgabe->showMinimized();
        QTRY_VERIFY(Ausgabe->isMinimized());
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        Haupt->AusgabeOeffnen();
        QVERIFY(!Ausgabe->isMinimized());
        QTRY_VERIFY(Ausgabe->isActiveWindow());
    }

    void okClosesTheWindowAndTheProgramGoesOn() {
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        Ausgabe->ShowAusgabe();
        QTest::mouseClick(Ausgabe->ui.ExplorerButton1, Qt::LeftButton);
        QVERIFY(!Ausgabe->isVisible());
        QVERIFY(!Ausgabe->HasOnScreenWindow());
        QCOMPARE(fx.ended().calls(), 0);
        Ausgabe->ShowAusgabe();
        QVERIFY(Ausgabe->isVisible());
        QCOMPARE(Ausgabe->ui.ListBox1->Count(), 16);
    }

    void windowLayout() {
        Ausgabe->ShowAusgabe();  // no file: not shown; the layout is the stored one
        Ausgabe->show();
        QCOMPARE(Ausgabe->centralWidget()->size(), QSize(481, 425));
        TBitmapListView* list = Ausgabe->ui.ListBox1;
        QCOMPARE(list->pos(), QPoint(18, 4));
        QCOMPARE(list->width(), 446);
        QVERIFY(list->height() <= 346 && list->height() > 346 - 34);
        QCOMPARE(list->viewport()->height() % 34, 0);
        QCOMPARE(list->palette().color(QPalette::Base), QColor(0xcc, 0xcc, 0xcc));
        QCOMPARE(Ausgabe->ui.ExplorerButton1->geometry(), QRect(198, 371, 84, 42));
        QCOMPARE(Ausgabe->ui.ExplorerButton1->text(), QStringLiteral("OK"));
        QCOMPARE(Ausgabe->ui.ExplorerButton1->focusPolicy(), Qt::NoFocus);
        const QImage back = Ausgabe->ui.Gradient1->grab().toImage();
        QCOMPARE(QColor(back.pixel(0, back.height() - 1)), QColor(0, 0, 0));
        QCOMPARE(QColor(back.pixel(0, 0)), QColor(255, 0, 0));
        QCOMPARE(Ausgabe->ui.Gradient1->size(), QSize(481, 425));
    }
};

GEDENKOR_GUI_TEST_MAIN(TestAusgabe)
#include "test_ausgabe.moc"
