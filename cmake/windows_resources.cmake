# veilgate_add_windows_resources(TARGET): the program's manifest, icon (MAINICON) and version
# resource in a Windows executable.
function(veilgate_add_windows_resources target)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/res/veilgate.rc)
    if(MSVC)
        # The manifest comes from the resource script; the linker must not make one of its own.
        target_link_options(${target} PRIVATE /MANIFEST:NO)
    endif()
endfunction()
