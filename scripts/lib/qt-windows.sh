# Sourced by the scripts that build for Windows: where Qt 6.8.2 for 64-bit Windows (MinGW-w64)
# comes from, and its unpacking. The archive is the one the repository carries
# (third_party/qt-windows/) or the one VEILGATE_QT_WINDOWS_ARCHIVE names, with its .sha256 (and
# its .buildinfo, the record of its build) beside it; it is unpacked into $VEILGATE_QT_WINDOWS, by
# default a folder of ${XDG_CACHE_HOME:-~/.cache}/veilgate named by the archive's SHA-256. Qt's
# source is in third_party/qt-windows/source/ or the folder VEILGATE_QT_SOURCE names.
# scripts/release/build-qt-windows makes such an archive from that source.

qt_windows_version=6.8.2
qt_windows_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The archive in use.
qt_windows_archive() {
    echo "${VEILGATE_QT_WINDOWS_ARCHIVE:-$qt_windows_top/third_party/qt-windows/qt$qt_windows_version-mingw64.tar.zst}"
}

# The folder of Qt's source.
qt_windows_source() {
    echo "${VEILGATE_QT_SOURCE:-$qt_windows_top/third_party/qt-windows/source}"
}

# The archive's SHA-256 as its .sha256 file gives it; an archive without one is refused.
qt_windows_archive_sha256() (
    archive=$(qt_windows_archive)
    [ -f "$archive.sha256" ] ||
        { echo "$archive has no $(basename "$archive").sha256 beside it: refused." >&2; exit 1; }
    read -r sum name <"$archive.sha256"
    [[ $sum =~ ^[0-9a-f]{64}$ ]] && [ "$name" = "$(basename "$archive")" ] ||
        { echo "$archive.sha256 is not the SHA-256 of $(basename "$archive")." >&2; exit 1; }
    echo "$sum"
)

# Where the archive is unpacked: named by it, so that another archive never finds an older one's
# files in place.
qt_windows_where() (
    sum=$(qt_windows_archive_sha256) || exit 1
    echo "${VEILGATE_QT_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/veilgate/qt$qt_windows_version-mingw64-${sum:0:16}}"
)

# Unpacks the archive where qt_windows_where says unless it is there already, and prints that
# folder. Fails when the folder was unpacked from another archive. A copy of the archive's
# .sha256 lies beside the folder.
qt_windows_prefix() (
    set -euo pipefail
    archive=$(qt_windows_archive)
    prefix=$(qt_windows_where) || exit 1
    if [ -d "$prefix" ]; then
        cmp -s "$archive.sha256" "$prefix.sha256" || {
            echo "Qt for Windows at $prefix was not unpacked from $archive: remove it (and" \
                "$prefix.sha256), or name another folder with VEILGATE_QT_WINDOWS." >&2
            exit 1
        }
        echo "$prefix"
        exit 0
    fi
    (cd "$(dirname "$archive")" && sha256sum --quiet -c "$(basename "$archive").sha256") ||
        { echo "$archive does not match its SHA-256" >&2; exit 1; }
    echo "Unpacking $archive" >&2
    mkdir -p "$(dirname "$prefix")"
    work=$(mktemp -d "$(dirname "$prefix")/.qt-windows-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    tar --zstd -xf "$archive" -C "$work"
    cp "$archive.sha256" "$prefix.sha256"
    # Moved into place whole, so that an interrupted unpack never looks like a prefix.
    mv -T "$work/qt6-mingw" "$prefix"
    echo "$prefix"
)
