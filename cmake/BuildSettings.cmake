# Build settings that every build sharing settings files must agree on.
set(QMV_CIPHER_KEY "KORMUND" CACHE STRING "Key of the settings-file string cipher")
set(QMV_DEFAULT_SETUP_PASSWORD "Pelto" CACHE STRING "Administrator password before the first change")
set(QMV_DEFAULT_SMTP_SERVER "localhost" CACHE STRING "SMTP server used when the settings name none")
set(QMV_DEFAULT_RECIPIENT "root@localhost" CACHE STRING "Alarm recipient used when the settings name none")

configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in
               ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
