# Installation and the Debian package.
#
# The layout is fixed, as the desktop entries and the user unit name the
# programs by their installed paths: one program folder in /opt holding every
# program with what it expects beside itself (languages, board models, driver
# images, the port-I/O library), the machine descriptions, the site's default
# settings in /etc/qmv-orvesta, links in /usr/bin, the menu and autostart
# entries, the user unit and the icon. Destinations are absolute: `cmake --install` puts them
# in place, `DESTDIR=/some/root cmake --install` stages them, and CPack packs
# the staged tree.
if(NOT TARGET qmv_orvesta)
  return()
endif()

set(QMV_PROGRAM_FOLDER /opt/qmv-orvesta)
set(QMV_PACKAGE_NAME qmv-orvesta)
set(QMV_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(QMV_PACKAGE_MAINTAINER "QMV ORVESTA developers <maintainers@qmv-orvesta.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

# ---- The program folder ------------------------------------------------------

# The installed folder is read-only (0555, set last): the monitor then writes
# its data log to the user's state folder, root's included, since a folder
# without any write bit counts as read-only for every user. Installing again
# over it opens it first.
install(CODE "if(IS_DIRECTORY \"\$ENV{DESTDIR}${QMV_PROGRAM_FOLDER}\")
  file(CHMOD \"\$ENV{DESTDIR}${QMV_PROGRAM_FOLDER}\" DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()")

install(TARGETS qmv_orvesta qmv_raidinfo qmv_post qmv_modelselect qmv_startjob qmv_plot
        RUNTIME DESTINATION ${QMV_PROGRAM_FOLDER})
install(TARGETS qmv_portio LIBRARY DESTINATION ${QMV_PROGRAM_FOLDER})
# The window system, loaded from the program's real folder when a display is used.
if(TARGET qmv_ui_fltk)
  install(TARGETS qmv_ui_fltk LIBRARY DESTINATION ${QMV_PROGRAM_FOLDER})
endif()
# One driver image per system generation's folder, as in the build's folder.
foreach(folder x64 XP Vista Windows7)
  install(TARGETS qmv_zendrel LIBRARY DESTINATION ${QMV_PROGRAM_FOLDER}/${folder})
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/lang/ DESTINATION ${QMV_PROGRAM_FOLDER}/Lang)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/models/ DESTINATION ${QMV_PROGRAM_FOLDER}/Model)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/machines DESTINATION ${QMV_PROGRAM_FOLDER})
install(FILES ${CMAKE_BINARY_DIR}/tools/startjob/CPAU.exe DESTINATION ${QMV_PROGRAM_FOLDER})

# Links: the monitor's name without the blank beside it, and the programs'
# names in /usr/bin. The targets are absolute, so a staged tree points at the
# installed place.
set(QMV_COMMAND_LINKS
    "qmv-orvesta=QMV ORVESTA" "qmv-raidinfo=RaidInfo" "qmv-post=qmv-post"
    "qmv-modelselect=ModelSelect" "qmv-startjob=Startjob" "qmv-plot=qmv-plot")
set(link_code "set(root \"\$ENV{DESTDIR}\")\n")
string(APPEND link_code "file(MAKE_DIRECTORY \"\${root}/usr/bin\")\n")
string(APPEND link_code
       "file(CREATE_LINK \"QMV ORVESTA\" \"\${root}${QMV_PROGRAM_FOLDER}/qmv-orvesta\" SYMBOLIC)\n")
foreach(entry IN LISTS QMV_COMMAND_LINKS)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 command)
  list(GET pair 1 program)
  string(APPEND link_code
         "file(CREATE_LINK \"${QMV_PROGRAM_FOLDER}/${program}\" \"\${root}/usr/bin/${command}\" SYMBOLIC)\n")
endforeach()
install(CODE "${link_code}")

# Files for the program folder are installed above this rule.
install(CODE "file(CHMOD \"\$ENV{DESTDIR}${QMV_PROGRAM_FOLDER}\" DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)")

# ---- Desktop, autostart, user unit, documents --------------------------------

install(FILES ${QMV_PACKAGING_DIR}/qmv-orvesta.desktop DESTINATION /usr/share/applications)
install(FILES ${QMV_PACKAGING_DIR}/qmv-orvesta-autostart.desktop
        DESTINATION /etc/xdg/autostart RENAME qmv-orvesta.desktop)
install(FILES ${QMV_PACKAGING_DIR}/qmv-orvesta.service DESTINATION /usr/lib/systemd/user)
install(FILES ${QMV_PACKAGING_DIR}/qmv-orvesta.svg
        DESTINATION /usr/share/icons/hicolor/scalable/apps)
# The default settings for a user's first start: this computer's model, which
# the administrator may change or replace (qmv-modelselect /opt/qmv-orvesta/).
install(FILES ${CMAKE_SOURCE_DIR}/models/host.ini DESTINATION /etc/qmv-orvesta
        RENAME defaults.ini)
