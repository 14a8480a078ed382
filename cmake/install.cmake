# What `make install` and the Debian package lay down, under the prefix: the
# program, its data folder (the book and a sample configuration, where the
# program looks when the working directory lacks them), the man page and the
# plugin file by which XBoard lists installed engines. The Makefile's
# uninstall target names the same files.
install(TARGETS kestrove RUNTIME DESTINATION ${KESTROVE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/kestrove_openings.txt ${PROJECT_SOURCE_DIR}/data/kestrove.ini
        DESTINATION ${KESTROVE_INSTALL_DATADIR})

# The man page, generated with the project's name and version and the
# search's signature (bench/signature) in its example of `kestrove bench`.
file(STRINGS ${PROJECT_SOURCE_DIR}/bench/signature KESTROVE_SIGNATURE LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/signature)
configure_file(${PROJECT_SOURCE_DIR}/doc/kestrove.6.in ${PROJECT_BINARY_DIR}/kestrove.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kestrove.6 DESTINATION share/man/man6)

# XBoard's plugin file: its fixed header line, the command that starts the
# engine, the variants it plays. The header is XBoard's own identifying
# phrase for such files with the format's version; XBoard reads it with a
# fixed pattern and skips a file whose first line differs, so the template
# keeps it letter for letter. The command is the installed program's full path,
# which works whether or not the prefix's games folder is on the PATH.
set(KESTROVE_INSTALLED_PROGRAM ${CMAKE_INSTALL_PREFIX}/${KESTROVE_INSTALL_BINDIR}/kestrove)
configure_file(${PROJECT_SOURCE_DIR}/doc/kestrove.eng.in ${PROJECT_BINARY_DIR}/kestrove.eng @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kestrove.eng DESTINATION share/games/plugins/xboard)
