# Sourced by the tests that drive Veilgate's windows under Wine with xdotool.

# The first window captioned exactly so; polled, since windows that come and go while xdotool
# walks the tree make its --sync search fail, and now and then leave a search waiting for good
# on a reply.
find_window() {
    local window
    for _ in $(seq 900); do
        window=$(timeout 5 xdotool search --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}

# Clicks the run toggle of the main window $1, at its design place (168,298 163x67 on the panel
# at 0,41), scaled by $2 per hundred (100 at 96 DPI).
click_toggle() {
    local window=$1 scale=${2:-100} WIDTH HEIGHT X Y SCREEN border caption_height
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The client area is 504x442 design pixels; any frame Wine draws lies around it.
    border=$(((WIDTH - 504 * scale / 100) / 2))
    caption_height=$((HEIGHT - 442 * scale / 100 - border))
    xdotool mousemove --window "$window" $((border + 249 * scale / 100)) \
        $((caption_height + 372 * scale / 100)) click 1
}

wait_for() { # seconds, condition...
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
    return 1
}
not() { ! "$@"; }

# Whether a process whose command line matches the pattern $1 runs in the Wine prefix $2 (an
# absolute path): other Wine tests may run beside this one, with programs of the same names.
running_in_prefix() {
    local pid
    for pid in $(pgrep -f "$1"); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$2" && return 0
    done
    return 1
}
