# The Windows archive (`make windows-zip`): one folder,
# kestrove-VERSION-windows-x86_64, holding kestrove.exe beside its opening
# book and a sample kestrove.ini, where the unpacked program finds them, with
# the README and the licence. CMake packs it itself (no zip program needed).
set(KESTROVE_ZIP_NAME kestrove-${PROJECT_VERSION}-windows-x86_64)
set(KESTROVE_ZIP_STAGE ${PROJECT_BINARY_DIR}/zip-stage)
set(KESTROVE_ZIP ${PROJECT_BINARY_DIR}/${KESTROVE_ZIP_NAME}.zip)
set(KESTROVE_ZIP_FILES ${PROJECT_SOURCE_DIR}/data/kestrove_openings.txt ${PROJECT_SOURCE_DIR}/data/kestrove.ini
                       ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/COPYING)
file(MAKE_DIRECTORY ${KESTROVE_ZIP_STAGE})
add_custom_command(
  OUTPUT ${KESTROVE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KESTROVE_ZIP_NAME} ${KESTROVE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTROVE_ZIP_NAME}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kestrove> ${KESTROVE_ZIP_FILES} ${KESTROVE_ZIP_NAME}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${KESTROVE_ZIP} --format=zip ${KESTROVE_ZIP_NAME}
  WORKING_DIRECTORY ${KESTROVE_ZIP_STAGE}
  DEPENDS kestrove ${KESTROVE_ZIP_FILES}
  COMMENT "Packing ${KESTROVE_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(windows_zip DEPENDS ${KESTROVE_ZIP})
