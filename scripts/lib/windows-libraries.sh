# Sourced by the scripts that lay out the Windows program as the release does.

# Copies into folder $1 what veilgate.exe loads that Windows does not bring, from Qt for Windows
# at $2: Qt's libraries, its platform and style plugins (in platforms\ and styles\, where the
# program's fixed Qt paths look) and MinGW's shared runtime.
copy_windows_libraries() {
    local folder=$1 qt=$2 dll
    mkdir -p "$folder/platforms" "$folder/styles"
    cp "$qt"/bin/Qt6{Core,Gui,Widgets}.dll "$folder/"
    cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
    cp "$qt/plugins/styles/qmodernwindowsstyle.dll" "$folder/styles/"
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$folder/"
    done
}
