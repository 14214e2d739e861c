# vistel_translator(name SOURCES ... [LIBS ...])
# A translator add-on: an object library <name>_objects (which fuzzers and
# tests may link directly) and the MODULE library <name>.so built from it,
# put where the roster finds it (<build>/lib/vistel/translators) and
# installed beside the program. Include this file from a translator's
# CMakeLists.txt (folders are added in name order, so it cannot rely on
# translators/common being read first).
include_guard(GLOBAL)

function(vistel_translator name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name}_objects OBJECT ${arg_SOURCES})
    target_compile_options(${name}_objects PRIVATE ${VISTEL_WARNINGS} -fvisibility=hidden)
    target_link_libraries(${name}_objects PUBLIC vistel_translator_common ${arg_LIBS})
    add_library(${name} MODULE $<TARGET_OBJECTS:${name}_objects>)
    target_link_libraries(${name} PRIVATE vistel_translator_common ${arg_LIBS})
    set_target_properties(${name} PROPERTIES PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/vistel/translators)
    if(NOT VISTEL_SANITIZE OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    install(TARGETS ${name} LIBRARY DESTINATION lib/vistel/translators)
    set_property(GLOBAL APPEND PROPERTY VISTEL_TRANSLATORS ${name})
endfunction()
