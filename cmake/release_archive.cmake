# A release archive (`make windows-zip`, `make linux-x86_64`,
# `make linux-aarch64`): one folder, kestrove-VERSION-SYSTEM-PROCESSOR,
# holding the program beside its opening book and a sample kestrove.ini,
# where the unpacked program finds them, with the README and the licence.
# Windows gets a zip, Linux a gzipped tar that keeps the program's execute
# permission. CMake packs both itself (no zip or tar program needed). A build
# for a processor level (KESTROVE_MARCH=x86-64-v3) names it:
# kestrove-VERSION-linux-x86_64-v3.
if(MINGW)
  set(KESTROVE_ARCHIVE_SYSTEM windows)
  set(KESTROVE_ARCHIVE_FORMAT zip)
  set(KESTROVE_ARCHIVE_FLAGS cf)
  set(KESTROVE_ARCHIVE_TAR_FORMAT --format=zip)
else()
  string(TOLOWER ${CMAKE_SYSTEM_NAME} KESTROVE_ARCHIVE_SYSTEM)
  set(KESTROVE_ARCHIVE_FORMAT tar.gz)
  set(KESTROVE_ARCHIVE_FLAGS czf)
  set(KESTROVE_ARCHIVE_TAR_FORMAT --format=gnutar)
endif()
set(KESTROVE_ARCHIVE_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
if(KESTROVE_MARCH)
  string(REGEX REPLACE "^x86-64-" "" KESTROVE_ARCHIVE_LEVEL ${KESTROVE_MARCH})
  string(APPEND KESTROVE_ARCHIVE_PROCESSOR -${KESTROVE_ARCHIVE_LEVEL})
endif()
set(KESTROVE_ARCHIVE_NAME kestrove-${PROJECT_VERSION}-${KESTROVE_ARCHIVE_SYSTEM}-${KESTROVE_ARCHIVE_PROCESSOR})
set(KESTROVE_ARCHIVE_STAGE ${PROJECT_BINARY_DIR}/archive-stage)
set(KESTROVE_ARCHIVE ${PROJECT_BINARY_DIR}/${KESTROVE_ARCHIVE_NAME}.${KESTROVE_ARCHIVE_FORMAT})
set(KESTROVE_ARCHIVE_FILES ${PROJECT_SOURCE_DIR}/data/kestrove_openings.txt ${PROJECT_SOURCE_DIR}/data/kestrove.ini
                           ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/COPYING)
# The archive's name, for `make` to print and the tests to find.
file(WRITE ${PROJECT_BINARY_DIR}/archive-name ${KESTROVE_ARCHIVE_NAME}.${KESTROVE_ARCHIVE_FORMAT}\n)
file(MAKE_DIRECTORY ${KESTROVE_ARCHIVE_STAGE})
# The program is shipped without its symbol table, which users have no use
# for; CMake finds the toolchain's own strip.
add_custom_command(
  OUTPUT ${KESTROVE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KESTROVE_ARCHIVE_NAME} ${KESTROVE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTROVE_ARCHIVE_NAME}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kestrove> ${KESTROVE_ARCHIVE_FILES} ${KESTROVE_ARCHIVE_NAME}
  COMMAND ${CMAKE_STRIP} ${KESTROVE_ARCHIVE_NAME}/$<TARGET_FILE_NAME:kestrove>
  COMMAND ${CMAKE_COMMAND} -E tar ${KESTROVE_ARCHIVE_FLAGS} ${KESTROVE_ARCHIVE} ${KESTROVE_ARCHIVE_TAR_FORMAT}
          ${KESTROVE_ARCHIVE_NAME}
  WORKING_DIRECTORY ${KESTROVE_ARCHIVE_STAGE}
  DEPENDS kestrove ${KESTROVE_ARCHIVE_FILES}
  COMMENT "Packing ${KESTROVE_ARCHIVE_NAME}.${KESTROVE_ARCHIVE_FORMAT}"
  VERBATIM)
add_custom_target(release_archive DEPENDS ${KESTROVE_ARCHIVE})
