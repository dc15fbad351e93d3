# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Writes the desktop entry, the autostart entries, the AppStream metainfo and (with
# UNIT_TEMPLATE_DIR) the systemd user units for one install prefix. Run at install time (the
# prefix of `cmake --install --prefix` is known only then), also usable on its own:
#   cmake -DTEMPLATE_DIR=... -DOUTPUT_DIR=... -DPROGRAM=/abs/bin/gedenkor -DAPP_ID=...
#         -DDESKTOP_ID=... -DICON_NAME=... [-DSCREENSHOT_BASE_URL=https://...]
#         [-DUNIT_TEMPLATE_DIR=.../resources/systemd] -P GedenkorDesktopFiles.cmake
#
# The entries start the program by its absolute path: a per-user bin folder is often not
# yet on the PATH of a desktop session, and the autostart entry runs before any shell.

foreach(var TEMPLATE_DIR OUTPUT_DIR PROGRAM APP_ID DESKTOP_ID ICON_NAME)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "GedenkorDesktopFiles.cmake: ${var} is not set")
  endif()
endforeach()

# A value of type string in a desktop entry: only the backslash needs escaping here,
# since a path holds no line breaks worth keeping.
function(desktop_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The program of an Exec line: quoted when it holds anything but plain path characters;
# inside quotes " ` $ \ take a backslash, then the string escaping doubles every
# backslash once more; % always stands for itself as %%.
function(desktop_exec_program out path)
  string(REPLACE "%" "%%" path "${path}")
  if(path MATCHES "^[A-Za-z0-9_./+,:@=-]+$")
    set(${out} "${path}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  string(REPLACE "`" "\\`" path "${path}")
  string(REPLACE "$" "\\$" path "${path}")
  string(REPLACE "\\" "\\\\" path "${path}")
  set(${out} "\"${path}\"" PARENT_SCOPE)
endfunction()

# The program of an ExecStart line and its arguments: quoted when the path holds anything but
# plain path characters; % starts a specifier anywhere in the line, so it is doubled. systemd
# refuses " ' and \ in the name of the program it starts, so a path with one of those is
# handed to /bin/sh as an argument ($0 of `exec "$0" ARGUMENTS`), where it may hold anything:
# there \ and " take a backslash, and $ is doubled (an argument's $ starts a variable).
function(systemd_exec_line out path arguments)
  string(REPLACE "%" "%%" path "${path}")
  if(path MATCHES "^[A-Za-z0-9_./+,:@=%$-]+$")
    set(${out} "${path} ${arguments}" PARENT_SCOPE)
  elseif(NOT path MATCHES "[\"'\\\\]")
    set(${out} "\"${path}\" ${arguments}" PARENT_SCOPE)
  else()
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    string(REPLACE "$" "$$" path "${path}")
    set(${out} "/bin/sh -c \"exec \\\"$$0\\\" ${arguments}\" \"${path}\"" PARENT_SCOPE)
  endif()
endfunction()

function(xml_text out value)
  string(REPLACE "&" "&amp;" value "${value}")
  string(REPLACE "<" "&lt;" value "${value}")
  string(REPLACE ">" "&gt;" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

desktop_string(TRY_EXEC "${PROGRAM}")
desktop_exec_program(EXEC "${PROGRAM}")
# The notification at login is gedenkor-cli's, which is installed beside the program.
# Not get_filename_component, which takes a backslash in a name for a folder separator.
string(REGEX REPLACE "/[^/]*$" "" _program_dir "${PROGRAM}")
desktop_string(CLI_TRY_EXEC "${_program_dir}/gedenkor-cli")
desktop_exec_program(CLI_EXEC "${_program_dir}/gedenkor-cli")
systemd_exec_line(NOTIFY_SYSTEMD_EXEC "${_program_dir}/gedenkor-cli" "notify --fallback-window")
systemd_exec_line(SYNC_SYSTEMD_EXEC "${_program_dir}/gedenkor-cli" "sync --deadline 110")

# Screenshots must be web addresses for AppStream: without a public address of the
# screenshots folder the metainfo goes without them rather than with a made-up one.
set(SCREENSHOTS "")
if(DEFINED SCREENSHOT_BASE_URL AND NOT SCREENSHOT_BASE_URL STREQUAL "")
  string(REGEX REPLACE "/+$" "" base "${SCREENSHOT_BASE_URL}")
  xml_text(base "${base}")
  set(SCREENSHOTS "  <screenshots>\n")
  foreach(shot
      "haupt.png|default|Das Hauptfenster"
      "ausgabe.png|extra|Die Jubiläen um den heutigen Tag"
      "editform.png|extra|Die Liste der Jahrestage bearbeiten"
      "info.png|extra|Über Gedenkor")
    string(REPLACE "|" ";" parts "${shot}")
    list(GET parts 0 file)
    list(GET parts 1 type)
    list(GET parts 2 caption)
    string(APPEND SCREENSHOTS
      "    <screenshot type=\"${type}\">\n"
      "      <caption>${caption}</caption>\n"
      "      <image>${base}/${file}</image>\n"
      "    </screenshot>\n")
  endforeach()
  string(APPEND SCREENSHOTS "  </screenshots>\n")
endif()

configure_file("${TEMPLATE_DIR}/gedenkor.desktop.in" "${OUTPUT_DIR}/${DESKTOP_ID}.desktop" @ONLY)
configure_file("${TEMPLATE_DIR}/gedenkor.metainfo.xml.in" "${OUTPUT_DIR}/${APP_ID}.metainfo.xml" @ONLY)
# The autostart entries: every template whose name ends in autostart.desktop.in, written
# under its own name (what an earlier run left of a template since removed goes first).
file(GLOB _old_entries "${OUTPUT_DIR}/*autostart.desktop")
if(_old_entries)
  file(REMOVE ${_old_entries})
endif()
file(GLOB _autostart_templates "${TEMPLATE_DIR}/*autostart.desktop.in")
foreach(template IN LISTS _autostart_templates)
  get_filename_component(name "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  configure_file("${template}" "${OUTPUT_DIR}/${name}" @ONLY)
endforeach()

# The systemd user units, in a folder of their own: the service names the installed
# gedenkor-cli, the timer is copied as it is.
if(DEFINED UNIT_TEMPLATE_DIR AND NOT UNIT_TEMPLATE_DIR STREQUAL "")
  file(REMOVE_RECURSE "${OUTPUT_DIR}/systemd")
  file(GLOB _unit_templates "${UNIT_TEMPLATE_DIR}/*.service.in")
  foreach(template IN LISTS _unit_templates)
    get_filename_component(name "${template}" NAME)
    string(REGEX REPLACE "\\.in$" "" name "${name}")
    configure_file("${template}" "${OUTPUT_DIR}/systemd/${name}" @ONLY)
  endforeach()
  file(GLOB _timers "${UNIT_TEMPLATE_DIR}/*.timer")
  foreach(timer IN LISTS _timers)
    get_filename_component(name "${timer}" NAME)
    configure_file("${timer}" "${OUTPUT_DIR}/systemd/${name}" COPYONLY)
  endforeach()
endif()
