# The last step of the program's installation, after every file is in place: the installation's
# settings file goes into the prefix's machine settings folder (kept when an administrator has
# one there already), and the prefix is recorded as this machine's local installation in its
# machine hive, so that the installed program starts as the local installation; the desktop's
# caches of the prefix's document type and desktop entry are made. A staged install
# (DESTDIR) cannot record the final path: the package does it when it is installed on the
# machine, with the command printed here (README, "Installing").
install(CODE "
string(REGEX REPLACE \"(.)/+$\" \"\\\\1\" lindral_prefix \"\${CMAKE_INSTALL_PREFIX}\")
# The machine's files of a system prefix lie in /etc and /var, those of any other in the prefix.
if(lindral_prefix STREQUAL \"/usr\" OR lindral_prefix STREQUAL \"/usr/local\")
    set(lindral_etc \"/etc/lindral\")
elseif(lindral_prefix STREQUAL \"/\")
    set(lindral_etc \"/etc/lindral\")
else()
    set(lindral_etc \"\${lindral_prefix}/etc/lindral\")
endif()
set(lindral_ini \"\$ENV{DESTDIR}\${lindral_etc}/Lindral.ini\")
if(NOT EXISTS \"\${lindral_ini}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${lindral_etc}\")
    file(COPY_FILE \"${PROJECT_SOURCE_DIR}/lindral/res/install/Lindral.ini\" \"\${lindral_ini}\")
    message(STATUS \"Installing: \${lindral_ini}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${lindral_ini}\")
endif()
set(lindral_register \"\${lindral_prefix}/${LINDRAL_INSTALL_PRIVATE_LIBDIR}/register-installation\")
if(NOT \"\$ENV{DESTDIR}\" STREQUAL \"\")
    message(STATUS \"Staged install: record the local installation on the target machine: \"
                   \"\${lindral_register} \${lindral_prefix}\")
else()
    execute_process(COMMAND \"\${CMAKE_COMMAND}\" -E env --unset=LINDRAL_REGISTRY_DIR
                            --unset=LINDRAL_PROGRAM_DIR
                            \"\${lindral_register}\" \"\${lindral_prefix}\"
                    RESULT_VARIABLE lindral_result OUTPUT_VARIABLE lindral_output
                    ERROR_VARIABLE lindral_output)
    if(NOT lindral_result EQUAL 0)
        message(FATAL_ERROR \"Recording the local installation failed: \${lindral_output}\")
    endif()
    message(STATUS \"Recorded the local installation: \${lindral_prefix}\")
    # The desktop reads document types and their programs from caches, which a package's
    # triggers refresh; a plain install does it here.
    foreach(lindral_cache \"update-mime-database;mime\" \"update-desktop-database;applications\")
        list(GET lindral_cache 0 lindral_tool)
        list(GET lindral_cache 1 lindral_folder)
        unset(lindral_tool_path)
        find_program(lindral_tool_path \${lindral_tool} NO_CACHE)
        if(lindral_tool_path)
            execute_process(COMMAND \"\${lindral_tool_path}\"
                                    \"\${lindral_prefix}/${CMAKE_INSTALL_DATADIR}/\${lindral_folder}\"
                            OUTPUT_QUIET ERROR_QUIET)
        endif()
    endforeach()
endif()
")
