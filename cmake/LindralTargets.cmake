# lindral_add_library(<name> <SHARED|STATIC> SOURCES <files> [PUBLIC <libs>] [PRIVATE <libs>])
# One folder's target: its sources listed in its CMakeLists.txt, its headers included as
# <folder/Header.h> from the lindral/ folder, shared libraries versioned with the project.
function(lindral_add_library name kind)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    # The program's own libraries (under lindral/) serve no other program or plug-in; linked
    # statically the program starts without loading and binding a dozen more libraries. The
    # event bus stays shared: its registries and vocabulary are built before the globals of
    # whatever uses it, which only a library loaded before its users can promise.
    if(LINDRAL_STATIC_PROGRAM_LIBS AND kind STREQUAL "SHARED"
       AND CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/lindral(/|$)"
       AND NOT CMAKE_CURRENT_SOURCE_DIR STREQUAL "${PROJECT_SOURCE_DIR}/lindral/model/bus")
        set(kind STATIC)
    endif()
    add_library(${name} ${kind} ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/lindral>)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    if(kind STREQUAL "SHARED")
        set_target_properties(${name} PROPERTIES
            VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
        install(TARGETS ${name} LIBRARY DESTINATION ${LINDRAL_INSTALL_PRIVATE_LIBDIR})
    else()
        # Linked into shared libraries as well as programs.
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    if(ARG_PUBLIC MATCHES "Qt6::" OR ARG_PRIVATE MATCHES "Qt6::")
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# lindral_write_version_record(<target> VERSION <a.b.c.d> DESCRIPTION <text>
#                              [PRODUCT_NAME <text>] [PRODUCT_VERSION <text>])
# ELF files carry no version resource that another program could read, so the build writes
# "<file>.version" beside the target's file: the four numbers of the file version, then the ten
# standard strings as Name=value, which the environment check reads.
function(lindral_write_version_record target)
    cmake_parse_arguments(ARG "" "VERSION;DESCRIPTION;PRODUCT_NAME;PRODUCT_VERSION" "" ${ARGN})
    if(NOT ARG_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
        message(FATAL_ERROR "lindral_write_version_record(${target}): VERSION needs four numbers")
    endif()
    if(NOT ARG_PRODUCT_NAME)
        set(ARG_PRODUCT_NAME "Tevo Lindral")
    endif()
    if(NOT ARG_PRODUCT_VERSION)
        set(ARG_PRODUCT_VERSION ${ARG_VERSION})
    endif()
    string(JOIN "\n" content
        "${ARG_VERSION}"
        "Comments="
        "CompanyName=Tevo"
        "FileDescription=${ARG_DESCRIPTION}"
        "FileVersion=${ARG_VERSION}"
        "InternalName=${target}"
        "LegalCopyright="
        "LegalTrademarks="
        "OriginalFilename=$<TARGET_FILE_NAME:${target}>"
        "ProductName=${ARG_PRODUCT_NAME}"
        "ProductVersion=${ARG_PRODUCT_VERSION}"
        "")
    file(GENERATE OUTPUT "$<TARGET_FILE:${target}>.version" CONTENT "${content}")
endfunction()

# lindral_bind_platform_libraries_first(<target>)
# The loader binds every symbol by searching the program's libraries in the order of its needed
# entries, which the link line sets: the project's own libraries come first there, so each of the
# thousands of bindings that Qt and the C++ runtime make among themselves at start-up searches
# all of them in vain before it reaches its own. Named first, Qt's libraries and the C++ and C
# runtimes answer those bindings before the project's libraries are searched at all; what the
# program itself binds is found as before. The sanitizer runtime must stay the first library, so
# sanitizer builds keep the linker's order.
function(lindral_bind_platform_libraries_first target)
    if(LINDRAL_SANITIZE)
        return()
    endif()
    target_link_options(${target} PRIVATE
        "LINKER:--push-state,--no-as-needed"
        "$<TARGET_FILE:Qt6::Widgets>" "$<TARGET_FILE:Qt6::Gui>" "$<TARGET_FILE:Qt6::DBus>"
        "$<TARGET_FILE:Qt6::Core>"
        "-l:libstdc++.so.6" "-l:libm.so.6" "-l:libc.so.6" "-l:libgcc_s.so.1"
        "LINKER:--pop-state")
endfunction()
