# cmake -P script: installs the whole product from BUILD_DIR into WORK_DIR/prefix as a packager
# does (cmake --install --prefix), checks that a Linux desktop finds everything it needs there and
# nothing that belongs to the tests, then starts the installed program once in a fresh home and
# checks that it came up without a complaint and wrote nothing into the installation's bin/ or
# share/. WEB_ENGINE tells whether the build has the web engine's module.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix "${WORK_DIR}/prefix ü")
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN}\n failed (${result}):\n${out}\n${err}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()
# Fails the test, after the other checks, unless the text equals (or, with MATCHES, matches) want.
function(expect got how want text)
    if(NOT "${got}" ${how} "${want}")
        message(SEND_ERROR "${text}")
    endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The components: the program's files without KESTO's development files, these without the
# program's, and nothing of the program left unsorted.
foreach(component lindral development Unspecified)
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix "${WORK_DIR}/${component}"
        --component ${component})
    file(GLOB_RECURSE files_${component} RELATIVE "${WORK_DIR}/${component}"
         "${WORK_DIR}/${component}/*")
endforeach()
foreach(file IN LISTS files_lindral)
    if(file MATCHES "^include/|^lib/cmake/|^lib/libkesto.so$")
        message(SEND_ERROR "a development file in the program's component: ${file}")
    endif()
endforeach()
foreach(file include/kesto/kesto.h lib/cmake/kesto/kestoConfig.cmake lib/libkesto.so)
    if(NOT file IN_LIST files_development)
        message(SEND_ERROR "not in the development component: ${file}")
    endif()
endforeach()
foreach(file IN LISTS files_development)
    if(NOT file MATCHES "^include/kesto/|^lib/cmake/kesto/|^lib/libkesto.so$")
        message(SEND_ERROR "not a development file, in the development component: ${file}")
    endif()
endforeach()
expect("${files_Unspecified}" STREQUAL "" "installed in no component: ${files_Unspecified}")

# The program, the control with its version record, the printing, network and engine modules,
# the data, the desktop.
set(private "${prefix}/lib/lindral")
set(wanted
    bin/lindral lib/lindral/lindral.version lib/lindral/register-installation
    lib/lindral/sitewalker.so lib/lindral/sitewalker.so.version lib/lindral/regsvr
    lib/lindral/liblindralprint.so lib/lindral/liblindralnetwork.so
    share/lindral/tvm/lindral.tvm share/lindral/tvm/listview.tvm
    share/lindral/resources/LXsplash.bmp share/lindral/resources/startup.html
    share/applications/lindral.desktop share/mime/packages/lindral.xml
    share/icons/hicolor/scalable/apps/lindral.svg share/icons/hicolor/48x48/apps/lindral.png
    share/metainfo/com.tevo.Lindral.metainfo.xml share/man/man1/lindral.1
    etc/lindral/Lindral.ini)
if(WEB_ENGINE)
    list(APPEND wanted lib/lindral/liblindralwebengine.so)
endif()
foreach(file IN LISTS wanted)
    if(NOT EXISTS "${prefix}/${file}")
        message(SEND_ERROR "not installed: ${file}")
    endif()
endforeach()
file(GLOB help_pages "${prefix}/share/lindral/lang/hlpLX20/*")
if(NOT help_pages)
    message(SEND_ERROR "no help pages in share/lindral/lang")
endif()
# Neither the stand-ins nor the test programs; the private libraries not in lib/.
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
foreach(file IN LISTS installed)
    if(file MATCHES "standin|_tests$|_test$|workbar_drag_source")
        message(SEND_ERROR "installed for tests: ${file}")
    endif()
    if(file MATCHES "^lib/lib(platform|lindral)")
        message(SEND_ERROR "a private library outside lib/lindral: ${file}")
    endif()
endforeach()
# bin/ holds programs only: executable ELF files.
file(GLOB in_bin "${prefix}/bin/*")
foreach(file IN LISTS in_bin)
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46" OR IS_DIRECTORY "${file}")
        message(SEND_ERROR "not a program, in bin/: ${file}")
    endif()
