# Sourced by the scripts that make the Windows release's files in its folder (dist/ or
# VEILGATE_DIST), scripts/release/package-windows and scripts/release/attach-signatures, by the one that checks
# them, scripts/release/check-build-record, and by scripts/release/build-qt-windows.

# Flags that a builder's environment would hand the compilers and the linker (CMake takes them
# into its cache), unseen by the build record: a release is built with the project's own.
refuse_build_flags() {
    local name given=()
    for name in CFLAGS CXXFLAGS CPPFLAGS LDFLAGS RCFLAGS ASMFLAGS; do
        [ -z "${!name:-}" ] || given+=("$name")
    done
    [ ${#given[@]} = 0 ] && return
    echo "Refused: ${given[*]} in the environment would reach the compilers or the linker of a" \
        "release build unrecorded; unset it." >&2
    exit 2
}

# The same on every builder: times, the order of lists, the modes of files, the system's own
# programs (each from a Debian package the record names), and nothing in the environment that
# shows the compilers or CMake other headers, libraries, programs or toolchains.
fix_release_environment() {
    export TZ=UTC LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin
    unset CC CXX RC CPATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH OBJC_INCLUDE_PATH LIBRARY_PATH \
        COMPILER_PATH GCC_EXEC_PREFIX CMAKE_PREFIX_PATH CMAKE_INCLUDE_PATH CMAKE_LIBRARY_PATH \
        CMAKE_PROGRAM_PATH CMAKE_FRAMEWORK_PATH CMAKE_TOOLCHAIN_FILE CMAKE_C_COMPILER_LAUNCHER \
        CMAKE_CXX_COMPILER_LAUNCHER CMAKE_RC_COMPILER_LAUNCHER
    umask 022
}

# The environment fix_release_environment gives, as the build record names it.
release_environment() {
    echo "TZ=$TZ LC_ALL=$LC_ALL PATH=$PATH umask $(umask)"
}

# The Windows programs and libraries of bundle $1 that are ours to sign, one a line relative to
# it, sorted: all but the engine's in vendor\, which keep the signatures of their makers (a
# driver's above all).
own_windows_binaries() {
    (cd "$1" && find . -path ./vendor -prune -o -type f \( -iname '*.exe' -o -iname '*.dll' \) -print |
        sed 's|^\./||' | LC_ALL=C sort)
}

# Packs the bundle $1/$2 (version $3) into $1/$2.zip and $1/Veilgate-$3-setup.exe, every time in
# them SOURCE_DATE_EPOCH. $4: the address Settings > Apps shows, or empty. $5: the command that
# gives the uninstaller and the installer their signatures as NSIS writes them, or empty.
pack_windows_release() {
    local dist=$1 name=$2 version=$3 url=() sign=$5
    [ -z "$4" ] || url=("$4")
    find "$dist/$name" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
    find "$dist/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    rm -f "$dist/$name.zip"
    # -X: no owner or extra time fields; the entries in the order given.
    (cd "$dist" && find "$name" | LC_ALL=C sort | zip -qX9 -@ "$name.zip")
    scripts/release/mark-utf8-names "$dist/$name.zip"
    VEILGATE_SIGN_COMMAND=$sign scripts/release/make-installer "$version" "$dist/$name" \
        "$dist/Veilgate-$version-setup.exe" "${url[@]}"
}

# The files of release $2 in folder $1 that SHA256SUMS lists, but for the build record: Qt's
# source among them, in a folder of its own.
release_files() {
    local file
    for file in "Veilgate-$2-win64.zip" "Veilgate-$2-setup.exe" "Veilgate-$2-source.tar.gz" \
        "Veilgate-$2-signatures.tar"; do
        [ ! -f "$1/$file" ] || echo "$file"
    done
    [ ! -d "$1/Veilgate-$2-qt-source" ] || (cd "$1" && find "Veilgate-$2-qt-source" -type f | LC_ALL=C sort)
}

# What the build record says of the engine in bundle $1: none, or the folders that hold it and
# where its source is (licences\goodbyedpi\source.txt).
engine_of_bundle() {
    local folder folders=()
    for folder in x86_64 x86; do
        [ ! -f "$1/vendor/$folder/goodbyedpi.exe" ] || folders+=("vendor\\$folder")
    done
    if [ ${#folders[@]} = 0 ]; then
        echo none
    else
        echo "goodbyedpi.exe in ${folders[*]}, its source: $(sed -n 's/^.*Its source: \(.*\)\.\r\?$/\1/p' \
            "$1/licences/goodbyedpi/source.txt")"
    fi
}

# Writes the build record of release $2 in folder $1, Veilgate-$2.buildinfo: the header in file
# $3, then the SHA-256 and size of every file the release ships (each file of the bundle, then
# the release's files); then SHA256SUMS, of the release's files and the record.
finish_windows_release() {
    local dist=$1 version=$2 header=$3 record=Veilgate-$2.buildinfo file
    {
        cat "$header"
        echo "Checksums-Sha256:"
        (cd "$dist" && { find "Veilgate-$version-win64" -type f | LC_ALL=C sort; release_files . "$version"; } |
            while IFS= read -r file; do
                echo " $(sha256sum <"$file" | cut -d' ' -f1) $(stat -c %s "$file") $file"
            done)
    } >"$dist/$record.new"
    mv "$dist/$record.new" "$dist/$record"
    (cd "$dist" && release_files . "$version" | { cat; echo "$record"; } | xargs -d '\n' sha256sum >SHA256SUMS)
}
