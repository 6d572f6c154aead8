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
    # Warnings about code that is not ours, which the plain build keeps for ours: GCC 12 at -O1
    # with the instrumentation warns falsely inside libstdc++'s <regex> (its std::function
    # members "may be used uninitialized"), and under ThreadSanitizer of the fences in Boost.Asio's
    # handler blocks, which it does not model whether it warns or not.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
        if("thread" IN_LIST VEILGATE_SANITIZE)
            add_compile_options(-Wno-tsan)
        endif()
    endif()
endif()
