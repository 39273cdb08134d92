# shellcheck shell=bash
# shellcheck disable=SC2030,SC2031  # the prefix set-up keeps its environment in its subshell
# Wine: the processes of a run, the prefixes, the wineserver, and 32-bit wine under
# qemu-user. Sourced by scripts/lib.sh.

# --- Processes ------------------------------------------------------------------------------

# True while the process runs; a zombie (ours, not yet reaped) counts as gone.
zvr_vivo() {
    local pid=$1 stat
    [[ -n $pid ]] || return 1
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

# zvr_esperar_fim PID TENTHS: waits up to TENTHS tenths of a second for PID to end.
zvr_esperar_fim() {
    local pid=$1 n=$2
    while ((n-- > 0)); do
        zvr_vivo "$pid" || return 0
        sleep 0.1
    done
    ! zvr_vivo "$pid"
}

# zvr_parar_pid PID [SIGNAL] [TENTHS]: SIGNAL (TERM), then KILL when it does not end in time.
zvr_parar_pid() {
    local pid=$1 sinal=${2:-TERM} espera=${3:-50}
    [[ -n $pid ]] || return 0
    if zvr_vivo "$pid"; then
        kill "-$sinal" "$pid" 2>/dev/null
        if ! zvr_esperar_fim "$pid" "$espera"; then
            zvr_msg "process $pid did not end on SIG$sinal; killing it"
            kill -KILL "$pid" 2>/dev/null
            zvr_esperar_fim "$pid" 30
        fi
    fi
    # Reap it when it was our child; harmless otherwise.
    wait "$pid" 2>/dev/null || true
}

# The wine processes that carry this run's mark.
zvr_processos_wine_da_sessao() {
    local exe pid
    while read -r exe; do
        pid=${exe#/proc/}
        pid=${pid%/exe}
        [[ $pid != "$$" ]] || continue
        grep -qzxF "ZVR_SESSAO=$ZVR_SESSAO" "/proc/$pid/environ" 2>/dev/null && zvr_vivo "$pid" && echo "$pid"
    done < <(find /proc -mindepth 2 -maxdepth 2 -name exe \( -lname '/usr/lib/wine/*' -o -lname '*/qemu-i386' \) 2>/dev/null)
}

# --- Wine prefix ----------------------------------------------------------------------------

# zvr_preparar_prefixo DIR: makes the wine prefix once; a prefix without the stamp of a
# finished set-up (interrupted, or made by an older version of this function) is made again.
# A set-up that fails is tried once more with a fresh prefix (wineboot has been seen to hang
# on a loaded machine); the message names the step that failed.
zvr_preparar_prefixo() {
    local prefixo selo log tentativa
    prefixo=$(zvr_caminho_absoluto "$1")
    selo=$prefixo/.zvr-prefixo-pronto
    log=$prefixo.log
    if [[ -f $selo && $(<"$selo") == "$ZVR_PREFIXO_VERSAO" ]]; then
        return 0
    fi
    case $prefixo in
        / | "$HOME" | "$HOME/.wine" | "$HOME"/.wine/*)
            zvr_msg "refusing to remake $prefixo"
            return 1 ;;
    esac
    for tentativa in 1 2; do
        zvr_msg "making the wine prefix $prefixo (log: $log)"
        rm -rf -- "$prefixo"
        mkdir -p -- "$(dirname -- "$prefixo")"
        local inicio=$SECONDS
        if zvr_fazer_prefixo "$prefixo" >"$log" 2>&1 </dev/null; then
            echo "$ZVR_PREFIXO_VERSAO" >"$selo"
            zvr_msg "wine prefix ready in $((SECONDS - inicio)) s"
            return 0
        fi
        zvr_msg "making the wine prefix failed at: $(grep '^step: ' "$log" | tail -n 1 | cut -d' ' -f2-) (try $tentativa of 2); the end of $log:"
        tail -n 20 "$log" >&2
    done
    return 1
}

# zvr_fazer_prefixo DIR: the set-up steps, each announced as "step: ..." in the output. Runs
# in a subshell of its own: the prefix's environment stays there.
zvr_fazer_prefixo() (
    local prefixo=$1
    export WINEPREFIX=$prefixo WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
    # No display: the prefix is made the same way headless or not. Empty overrides for
    # mscoree and mshtml keep wineboot from offering to install Mono and Gecko.
    unset DISPLAY WAYLAND_DISPLAY
    # DLLs the prefix's wine needs before it boots (32-bit wine: zlib1.dll).
    echo "step: system DLLs" && mkdir -p "$prefixo/drive_c/windows/system32" &&
    { ((${#ZVR_PREFIXO_DLLS[@]} == 0)) || cp -- "${ZVR_PREFIXO_DLLS[@]}" "$prefixo/drive_c/windows/system32/"; } &&
    echo "step: wineboot -i" && timeout 300 "$ZVR_WINE" wineboot -i &&
    # Debian's wine does not find its own fonts; without them captions fall back to
    # DejaVu and the caption buttons draw as letters.
    echo "step: fonts" && mkdir -p "$prefixo/drive_c/windows/Fonts" &&
    cp /usr/share/wine/fonts/*.ttf "$prefixo/drive_c/windows/Fonts/" &&
    # Without a window manager, managed windows make MessageBox and DestroyWindow 2 s late.
    echo "step: unmanaged windows" &&
    timeout 120 "$ZVR_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f &&
    # A crash must end the program, not start winedbg and hang the test.
    echo "step: no debugger" &&
    timeout 120 "$ZVR_WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Auto /t REG_SZ /d 0 /f &&
    # The registry is on disk once the wineserver of the set-up has gone.
    echo "step: wineserver -w" && timeout 120 "$ZVR_WINESERVER" -w
)

# zvr_iniciar_wineserver [LOG]: one persistent wineserver for the prefix in $WINEPREFIX, so that
# each wine process starts in ~0.3 s instead of ~1.7 s.
zvr_iniciar_wineserver() {
    local log=${1:-/dev/null} pid n
    if [[ -z ${WINEPREFIX:-} ]]; then
        zvr_msg "zvr_iniciar_wineserver: WINEPREFIX is not set"
        return 1
    fi
    export WINEPREFIX WINEDEBUG=-all
    # -f keeps it in the foreground, so that $! is the server itself.
    "$ZVR_WINESERVER" -f -p </dev/null >>"$log" 2>&1 &
    pid=$!
    ZVR_PID_WINESERVER=$pid
    ZVR_PREFIXO_WINESERVER=$WINEPREFIX
    # Ready when its socket is in its working folder (the server folder of the prefix).
    for ((n = 0; n < 100; n++)); do
        [[ -S /proc/$pid/cwd/socket ]] && break
        if ! zvr_vivo "$pid"; then
            # Another wineserver already serves this prefix: use it, but it is not ours to stop.
            wait "$pid" 2>/dev/null || true
            ZVR_PID_WINESERVER=
            zvr_msg "a wineserver that this run did not start already serves $WINEPREFIX; using it"
            break
        fi
        sleep 0.1
    done
    if [[ -n $ZVR_PID_WINESERVER && ! -S /proc/$pid/cwd/socket ]]; then
        zvr_msg "the wineserver did not come up"
        return 1
    fi
    # Wine's own services (services.exe, explorer.exe /desktop, winedevice.exe...) live as long
    # as the wineserver and keep the output of the process that started them. Started here,
    # they hold this log; started by the first test, they would hold ctest's pipe and ctest
    # would wait for them until its timeout.
    "$ZVR_WINE" wineboot </dev/null >>"$log" 2>&1 || {
        zvr_msg "wineboot failed in $WINEPREFIX"
        return 1
    }
}

zvr_parar_wineserver() {
    local pid=$ZVR_PID_WINESERVER
    [[ -n $pid ]] || return 0
    ZVR_PID_WINESERVER=
    if zvr_vivo "$pid"; then
        # SIGTERM: it saves the registry before leaving.
        kill -TERM "$pid" 2>/dev/null
        if ! zvr_esperar_fim "$pid" 50; then
            WINEPREFIX=$ZVR_PREFIXO_WINESERVER timeout 10 "$ZVR_WINESERVER" -k 2>/dev/null
            zvr_esperar_fim "$pid" 30 || kill -KILL "$pid" 2>/dev/null
        fi
    fi
    wait "$pid" 2>/dev/null || true
}

# Wine's own services (services.exe, explorer.exe, winedevice.exe...) outlive their wineserver.
zvr_parar_processos_wine() {
    local pids pid
    mapfile -t pids < <(zvr_processos_wine_da_sessao)
    ((${#pids[@]} == 0)) && return 0
    kill -TERM "${pids[@]}" 2>/dev/null
    for pid in "${pids[@]}"; do
        zvr_esperar_fim "$pid" 20 || kill -KILL "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        zvr_esperar_fim "$pid" 20
        wait "$pid" 2>/dev/null || true
    done
}

# --- 32-bit wine under qemu-user ---------------------------------------------------------------

# This kernel runs no 32-bit x86 code: i386 ELF files go to the backports' qemu-i386 through a
# binfmt_misc entry of this run, removed again by zvr_limpar.
ZVR_MAGICA_I386='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
ZVR_MASCARA_I386='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# zvr_registrar_binfmt QEMU: registers QEMU for i386 ELF files (executables and shared objects
# with e_machine EM_386, nothing else). Needs root and binfmt_misc.
zvr_registrar_binfmt() {
    local qemu=$1 dir=/proc/sys/fs/binfmt_misc entrada pid
    if ((EUID != 0)); then
        zvr_msg "running 32-bit programs needs a binfmt_misc entry, and registering one needs root"
        return 1
    fi
    if [[ ! -e $dir/register ]] && ! mount -t binfmt_misc binfmt_misc "$dir" 2>/dev/null; then
        zvr_msg "this kernel or container has no binfmt_misc ($dir cannot be mounted): 32-bit programs cannot run here"
        return 1
    fi
    # Entries left by runs that were killed before their teardown.
    for entrada in "$dir"/zvr-i386-*; do
        [[ -e $entrada ]] || continue
        pid=${entrada##*-}
        kill -0 "$pid" 2>/dev/null || echo -1 >"$entrada" 2>/dev/null || true
    done
    ZVR_BINFMT=zvr-i386-$$
    [[ -e $dir/$ZVR_BINFMT ]] && echo -1 >"$dir/$ZVR_BINFMT"
    # F: the kernel opens qemu now, so it works from any mount namespace and path.
    if ! printf ':%s:M::%s:%s:%s:F\n' "$ZVR_BINFMT" "$ZVR_MAGICA_I386" "$ZVR_MASCARA_I386" "$qemu" \
        >"$dir/register" 2>/dev/null; then
        zvr_msg "binfmt_misc refused the entry for $qemu"
        ZVR_BINFMT=
        return 1
    fi
}

zvr_remover_binfmt() {
    [[ -n $ZVR_BINFMT ]] || return 0
    [[ -e /proc/sys/fs/binfmt_misc/$ZVR_BINFMT ]] && echo -1 >"/proc/sys/fs/binfmt_misc/$ZVR_BINFMT"
    ZVR_BINFMT=
    return 0
}

# zvr_usar_wine32: from here on this shell's wine is 32-bit: the packages fetched into
# build/wine32 (first time about a minute), run by qemu-i386, with wine64's native
# wineserver. Prefixes made after this are 32-bit ones and get the i686 zlib1.dll, without
# which user32 does not load.
zvr_usar_wine32() {
    local raiz=$ZVR_WINE32_CACHE/raiz versao servidor numero
    bash "$ZVR_SCRIPTS/preparar-wine32" "$ZVR_WINE32_CACHE" || {
        zvr_msg "32-bit wine could not be fetched from the machine's apt archives"
        return 1
    }
    zvr_registrar_binfmt "$ZVR_WINE32_CACHE/qemu-i386" || return 1
    export QEMU_LD_PREFIX=$raiz WINEARCH=win32 WINESERVER=/usr/lib/wine/wineserver64
    ZVR_WINE=$raiz/usr/lib/wine/wine
    ZVR_WINESERVER=$WINESERVER
    ZVR_PREFIXO_DLLS=("$raiz/usr/i686-w64-mingw32/lib/zlib1.dll")
    if ! versao=$(timeout 60 "$ZVR_WINE" --version 2>&1); then
        zvr_msg "32-bit wine does not start under qemu-i386: $versao"
        return 1
    fi
    # The emulated wine talks to the native wineserver: their versions must match.
    servidor=$("$ZVR_WINESERVER" --version 2>&1)
    numero=${versao%% *}
    if [[ $servidor != "Wine ${numero#wine-}" ]]; then
        zvr_msg "32-bit $versao does not match the native wineserver ($servidor)"
        return 1
    fi
    echo "32-bit $versao under $("$ZVR_WINE32_CACHE/qemu-i386" --version | head -n 1)"
}