endforeach()
# Each installed file that has a RUNPATH has one, naming only the prefix's own library folders:
# the programs the private folder and KESTO's, the private files their own and KESTO's, KESTO
# none.
foreach(pair "bin/lindral|lib/lindral;lib" "lib/lindral/sitewalker.so|lib/lindral;lib"
             "lib/lindral/regsvr|lib/lindral;lib" "lib/lindral/register-installation|lib/lindral;lib"
             "lib/lindral/liblindralprint.so|lib/lindral;lib" "lib/libkesto.so|")
    string(REPLACE "|" ";" pair "${pair}")
    list(POP_FRONT pair file)
    execute_process(COMMAND readelf -d "${prefix}/${file}" OUTPUT_VARIABLE dynamic)
    string(REGEX MATCHALL "\\((RPATH|RUNPATH)\\)[^\n]*" paths "${dynamic}")
    list(LENGTH paths count)
    if(pair STREQUAL "")
        expect("${count}" EQUAL 0 "${file} has a RUNPATH: ${paths}")
        continue()
    endif()
    if(NOT count EQUAL 1 OR NOT paths MATCHES "RUNPATH")
        message(SEND_ERROR "${file}: not one RUNPATH: ${paths}")
        continue()
    endif()
    string(REGEX REPLACE ".*\\[(.*)\\].*" "\\1" entries "${paths}")
    string(REPLACE ":" ";" entries "${entries}")
    get_filename_component(origin "${prefix}/${file}" DIRECTORY)
    set(named "")
    foreach(entry IN LISTS entries)
        string(REPLACE "$ORIGIN" "${origin}" folder "${entry}")
        get_filename_component(folder "${folder}" ABSOLUTE)
        file(RELATIVE_PATH folder "${prefix}" "${folder}")
        list(APPEND named "${folder}")
    endforeach()
    expect("${named}" STREQUAL "${pair}" "${file} looks for libraries in ${named} (${entries})")
endforeach()
# What software centres read of the program is valid; the manual page formats without a warning.
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate --no-net
                            "${prefix}/share/metainfo/com.tevo.Lindral.metainfo.xml"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    expect("${result}" STREQUAL 0 "appstreamcli validate: ${out}")
    expect("${out}" MATCHES "lindral.desktop|Validation was successful" "appstreamcli: ${out}")
else()
    message(SEND_ERROR "appstreamcli is not installed (scripts/install-deps.sh)")
