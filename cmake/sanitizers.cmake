# Sanitized builds and fuzz targets, each in a build folder of its own.
#
# VEILGATE_SANITIZE: the sanitizers every target is built with, e.g. "address;undefined" or
# "thread". Any report ends the program (no recovery), so a report fails its test.
# VEILGATE_BUILD_FUZZ: the libFuzzer targets in fuzz/ (clang only); everything else is then
# instrumented for coverage as well, so the parsers the targets call are explored.
set(VEILGATE_SANITIZE "" CACHE STRING "Sanitizers to build with (address;undefined, thread)")
option(VEILGATE_BUILD_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VEILGATE_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzz targets need clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    list(APPEND VEILGATE_SANITIZE fuzzer-no-link)
    list(REMOVE_DUPLICATES VEILGATE_SANITIZE)
endif()

if(VEILGATE_SANITIZE)
    list(JOIN VEILGATE_SANITIZE "," sanitizers)
    add_compile_options(-fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${sanitizers})
endif()