# The administrator's sensor mapping: comments only, so the built-in one holds.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/sensors.conf DESTINATION /etc/qmv-orvesta)

set(QMV_DEB_VERSION ${PROJECT_VERSION}-1)
set(QMV_DOC_DIR /usr/share/doc/${QMV_PACKAGE_NAME})
set(QMV_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(${QMV_PACKAGING_DIR}/changelog.Debian.in ${QMV_PACKAGING_OUT}/changelog.Debian @ONLY)
set(QMV_MANUAL_PAGES qmv-orvesta.1 qmv-raidinfo.1 qmv-post.1 qmv-modelselect.1 qmv-startjob.1
    qmv-plot.1)
foreach(page IN LISTS QMV_MANUAL_PAGES)
  configure_file(${QMV_PACKAGING_DIR}/${page} ${QMV_PACKAGING_OUT}/${page} COPYONLY)
endforeach()
# Compressed as Debian's tools do: best compression, no name or time stamp.
foreach(file changelog.Debian ${QMV_MANUAL_PAGES})
  add_custom_command(
    OUTPUT ${QMV_PACKAGING_OUT}/${file}.gz
    COMMAND gzip -9nfk ${QMV_PACKAGING_OUT}/${file}
    DEPENDS ${QMV_PACKAGING_OUT}/${file}
    VERBATIM)
  list(APPEND QMV_COMPRESSED_DOCS ${QMV_PACKAGING_OUT}/${file}.gz)
endforeach()
add_custom_target(qmv_package_docs ALL DEPENDS ${QMV_COMPRESSED_DOCS})
install(FILES ${QMV_PACKAGING_DIR}/copyright ${QMV_PACKAGING_OUT}/changelog.Debian.gz
              ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/metrics.md
              ${CMAKE_SOURCE_DIR}/docs/machines.md
        DESTINATION ${QMV_DOC_DIR})
# Alerting rules for the metrics file, for a fleet's monitoring server.
install(FILES ${QMV_PACKAGING_DIR}/qmv-orvesta.rules.yml DESTINATION ${QMV_DOC_DIR}/examples)
list(TRANSFORM QMV_MANUAL_PAGES PREPEND ${QMV_PACKAGING_OUT}/ OUTPUT_VARIABLE pages)
list(TRANSFORM pages APPEND .gz)
install(FILES ${pages} DESTINATION /usr/share/man/man1)
install(FILES ${QMV_PACKAGING_DIR}/lintian-overrides
        DESTINATION /usr/share/lintian/overrides RENAME ${QMV_PACKAGE_NAME})

# ---- The Debian package --------------------------------------------------------

set(CPACK_GENERATOR DEB)
# Absolute destinations: packed from a DESTDIR install.
set(CPACK_SET_DESTDIR ON)
# Nothing is installed relative to it; /usr is in the package anyway.
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME ${QMV_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QMV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hardware health monitor with tray icon, alarms and RAID watch")
set(CPACK_PACKAGE_DESCRIPTION
    "QMV ORVESTA samples temperatures, fan speeds, voltages and RAID state,
shows them in a small window and raises alarms (popup, window, e-mail, data
log, blinking tray icon) when a reading leaves its window. The suite also
holds RaidInfo, qmv-post and the installation tools ModelSelect and
Startjob. It starts in the tray at login; a systemd user unit runs it
without windows, its events going to the journal.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QMV_PACKAGE_MAINTAINER}")
# Shared libraries from dpkg-shlibdeps. What the programs use without linking
# it is named here: libcurl (opened when the first mail goes out), the
# captions' fonts, and the folder opener.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# A release package is packed tight; a test build's is packed fast.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
else()
  set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
endif()
# The autostart entry and the site's default settings live in /etc: a local
# change survives an upgrade.
file(WRITE ${QMV_PACKAGING_OUT}/conffiles
     "/etc/qmv-orvesta/defaults.ini\n/etc/qmv-orvesta/sensors.conf\n/etc/xdg/autostart/qmv-orvesta.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${QMV_PACKAGING_OUT}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# ---- The installed package, started as a user's session would -------------------

if(QMV_TESTS)
  add_test(NAME InstalledPackage.StartsFromAutostartAndUserUnit
           COMMAND ${CMAKE_SOURCE_DIR}/tests/package/installed_package_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_CPACK_COMMAND})
  # The monitor's single-instance lock is machine-wide.
  set_tests_properties(InstalledPackage.StartsFromAutostartAndUserUnit
                       PROPERTIES RUN_SERIAL TRUE TIMEOUT 600)
  # The shipped alerting rules load, and fire on series shaped like the
  # metrics file's (promtool from Debian's prometheus package).
  add_test(NAME AlertingRules.PassPromtool
           COMMAND promtool check rules ${QMV_PACKAGING_DIR}/qmv-orvesta.rules.yml)
  add_test(NAME AlertingRules.FireOnTheMetricsFileSeries
           COMMAND promtool test rules ${CMAKE_SOURCE_DIR}/tests/package/rules_test.yml)
endif()
