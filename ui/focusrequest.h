// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The posted focus request: a window asks for the input focus, and gets it once the
// message being handled now is done.
#pragma once

class QWidget;

void PostFocusRequest(QWidget* widget);
