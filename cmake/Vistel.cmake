# Build helpers shared by every folder of the tree.

set(VISTEL_WARNINGS -Wall -Wextra -Wno-multichar)

if(VISTEL_SANITIZE)
    list(JOIN VISTEL_SANITIZE "," vistelSanitizers)
    add_compile_options(-fsanitize=${vistelSanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${vistelSanitizers})
endif()

# Where test data shared with the project lives (../shared/testdata beside the checkout).
get_filename_component(VISTEL_TESTDATA_DIR "${CMAKE_SOURCE_DIR}/../shared/testdata" REALPATH)

# The public headers of the platform API: the only headers the program includes.
add_library(vistel_headers INTERFACE)
target_include_directories(vistel_headers INTERFACE ${CMAKE_SOURCE_DIR}/platform/include)

# vistel_library(name SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
# A static library of the tree with the house warnings and the public headers.
function(vistel_library name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${arg_SOURCES})
    target_compile_options(${name} PRIVATE ${VISTEL_WARNINGS})
    target_link_libraries(${name} PUBLIC vistel_headers ${arg_LIBS} PRIVATE ${arg_PRIVATE_LIBS})
endfunction()

# vistel_single_header(name header)
# An interface library that makes exactly one header visible, through a
# folder of its own in the build tree that holds a link to it.
function(vistel_single_header name header)
    get_filename_component(leaf ${header} NAME)
    set(folder ${CMAKE_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${header} ${folder}/${leaf} SYMBOLIC COPY_ON_ERROR)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${folder})
endfunction()

# vistel_test(name LABELS label... SOURCES ... [LIBS ...])
# A GoogleTest program registered with CTest under the given labels
# (platform, program, e2e; threads marks tests the ThreadSanitizer build runs).
function(vistel_test name)
    cmake_parse_arguments(arg "" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_compile_options(${name} PRIVATE ${VISTEL_WARNINGS})
    target_compile_definitions(${name} PRIVATE
        VISTEL_TESTDATA_DIR="${VISTEL_TESTDATA_DIR}"
        VISTEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        VISTEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}")
    if(arg_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
endfunction()

# Adds every folder below `root` that holds a CMakeLists.txt and whose parent
# folders do not (only leaf folders carry build files there).
function(vistel_add_leaf_folders root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(list ${lists})
        get_filename_component(folder ${list} DIRECTORY)
        add_subdirectory(${folder})
    endforeach()
endfunction()
