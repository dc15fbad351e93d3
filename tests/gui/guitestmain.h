// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The main of every window test: the program's own application object, so the tests see
// its error handling, on whatever platform the environment names (offscreen in CTest).
#pragma once

#include <QTest>

#include "ui/application.h"

#define GEDENKOR_GUI_TEST_MAIN(TestClass)        \
    int main(int argc, char** argv) {            \
        TApplication app(argc, argv);            \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestClass test;                          \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return QTest::qExec(&test, argc, argv);  \
    }
