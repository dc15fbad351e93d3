// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The windows on a dark desktop (Fusion with a dark palette): every colour the window fixes
// is read on what lies beside it, measured on a picture of the window as it is drawn.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <map>

#include "guitestmain.h"
#include "ui/bitmaplistview.h"
#include "windowfixture.h"

namespace {

double luminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text in a part of a picture: its commonest colour is the background,
// the colour farthest from it the text's (its glyphs' cores, where no smoothing blends).
double textContrast(const QImage& picture, const QRect& part, QRgb* background = nullptr) {
    const QImage img = picture.copy(part).convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y) | 0xFF000000u];
    QRgb back = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, back = colour;
    double best = 1;
    for (const auto& [colour, n] : counts) best = std::max(best, contrast(colour, back));
    if (background) *background = back;
    return best;
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return p;
}

}  // namespace

class TestPalette : public QObject {
    Q_OBJECT

    WindowFixture fx;

    static QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }
    // With GEDENKOR_SCREENSHOTS naming a folder, the picture measured is kept there, to be
    // looked at.
    static void keep(const QImage& picture, const char* name) {
        const QString folder = qEnvironmentVariable("GEDENKOR_SCREENSHOTS");
        if (!folder.isEmpty()) picture.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

private slots:
    void initTestCase() {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    // The editor's grey fields and the blue caption of its OK button, an entry shown.
    void editorColoursAreReadableOnADarkDesktop() {
        QVERIFY(QFile::copy(QStringLiteral(GEDENKOR_TEST_DATA "/editor/three.dat"), fx.dataPath()));
        EditForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(EditForm));
        auto* list = EditForm->findChild<TBitmapListView*>(QStringLiteral("ListBox1"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTRY_COMPARE(EditForm->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("Beispiel"));
        const QImage picture = EditForm->grab().toImage();
        keep(picture, "dark-editor");
        for (const char* name : {"Edit2", "Edit3"}) {
            QRgb back = 0;
            const double c =
                textContrast(picture, inWindow(EditForm->findChild<QLineEdit*>(QLatin1String(name))), &back);
            QCOMPARE(QColor(back), QColor(0xC6, 0xC6, 0xC6));
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(QLatin1String(name)).arg(c)));
        }
        for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox4"}) {
            const QLineEdit* text = EditForm->findChild<QComboBox*>(QLatin1String(name))->lineEdit();
            const double c = textContrast(picture, inWindow(text));
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(QLatin1String(name)).arg(c)));
        }
        const auto* ok = EditForm->findChild<QToolButton*>(QStringLiteral("ExplorerButton5"));
        // The caption alone, right of the check mark.
        QRect caption = inWindow(ok);
        caption.setLeft(caption.left() + ok->iconSize().width() + 6);
        const double c = textContrast(picture, caption);
        QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("OK: %1:1").arg(c)));
    }

    // The results list's grey and the lines on it.
    void resultsColoursAreReadableOnADarkDesktop() {
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        Ausgabe->ShowAusgabe();
        QVERIFY(QTest::qWaitForWindowExposed(Ausgabe));
        TBitmapListView* list = Ausgabe->ui.ListBox1;
        QVERIFY(list->Count() > 1);
        const QImage picture = Ausgabe->grab().toImage();
        keep(picture, "dark-results");
        for (int row : {0, 1}) {
            QRect line = list->visualRect(list->model()->index(row, 0));
            line.setLeft(line.left() + list->iconSize().width() + 8);
            line.translate(list->viewport()->mapTo(Ausgabe, QPoint(0, 0)));
            QRgb back = 0;
            const double c = textContrast(picture, line, &back);
            QCOMPARE(QColor(back), QColor(0xCC, 0xCC, 0xCC));
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("line %1: %2:1").arg(row).arg(c)));
        }
    }
};

GEDENKOR_GUI_TEST_MAIN(TestPalette)
#include "test_palette.moc"
