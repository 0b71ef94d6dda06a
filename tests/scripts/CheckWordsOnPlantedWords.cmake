# Copies the sources of the checked folders into WORK_DIR, checks that the word check passes on
# the copy as it is, then plants one line at a time that names a word a second way and checks that
# the check fails and names the file and line.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
foreach(folder platform sitewalker lindral)
    file(COPY ${SOURCE_DIR}/${folder} DESTINATION ${WORK_DIR}
         FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN "*.def")
endforeach()
file(COPY ${SOURCE_DIR}/scripts/check-words.sh DESTINATION ${WORK_DIR}/scripts)

function(run_check result_var output_var)
    execute_process(COMMAND ${BASH} ${WORK_DIR}/scripts/check-words.sh ${WORK_DIR}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} ${result} PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

run_check(result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The check fails on the unchanged copy:\n${output}")
endif()

# Each case: the file, the line planted at its end (@ for ;), and what the check must say of it.
# "label" is a key of the vocabulary, "tabs" a key that lindral/app/CChildFrame.cpp alone interns.
set(cases
    "lindral/panes/TabView.cpp|const sKey planted_key = sKey(\"label\")@|makes a word from its text"
    "lindral/panes/TabView.cpp|const sKey planted_key = sKey(\"planted.word\")@|makes a word from its text"
    "lindral/document/ObjectCore.cpp|bool planted(const sElement* e) { return e->is_of_type(sType(\"user\"))@ }|makes a word from its text"
    "lindral/dialogs/SubApplDialog.cpp|static const sKey planted_key(\"description\")@|makes a word from its text"
    "lindral/diagrams/sPainter.cpp|const sType planted_type{\"planted_type\"}@|makes a word from its text"
    "sitewalker/core/AllowedClasses.h|inline const sType planted_type = sType( \"symbol\")@|makes a word from its text"
    "platform/base/include/platform/Files.h|inline sKey planted_key() { return sKey{\"label\"}@ }|makes a word from its text"
    "lindral/panes/TabView.cpp|constexpr auto& planted_key = interned_word<sKey, \"label\">@|interns Key label, which Vocabulary.def holds"
    "lindral/panes/TabView.cpp|constexpr auto& planted_key = interned_word<sKey, \"tabs\">@|interns Key tabs, which lindral/app/CChildFrame.cpp interns too"
    "lindral/panes/TabView.h|inline constexpr auto& planted_key = interned_word<sKey, \"planted.word\">@|interns Key planted.word in a header")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    list(GET parts 2 verdict)
    string(REPLACE "@" ";" line "${line}")
    file(READ ${WORK_DIR}/${file} original)
    file(STRINGS ${WORK_DIR}/${file} lines)
    list(LENGTH lines count)
    math(EXPR planted_at "${count} + 1")
    file(APPEND ${WORK_DIR}/${file} "${line}\n")
    run_check(result output)
    file(WRITE ${WORK_DIR}/${file} "${original}")
    if(NOT result EQUAL 1)
        message(FATAL_ERROR "${file} with \"${line}\": the check exits ${result}, not 1:\n${output}")
    endif()
    string(FIND "${output}" "${file}:${planted_at}: ${verdict}" said)
    if(said EQUAL -1)
        message(FATAL_ERROR "${file} with \"${line}\": the check does not say "
                            "${file}:${planted_at}: ${verdict}:\n${output}")
    endif()
endforeach()

# The vocabulary's own folder builds its words from their texts, and a word made from a text
# held in a variable is no literal: the check passes on both.
file(APPEND ${WORK_DIR}/lindral/model/bus/sEvent.cpp "const sType planted_type = sType(\"planted\");\n")
file(APPEND ${WORK_DIR}/lindral/panes/TabView.cpp
     "sKey planted_key(const std::string& name) { return sKey(name.c_str()); }\n"
     "// sKey(\"label\") in a comment\n")
run_check(result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The vocabulary's folder, a text in a variable or a comment: the check "
                        "exits ${result}:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
