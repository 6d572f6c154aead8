# Sourced by the scripts that ask apt for what the machine's own sources do not name.

# The URI of the configured source whose suites hold $1 (deb822 .sources files first, then
# sources.list); nothing when none does.
configured_archive() {
    {
        awk -v suite="$1" '/^URIs:/ { uri = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) { print uri; exit } }' \
            /etc/apt/sources.list.d/*.sources 2>/dev/null || true
        awk -v suite="$1" '$1 == "deb" && $3 == suite { print $2; exit }' \
            /etc/apt/sources.list 2>/dev/null || true
    } | head -1
}
