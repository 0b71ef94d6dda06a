# lindral_add_library(<name> <SHARED|STATIC> SOURCES <files> [PUBLIC <libs>] [PRIVATE <libs>])
# One folder's target: its sources listed in its CMakeLists.txt, its headers included as
# <folder/Header.h> from the lindral/ folder, shared libraries versioned with the project.
function(lindral_add_library name kind)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${name} ${kind} ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/lindral>)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    if(kind STREQUAL "SHARED")
        set_target_properties(${name} PROPERTIES
            VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
        install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    else()
        # Linked into shared libraries as well as programs.
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    if(ARG_PUBLIC MATCHES "Qt6::" OR ARG_PRIVATE MATCHES "Qt6::")
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()
