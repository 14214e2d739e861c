# Build helpers shared by every folder of the tree.

set(VISTEL_WARNINGS -Wall -Wextra -Wno-multichar)
if(VISTEL_WERROR)
    list(APPEND VISTEL_WARNINGS -Werror)
endif()

if(VISTEL_SANITIZE)
    list(JOIN VISTEL_SANITIZE "," vistelSanitizers)
    add_compile_options(-fsanitize=${vistelSanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${vistelSanitizers})
endif()

# The fuzz build instruments every library for coverage, so that fuzz targets
# link the very objects the program uses.
if(VISTEL_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Where test data shared with the project lives (../shared/testdata beside the checkout).
get_filename_component(VISTEL_TESTDATA_DIR "${CMAKE_SOURCE_DIR}/../shared/testdata" REALPATH)

# The public headers of the platform API: the only headers the program
# includes. The kits never link this: each sees only the public headers its
# own libraries declare (HEADERS) and those of the libraries it links.
add_library(vistel_headers INTERFACE)
target_include_directories(vistel_headers INTERFACE ${CMAKE_SOURCE_DIR}/platform/include)

# vistel_library(name SOURCES ... [HEADERS ...] [LIBS ...] [PRIVATE_LIBS ...])
# A static library of the platform with the house warnings. HEADERS are the
# public headers (in platform/include) that it implements: they go into a
# folder of links of its own, which its users (and only they) see.
function(vistel_library name)
    cmake_parse_arguments(arg "" "" "SOURCES;HEADERS;LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${arg_SOURCES})
    target_compile_options(${name} PRIVATE ${VISTEL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${arg_LIBS} PRIVATE ${arg_PRIVATE_LIBS})
    if(arg_HEADERS)
        vistel_public_headers(${name} ${arg_HEADERS})
    endif()
endfunction()

# vistel_public_headers(target header...)
# Declares that target implements these headers of platform/include.
function(vistel_public_headers name)
    set(folder ${CMAKE_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${folder})
    foreach(header ${ARGN})
        set(source ${CMAKE_SOURCE_DIR}/platform/include/${header})
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "${name} declares ${header}, which platform/include does not hold")
        endif()
        file(CREATE_LINK ${source} ${folder}/${header} SYMBOLIC COPY_ON_ERROR)
        set_property(GLOBAL APPEND PROPERTY VISTEL_HEADER_OWNERS "${header}=${name}")
    endforeach()
    get_target_property(type ${name} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${name} INTERFACE ${folder})
    else()
        target_include_directories(${name} PUBLIC ${folder})
    endif()
endfunction()

# vistel_program_library(name SOURCES ... [USES ...] [KITS ...])
# A static library of the program. USES are the program's lower folders'
# libraries; KITS are the platform libraries it links, for their code only:
# their headers stay invisible, the program sees platform/include.
function(vistel_program_library name)
    cmake_parse_arguments(arg "" "" "SOURCES;USES;KITS" ${ARGN})
    add_library(${name} STATIC ${arg_SOURCES})
    target_compile_options(${name} PRIVATE ${VISTEL_WARNINGS})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    set(kits)
    foreach(kit ${arg_KITS})
        list(APPEND kits $<LINK_ONLY:${kit}>)
    endforeach()
    target_link_libraries(${name} PUBLIC vistel_headers ${arg_USES} ${kits})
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

# vistel_header_subset(name header...)
# An interface library that makes only these headers of platform/include
# visible, for a documented exception to the layering.
function(vistel_header_subset name)
    set(folder ${CMAKE_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${folder})
    foreach(header ${ARGN})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/platform/include/${header} ${folder}/${header}
            SYMBOLIC COPY_ON_ERROR)
    endforeach()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${folder})
endfunction()

# vistel_fuzz_target(name SOURCES ... [LIBS ...])
# A libFuzzer program (the fuzz preset, clang).
function(vistel_fuzz_target name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_compile_options(${name} PRIVATE ${VISTEL_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${arg_LIBS})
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
    # The shared fixtures (tests/support) are there for every test.
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    target_link_libraries(${name} PRIVATE vistel_headers ${arg_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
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
