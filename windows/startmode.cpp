// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The start mode, kept where the check's windows and the start-up both reach it.
#include "windows/startmode.h"

bool StartCheck = false;
