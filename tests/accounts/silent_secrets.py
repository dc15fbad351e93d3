#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
"""A Secret Service that never answers: takes the name org.freedesktop.secrets on the
session bus, writes READYFILE, and then handles no message at all until it is ended."""
import os
import sys
import time

import dbus

bus = dbus.SessionBus()
if bus.request_name("org.freedesktop.secrets", dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("the name is taken")
open(sys.argv[1], "w").close()
# No main loop: every call stays unanswered.
while True:
    time.sleep(3600)
