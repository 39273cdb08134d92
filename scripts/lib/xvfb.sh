# shellcheck shell=bash
# The X server of a run: Xvfb on a free display. Sourced by scripts/lib.sh.

# --- Xvfb -----------------------------------------------------------------------------------

zvr_display_responde() {
    if command -v xdpyinfo >/dev/null; then
        xdpyinfo -display "$1" >/dev/null 2>&1
    else
        local n=${1#:}
        [[ -S /tmp/.X11-unix/X${n%%.*} ]]
    fi
}

# zvr_iniciar_xvfb [LOG]: Xvfb on the first free display from :90 on; exports DISPLAY.
zvr_iniciar_xvfb() {
    local log=${1:-/dev/null} n pid t
    for ((n = 90; n < 200; n++)); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp </dev/null >>"$log" 2>&1 &
        pid=$!
        ZVR_PID_XVFB=$pid
        for ((t = 0; t < 100; t++)); do
            # Lost a race for this display to someone else: try the next one.
            zvr_vivo "$pid" || break
            # Ours only when its lock names our server: another run's server started on the
            # same display at the same moment answers there too, while ours is still failing.
            if [[ -S /tmp/.X11-unix/X$n && $(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null) == "$pid" ]] &&
                zvr_display_responde ":$n"; then
                export DISPLAY=:$n
                return 0
            fi
            sleep 0.1
        done
        zvr_parar_pid "$pid"
        ZVR_PID_XVFB=
    done
    zvr_msg "could not start Xvfb"
    return 1
}

zvr_parar_xvfb() {
    local pid=$ZVR_PID_XVFB
    ZVR_PID_XVFB=
    zvr_parar_pid "$pid" TERM 50
}