endif()
execute_process(COMMAND man --warnings -l "${prefix}/share/man/man1/lindral.1"
                RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
expect("${result}" STREQUAL 0 "man lindral.1 failed: ${warnings}")
expect("${warnings}" STREQUAL "" "man lindral.1 warns: ${warnings}")
expect("${page}" MATCHES "-cfg:.*-UnregServer" "the manual page lacks the switches:\n${page}")

# Every installed program and library finds its libraries from the prefix alone.
foreach(file bin/lindral lib/lindral/sitewalker.so lib/lindral/regsvr lib/lindral/liblindralprint.so
             lib/lindral/liblindralnetwork.so)
    execute_process(COMMAND ldd "${prefix}/${file}" OUTPUT_VARIABLE linked)
    if(linked MATCHES "not found" OR linked MATCHES "${BUILD_DIR}/bin/")
        message(SEND_ERROR "${file} does not find its libraries in the prefix:\n${linked}")
    endif()
endforeach()

# The control is registered in the installation's machine registry under its installed path; the
# machine hive lies in the prefix's writable machine place, not among the installed files.
if(EXISTS "${prefix}/registry")
    message(SEND_ERROR "the machine hive was written into the prefix's root")
endif()
file(READ "${prefix}/var/lib/lindral/machine.reg" machine_registry)
string(FIND "${machine_registry}" "${private}/sitewalker.so" registered)
if(registered EQUAL -1)
    message(SEND_ERROR "the control is not registered:\n${machine_registry}")
endif()
# The prefix is recorded as the local installation, and the installation's settings file lies
# in the machine settings folder.
file(REAL_PATH "${prefix}" real_prefix)
string(FIND "${machine_registry}" "\n\"Location\"=\"${real_prefix}\"\n" location)
expect("${location}" GREATER -1 "no Location of the prefix:\n${machine_registry}")
file(READ "${prefix}/etc/lindral/Lindral.ini" machine_settings)
expect("${machine_settings}" MATCHES "\\[Settings\\]\n(.*\n)?AutoShortcut=0\n"
       "the installation's settings: ${machine_settings}")

# The desktop entry is valid and starts the installed program on a document.
run(desktop-file-validate "${prefix}/share/applications/lindral.desktop")
if(NOT run_output STREQUAL "")
    message(SEND_ERROR "desktop-file-validate: ${run_output}")
endif()
file(READ "${prefix}/share/applications/lindral.desktop" entry)
string(FIND "${entry}" "\nExec=\"${prefix}/bin/lindral\" %f\n" exec_line)
string(FIND "${entry}" "\nMimeType=application/x-lindral-workplace;\n" type_line)
if(exec_line EQUAL -1 OR type_line EQUAL -1)
    message(SEND_ERROR "the entry does not start the program on the document type:\n${entry}")
endif()

# A file manager's view: with the prefix's share/ among the data folders, ".lxd" is the
# workplace document type and the desktop entry opens it.
set(home "${WORK_DIR}/home")
file(MAKE_DIRECTORY "${home}/data" "${home}/config" "${home}/cache")
run(update-mime-database "${prefix}/share/mime")
run(update-desktop-database "${prefix}/share/applications")
file(WRITE "${WORK_DIR}/x.lxd" "")
# xdg-mime splits its data folders at blanks too: the prefix's share/ is named by a link.
file(CREATE_LINK "${prefix}/share" "${WORK_DIR}/share" SYMBOLIC)
set(desktop_env ${CMAKE_COMMAND} -E env "HOME=${home}" "XDG_DATA_HOME=${home}/data"
    "XDG_CONFIG_HOME=${home}/config" "XDG_DATA_DIRS=${WORK_DIR}/share" XDG_CURRENT_DESKTOP=X-Generic)
run(${desktop_env} xdg-mime query filetype "${WORK_DIR}/x.lxd")
string(STRIP "${run_output}" type)
expect("${type}" STREQUAL application/x-lindral-workplace "xdg-mime query filetype: '${type}'")
run(${desktop_env} xdg-mime query default application/x-lindral-workplace)
string(STRIP "${run_output}" default)
expect("${default}" STREQUAL lindral.desktop "xdg-mime query default: '${default}'")

# The installed program once, offscreen in a fresh home: it ends by itself once started, as
# File/Exit ends it. A prompt (a missing or wrong control among them) would hold it until the
# time-out. It writes nothing into bin/ or share/. The administrator makes the prefix a central
# installation (README), whose first start makes the desktop shortcut.
run(${CMAKE_COMMAND} -E env --unset=LINDRAL_REGISTRY_DIR "${private}/register-installation" -u
    "${prefix}")
file(READ "${prefix}/var/lib/lindral/machine.reg" machine_registry)
string(FIND "${machine_registry}" "Location" location)
expect("${location}" EQUAL -1 "register-installation -u left the Location:\n${machine_registry}")
file(WRITE "${prefix}/etc/lindral/Lindral.ini" "[Settings]\nAutoShortcut=1\n")
file(GLOB_RECURSE before LIST_DIRECTORIES true "${prefix}/bin/*" "${prefix}/share/*")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "HOME=${home}" "XDG_DATA_HOME=${home}/data"
            "XDG_CONFIG_HOME=${home}/config" "XDG_CACHE_HOME=${home}/cache"
            --unset=LINDRAL_ROOT --unset=LINDRAL_PROGRAM_DIR --unset=LINDRAL_REGISTRY_DIR
            QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
            "LINDRAL_STARTUP_PROBE=${WORK_DIR}/started"
            "${prefix}/bin/lindral"
    TIMEOUT 60 RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("${result}" STREQUAL 0 "the installed program did not end by itself (${result}):\n${err}")
if(NOT EXISTS "${WORK_DIR}/started")
    message(SEND_ERROR "the installed program's main window never showed")
endif()
foreach(complaint "wrong version" "not installed" "did not load" "Cannot open" "No such file")
    string(FIND "${err}" "${complaint}" said)
    if(NOT said EQUAL -1)
        message(SEND_ERROR "the installed program says '${complaint}':\n${err}")
    endif()
endforeach()
file(GLOB_RECURSE after LIST_DIRECTORIES true "${prefix}/bin/*" "${prefix}/share/*")
expect("${before}" STREQUAL "${after}" "the program wrote below bin/ or share/")
# The first start's shortcut, before it moves to the desktop: a valid launcher of the installed
# program with the installed icon.
set(shortcut "${home}/data/lindral/Recent/Lindral_client.desktop")
if(NOT EXISTS "${shortcut}")
    message(SEND_ERROR "the first start of a central installation made no shortcut")
else()
    run(desktop-file-validate "${shortcut}")
    expect("${run_output}" STREQUAL "" "desktop-file-validate of the shortcut: ${run_output}")
    file(READ "${shortcut}" entry)
    string(FIND "${entry}" "\nExec=\"${prefix}/bin/lindral\"\n" exec_line)
    string(FIND "${entry}" "\nIcon=${prefix}/share/icons/hicolor/scalable/apps/lindral.svg\n" icon_line)
    if(exec_line EQUAL -1 OR icon_line EQUAL -1)
        message(SEND_ERROR "the shortcut does not start the installed program with its icon:\n${entry}")
    endif()
endif()
# It ended as File/Exit ends it.
file(READ "${home}/data/lindral/Lindral.ini" user_settings)
expect("${user_settings}" MATCHES "LindralClosedCorrectly=1" "not closed correctly:\n${user_settings}")
