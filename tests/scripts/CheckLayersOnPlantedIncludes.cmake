# Copies the sources of the checked folders into WORK_DIR, checks that the layer check passes on
# the copy as it is, then plants one include against the layers at a time and checks that the
# check fails and names the file.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
foreach(folder kesto platform sitewalker lindral standins)
    file(COPY ${SOURCE_DIR}/${folder} DESTINATION ${WORK_DIR}
         FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
endforeach()
file(COPY ${SOURCE_DIR}/scripts/check-layers.sh DESTINATION ${WORK_DIR}/scripts)

function(run_check result_var output_var)
    execute_process(COMMAND ${BASH} ${WORK_DIR}/scripts/check-layers.sh ${WORK_DIR}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} ${result} PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

run_check(result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The check fails on the unchanged copy:\n${output}")
endif()

# Each case: the file, the line planted at its end, and what the check must say of it.
set(cases
    "lindral/document/ObjectCore.h|#include <app/CLindralDoc.h>|a higher layer"
    "lindral/model/bus/EventBus.h|#include \"../process/CoreObjectLinker.h\"|a higher layer"
    "lindral/dialogs/DialogHost.h|#include <diagrams/sCanvas.h>|a layer of its own rank"
    "lindral/shell/image/CPalette.cpp|#include <shell/CommandIds.h>|a higher layer"
    "sitewalker/core/AllowedClasses.h|#include <sitewalker/ui/AtomMenuTracking.h>|a higher layer"
    "platform/base/include/platform/Files.h|#include <com/ComPtr.h>|a higher layer"
    "kesto/src/Avl.cpp|#include <platform/Files.h>|a higher layer"
    "standins/journal/src/JournalFile.cpp|#include <standins/BackendStandin.h>|a higher layer"
    "standins/portal/src/PortalStandin.cpp|#include <standins/BackendSwitches.h>|a layer of its own rank"
    "standins/backend/src/BackendStandin.cpp|#include <model/bus/EventBus.h>|a higher layer"
    "standins/backend/server/CallText.cpp|#include <sitewalker/core/SitewalkerIds.h>|a higher layer"
    "sitewalker/core/AllowedClasses.h|#include <standins/JournalFile.h>|a layer beside the program"
    "lindral/backend/lxLink.cpp|#include <standins/BackendSwitches.h>|a layer beside the program")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    list(GET parts 2 verdict)
    file(READ ${WORK_DIR}/${file} original)
    file(APPEND ${WORK_DIR}/${file} "${line}\n")
    run_check(result output)
    file(WRITE ${WORK_DIR}/${file} "${original}")
    if(NOT result EQUAL 1)
        message(FATAL_ERROR "${file} with \"${line}\": the check exits ${result}, not 1:\n${output}")
    endif()
    string(FIND "${output}" "${file}:" at)
    string(FIND "${output}" "(${verdict};" said)
    if(at EQUAL -1 OR said EQUAL -1)
        message(FATAL_ERROR "${file} with \"${line}\": the check does not say ${verdict}:\n${output}")
    endif()
endforeach()

# A source folder that the table leaves out fails too.
file(WRITE ${WORK_DIR}/lindral/extra/Extra.cpp "#include <model/bus/EventBus.h>\n")
run_check(result output)
string(FIND "${output}" "lindral/extra/Extra.cpp: its folder is in no layer" said)
if(NOT result EQUAL 1 OR said EQUAL -1)
    message(FATAL_ERROR "A folder outside the table: the check exits ${result}:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
