# Runs the Windows test programs under Wine, through ctest like every other test. Each build
# keeps its own Wine prefix; scripts/testing/windows prepares it once.
find_program(VEILGATE_WINE NAMES wine wine64)
if(VEILGATE_WINE)
    set(VEILGATE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    # With Qt, the programs load Qt's libraries, its plugins and the shared MinGW runtime from
    # where they lie on this machine.
    set(VEILGATE_WINE_PATH "")
    set(VEILGATE_WINE_QT_PLUGINS "")
    if(QT_TOOLCHAIN_RELOCATABLE_INSTALL_PREFIX)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
            OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
            OUTPUT_VARIABLE pthread OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(folders ${QT_TOOLCHAIN_RELOCATABLE_INSTALL_PREFIX}/bin)
        foreach(file IN ITEMS ${runtime} ${pthread})
            get_filename_component(folder ${file} DIRECTORY)
            get_filename_component(folder ${folder} REALPATH)
            list(APPEND folders ${folder})
        endforeach()
        list(TRANSFORM folders PREPEND "Z:")
        string(REPLACE "/" "\\" VEILGATE_WINE_PATH "${folders}")
        set(VEILGATE_WINE_QT_PLUGINS "Z:${QT_TOOLCHAIN_RELOCATABLE_INSTALL_PREFIX}/plugins")
        string(REPLACE "/" "\\" VEILGATE_WINE_QT_PLUGINS "${VEILGATE_WINE_QT_PLUGINS}")
    endif()
    # Wine stores Korean file names only under a Korean UTF-8 locale: one of the build's own.
    set(VEILGATE_WINE_LOCALES ${CMAKE_BINARY_DIR}/locale)
    if(NOT EXISTS ${VEILGATE_WINE_LOCALES}/ko_KR.UTF-8)
        file(MAKE_DIRECTORY ${VEILGATE_WINE_LOCALES})
        execute_process(COMMAND localedef -i ko_KR -f UTF-8 ${VEILGATE_WINE_LOCALES}/ko_KR.UTF-8
            RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
    endif()
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                         WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
else()
    message(STATUS "Wine not found: the Windows tests are built but cannot run here")
endif()
