# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Install layout. The programs get a folder of their own (for `--prefix ~/.local`:
# ~/.local/lib/gedenkor), with relative links from the bin folder: gedenkor-cli finds
# gedenkor-cli-helper beside itself there, and a build that keeps GEDENKOR.DAT beside the
# executable (GEDENKOR_DATA_LOCATION beside-program) keeps it in that folder, which the
# installing user can write. The desktop files and icons go where the desktop looks for
# them. Nothing here installs or touches a GEDENKOR.DAT.
include(GNUInstallDirs)

set(GEDENKOR_APP_ID "local.gedenkor.gedenkor" CACHE STRING
  "AppStream component id (reverse domain name of the publisher)")
# The desktop entry is named after the executable: that is the window class on X11 and the
# app id on Wayland that Qt gives the windows, so the desktop puts the running program
# under the entry's icon without the program having to know the entry's name.
set(GEDENKOR_DESKTOP_ID "gedenkor")
set(GEDENKOR_SCREENSHOT_BASE_URL "" CACHE STRING
  "Public web address of docs/screenshots for the AppStream metainfo; empty: no screenshots listed")
set(GEDENKOR_PROGRAM_DIR "lib/gedenkor")
# Where systemd's user manager reads units from, below the prefix: share/systemd/user is read
# for ~/.local ($XDG_DATA_HOME), /usr/local and /usr alike; Debian's packages use lib/systemd/user.
set(GEDENKOR_SYSTEMD_USER_UNIT_DIR "${CMAKE_INSTALL_DATADIR}/systemd/user" CACHE STRING
  "Folder of the systemd user units (gedenkor-notify.timer), relative to the prefix")
set(GEDENKOR_ICON_NAME "gedenkor")
set(GEDENKOR_ICON_SVG "${PROJECT_SOURCE_DIR}/resources/pictures/gedenkor.svg")
set(GEDENKOR_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS gedenkor gedenkor-cli gedenkor-cli-helper RUNTIME DESTINATION "${GEDENKOR_PROGRAM_DIR}")

# The links are made once in the build tree and installed as links.
cmake_path(RELATIVE_PATH GEDENKOR_PROGRAM_DIR BASE_DIRECTORY "${CMAKE_INSTALL_BINDIR}"
  OUTPUT_VARIABLE _gedenkor_link_base)
set(_gedenkor_links "")
foreach(program gedenkor gedenkor-cli)
  set(link "${CMAKE_CURRENT_BINARY_DIR}/bin-links/${program}")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/bin-links")
  file(CREATE_LINK "${_gedenkor_link_base}/${program}" "${link}" SYMBOLIC)
  list(APPEND _gedenkor_links "${link}")
endforeach()
install(FILES ${_gedenkor_links} DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The status bar module is a script on the path; it finds gedenkor-cli beside itself.
install(PROGRAMS "${PROJECT_SOURCE_DIR}/resources/statusbar/gedenkor-waybar" DESTINATION "${CMAKE_INSTALL_BINDIR}")

# Icons: the window icon's own SVG, and PNGs drawn from it in full colour by the pictures'
# build tool (resources/render_pictures.cpp).
set(_gedenkor_icon_pngs "")
foreach(size IN LISTS GEDENKOR_ICON_SIZES)
  list(APPEND _gedenkor_icon_pngs "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/apps/${GEDENKOR_ICON_NAME}.png")
endforeach()
add_custom_command(
  OUTPUT ${_gedenkor_icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:gedenkor_render_pictures> icon "${GEDENKOR_ICON_SVG}" "${CMAKE_CURRENT_BINARY_DIR}/icons"
          "${GEDENKOR_ICON_NAME}" ${GEDENKOR_ICON_SIZES}
  DEPENDS "${GEDENKOR_ICON_SVG}" gedenkor_render_pictures
  COMMENT "Drawing the program icon in ${GEDENKOR_ICON_SIZES} pixels"
  VERBATIM)
add_custom_target(gedenkor_icons ALL DEPENDS ${_gedenkor_icon_pngs})
install(DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/icons/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
install(FILES "${GEDENKOR_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
  RENAME "${GEDENKOR_ICON_NAME}.svg")

# Desktop entry, autostart entry and metainfo name the installed program by its absolute
# path, so they are written at install time, for the prefix actually used.
set(_gedenkor_desktop_out "${CMAKE_CURRENT_BINARY_DIR}/desktop-install")
install(CODE "
  set(_program \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/gedenkor\")
  if(NOT IS_ABSOLUTE \"\${_program}\")
    get_filename_component(_program \"\${_program}\" ABSOLUTE)
  endif()
  execute_process(
    COMMAND \"${CMAKE_COMMAND}\"
      \"-DTEMPLATE_DIR=${PROJECT_SOURCE_DIR}/resources/desktop\"
      \"-DOUTPUT_DIR=${_gedenkor_desktop_out}\"
      \"-DPROGRAM=\${_program}\"
      \"-DAPP_ID=${GEDENKOR_APP_ID}\"
      \"-DDESKTOP_ID=${GEDENKOR_DESKTOP_ID}\"
      \"-DICON_NAME=${GEDENKOR_ICON_NAME}\"
      \"-DSCREENSHOT_BASE_URL=${GEDENKOR_SCREENSHOT_BASE_URL}\"
      \"-DUNIT_TEMPLATE_DIR=${PROJECT_SOURCE_DIR}/resources/systemd\"
      -P \"${PROJECT_SOURCE_DIR}/cmake/GedenkorDesktopFiles.cmake\"
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR \"Writing the desktop files failed\")
  endif()
  file(INSTALL \"${_gedenkor_desktop_out}/${GEDENKOR_DESKTOP_ID}.desktop\"
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  file(INSTALL \"${_gedenkor_desktop_out}/${GEDENKOR_APP_ID}.metainfo.xml\"
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/metainfo\")
  # Every autostart entry the generator wrote (one per resources/desktop/*autostart.desktop.in).
  # Not enabled by installing: the user copies one into ~/.config/autostart
  # (docs/schnellstart.md).
  file(GLOB _autostart \"${_gedenkor_desktop_out}/*autostart.desktop\")
  file(INSTALL \${_autostart} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/gedenkor\")
  # The daily timer and its service; off until the user enables the timer (see gedenkor-cli(1)).
  file(GLOB _units \"${_gedenkor_desktop_out}/systemd/*\")
  file(INSTALL \${_units} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${GEDENKOR_SYSTEMD_USER_UNIT_DIR}\")
")

include(${PROJECT_SOURCE_DIR}/cmake/GedenkorManual.cmake)
