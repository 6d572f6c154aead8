# Runs the Windows test programs under Wine, through ctest like every other test. Each build
# keeps its own Wine prefix; scripts/test-windows prepares it once.
find_program(VEILGATE_WINE NAMES wine wine64)
if(VEILGATE_WINE)
    set(VEILGATE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                         WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
else()
    message(STATUS "Wine not found: the Windows tests are built but cannot run here")
endif()
