# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# The manual pages gedenkor(1) and gedenkor-cli(1), written for the data file rule of this
# build, and the shell completions of gedenkor-cli.
include(GNUInstallDirs)

# The pages say where this build keeps GEDENKOR.DAT.
if(GEDENKOR_DATA_LOCATION STREQUAL "user")
  set(GEDENKOR_MAN_DATA_LOCATION [=[
Die Liste steht in einer einzigen Textdatei,
.IR $XDG_DATA_HOME/gedenkor/GEDENKOR.DAT ,
ohne
.B XDG_DATA_HOME
in
.IR ~/.local/share/gedenkor/GEDENKOR.DAT :
jeder Benutzer hat seine eigene Liste.
Der Ordner wird beim ersten Speichern angelegt, nur für seinen Benutzer zugänglich
(Modus 0700).
Diese Installation folgt dieser Regel;
.B gedenkor\-cli \-\-version
nennt sie.]=])
  set(GEDENKOR_MAN_DATA_ENVIRONMENT [=[
.TP
.B XDG_DATA_HOME
Der Ordner der Benutzerdaten; die Liste ist
.IR $XDG_DATA_HOME/gedenkor/GEDENKOR.DAT .
Ist die Variable nicht gesetzt, leer oder kein absoluter Pfad, gilt
.IR ~/.local/share .
.TP
.B HOME
Der persönliche Ordner, wenn
.B XDG_DATA_HOME
nicht gilt (ohne
.B HOME
der Ordner aus der Benutzerdatenbank).]=])
  set(GEDENKOR_MAN_DATA_FILES [=[
.TP
.I $XDG_DATA_HOME/gedenkor/GEDENKOR.DAT
.TQ
.I ~/.local/share/gedenkor/GEDENKOR.DAT
Die Liste der Jahrestage (siehe @GEDENKOR_MAN_DATA_FILE_SEE@).]=])
else()
  set(GEDENKOR_MAN_DATA_LOCATION [=[
Die Liste steht in einer einzigen Textdatei,
.BR GEDENKOR.DAT ,
im Ordner des Programms selbst; ein symbolischer Link auf das Programm wird bis zu seinem
wirklichen Ordner verfolgt.
Nach einer Installation für einen Benutzer mit
.B "cmake \-\-install build \-\-prefix ~/.local"
ist das
.IR ~/.local/lib/gedenkor/GEDENKOR.DAT ;
eine Liste, die im Build\-Ordner lag, wird nicht mitgenommen.
Diese Installation folgt dieser Regel;
.B gedenkor\-cli \-\-version
nennt sie.]=])
  set(GEDENKOR_MAN_DATA_ENVIRONMENT [=[
.TP
.B LC_ALL\fR, \fBLANG
Die Ausgabe ist immer UTF\-8; die Datendatei immer Codepage 850.
Der Ort der Datendatei hängt von keiner Variablen ab.]=])
  set(GEDENKOR_MAN_DATA_FILES [=[
.TP
.I GEDENKOR.DAT
Im Ordner des Programms: die Liste der Jahrestage (siehe @GEDENKOR_MAN_DATA_FILE_SEE@).]=])
endif()

set(GEDENKOR_MAN_DATE "${GEDENKOR_RELEASE_DATE}")
set(GEDENKOR_MAN_PAGES "")
# gedenkor(1) describes the data file itself; the other pages point there.
set(_gedenkor_see_self [=[
.BR "DIE DATENDATEI" ]=])
set(_gedenkor_see_other [=[
.B "DIE DATENDATEI"
in
.BR gedenkor (1)]=])
set(_gedenkor_data_files "${GEDENKOR_MAN_DATA_FILES}")
foreach(page gedenkor gedenkor-cli gedenkor-waybar)
  if(page STREQUAL "gedenkor")
    set(GEDENKOR_MAN_DATA_FILE_SEE "${_gedenkor_see_self}")
  else()
    set(GEDENKOR_MAN_DATA_FILE_SEE "${_gedenkor_see_other}")
  endif()
  string(CONFIGURE "${_gedenkor_data_files}" GEDENKOR_MAN_DATA_FILES @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in" "${PROJECT_BINARY_DIR}/man/${page}.1" @ONLY)
  list(APPEND GEDENKOR_MAN_PAGES "${PROJECT_BINARY_DIR}/man/${page}.1")
endforeach()
# German pages in the plain section folder: German is the programs' only language, so these
# are their manual pages for every reader, not a translation beside an English original.
install(FILES ${GEDENKOR_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# Bash completion: where bash-completion looks for it, relative to the install prefix, so
# that a per-user install (~/.local/share/bash-completion/completions, which
# bash-completion reads through XDG_DATA_HOME) works as well as a package.
set(_gedenkor_bash_dir "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(_bc_dir bash-completion completionsdir)
  pkg_get_variable(_bc_prefix bash-completion prefix)
  if(_bc_dir AND _bc_prefix AND _bc_dir MATCHES "^${_bc_prefix}/(.+)$")
    set(_gedenkor_bash_dir "${CMAKE_MATCH_1}")
  endif()
endif()
set(GEDENKOR_BASH_COMPLETION_DIR "${_gedenkor_bash_dir}" CACHE STRING
  "Folder of the bash completion, relative to the install prefix")
set(GEDENKOR_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/site-functions" CACHE STRING
  "Folder of the zsh completion, relative to the install prefix (Debian: share/zsh/vendor-completions)")
install(FILES "${PROJECT_SOURCE_DIR}/resources/completion/gedenkor-cli.bash"
  DESTINATION "${GEDENKOR_BASH_COMPLETION_DIR}" RENAME gedenkor-cli)
install(FILES "${PROJECT_SOURCE_DIR}/resources/completion/_gedenkor-cli"
  DESTINATION "${GEDENKOR_ZSH_COMPLETION_DIR}")
