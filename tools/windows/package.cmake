# The Windows program's resources and what its installer and portable zip hold: the program,
# the Qt and runtime libraries of the kit beside it, the shipped database and report
# definition in share/ (copied into the user's %APPDATA% on a first start), Qt's Japanese
# catalogues. `cmake --install` puts it together; tools/windows/make-installer.sh packs it.
configure_file(${CMAKE_SOURCE_DIR}/data/windows/zeltamora.rc.in ${CMAKE_BINARY_DIR}/windows/zeltamora.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/windows/zeltamora.rc PROPERTIES OBJECT_DEPENDS ${ZELTAMORA_ICO})
add_dependencies(zeltamora window_icon)

set(kit_bin ${ZELTAMORA_WINDOWS_KIT}/prefix/bin)
set(kit_plugins ${ZELTAMORA_WINDOWS_KIT}/prefix/plugins)
install(TARGETS zeltamora RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/package/qvzelta.nx1 ${CMAKE_SOURCE_DIR}/data/WalkRecord.rav
        DESTINATION share)
install(FILES ${CMAKE_SOURCE_DIR}/data/windows/qt.conf ${ZELTAMORA_ICO} DESTINATION .)
foreach(dll Qt6Core Qt6Gui Qt6Widgets Qt6Sql Qt6PrintSupport Qt6Charts sqlite3
            libexpat-1 zlib1 libstdc++-6 libgcc_s_seh-1 libwinpthread-1)
    install(FILES ${kit_bin}/${dll}.dll DESTINATION .)
endforeach()
foreach(plugin platforms/qwindows sqldrivers/qsqlite styles/qwindowsvistastyle
               imageformats/qico imageformats/qgif)
    get_filename_component(folder ${plugin} DIRECTORY)
    install(FILES ${kit_plugins}/${plugin}.dll DESTINATION plugins/${folder})
endforeach()
# Qt's own Japanese (buttons of its dialogs, the print dialog): the same 6.4 catalogues Debian
# ships, which hold no code.
install(FILES /usr/share/qt6/translations/qtbase_ja.qm DESTINATION translations)
# The kit's libraries keep their symbols for the tests' stack traces (libstdc++ alone 23 MB);
# what ships is stripped with them, as --strip does the program.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE shipped \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
        foreach(dll IN LISTS shipped)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")
