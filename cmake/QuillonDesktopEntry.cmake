# Run at install time: writes share/applications/quillon.desktop from
# QUILLON_DESKTOP_TEMPLATE, its Exec naming the installed bin/quillon.

# A relative prefix is taken from the folder the install runs in, as the
# install itself takes it (the script's current binary folder).
set(quillon_program "${CMAKE_INSTALL_PREFIX}/bin/quillon")
cmake_path(ABSOLUTE_PATH quillon_program BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
if(quillon_program MATCHES "[\n\r]")
  message(FATAL_ERROR "The install prefix holds a line break: ${CMAKE_INSTALL_PREFIX}")
endif()

# A path with a character the Exec key reserves goes in double quotes, where
# '"', '`', '$' and '\' take a backslash. Then '%' is doubled (field codes)
# and every '\' doubled again, as the file's string values escape it.
set(quillon_exec "${quillon_program}")
if(quillon_exec MATCHES "[^A-Za-z0-9_./+,:@-]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quillon_exec "${quillon_exec}")
  set(quillon_exec "\"${quillon_exec}\"")
endif()
string(REPLACE "%" "%%" quillon_exec "${quillon_exec}")
string(REPLACE "\\" "\\\\" quillon_exec "${quillon_exec}")
set(QUILLON_DESKTOP_EXEC "${quillon_exec}")

set(quillon_entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/quillon.desktop")
message(STATUS "Installing: ${quillon_entry}")
configure_file("${QUILLON_DESKTOP_TEMPLATE}" "${quillon_entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${quillon_entry}")
