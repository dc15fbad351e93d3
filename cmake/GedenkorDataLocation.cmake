# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# Where GEDENKOR.DAT lives, chosen once per build:
#   beside-program  in the folder of the program itself (the program's own rule, for a
#                   per-user install into a folder the user can write);
#   user            $XDG_DATA_HOME/gedenkor/GEDENKOR.DAT, ~/.local/share/gedenkor/ without
#                   it: for a system-wide install (a distribution package in /usr), where
#                   no user may write beside the program.
set(GEDENKOR_DATA_LOCATION "beside-program" CACHE STRING
  "Where GEDENKOR.DAT lives: beside-program (the program's folder) or user ($XDG_DATA_HOME/gedenkor)")
set_property(CACHE GEDENKOR_DATA_LOCATION PROPERTY STRINGS beside-program user)
if(NOT GEDENKOR_DATA_LOCATION MATCHES "^(beside-program|user)$")
  message(FATAL_ERROR "GEDENKOR_DATA_LOCATION must be beside-program or user, not \"${GEDENKOR_DATA_LOCATION}\"")
endif()
if(GEDENKOR_DATA_LOCATION STREQUAL "user")
  # Read by core/datalocation.cpp alone.
  target_compile_definitions(gedenkor_core PRIVATE GEDENKOR_DATA_LOCATION_USER=1)
endif()
