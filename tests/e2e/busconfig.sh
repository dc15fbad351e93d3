# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The private session bus of the tests, sourced by testlib.sh and by scripts that set up
# their bus before testlib.sh can be sourced (tests/accounts/keyringlib.sh).
# private_bus_config FILE: a session bus configuration for dbus-run-session --config-file
# with no service folders, so that no notification service is started on demand (dunst's
# activation file), listening in the folder of FILE.
private_bus_config() {
    cat >"$1" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$(dirname "$1")</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}
