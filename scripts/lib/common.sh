# Sourced by the scripts: what several of them need.

# The program's version, as VERSION at the top of the tree gives it.
veilgate_version() {
    local top
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    head -1 "$top/VERSION"
}
