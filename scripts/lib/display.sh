# Sourced by the scripts that show windows on a display of their own; needs common.sh.

# start_virtual_display SCREEN: a virtual display (Xvfb) with the screen SCREEN (1024x768x24,
# say) for the rest of the script, reached by local programs only; exports DISPLAY. It ends with
# the script.
start_virtual_display() {
    local numbers
    numbers=$(mktemp)
    # The server picks a free display and names it once it takes connections. Without resets
    # between clients: each would compile the keymap again, which on a busy machine now and then
    # fails beside other servers and ends this one.
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$numbers" >/dev/null 2>&1 &
    virtual_display=$!
    at_exit stop_process "$virtual_display"
    for _ in $(seq 100); do
        [ -s "$numbers" ] && break
        sleep 0.1
    done
    DISPLAY=:$(head -1 "$numbers")
    rm -f "$numbers"
    [ "$DISPLAY" != : ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY
}
