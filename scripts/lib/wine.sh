# shellcheck shell=bash
# shellcheck disable=SC2030,SC2031  # the prefix set-up keeps its environment in its subshell
# shellcheck disable=SC2034  # zvr_ambiente_wine, zvr_wine and zvr_wineserver set the caller's array
# Wine: the two wines a run may use, the processes of a run, the prefixes, the wineserver,
# and 32-bit wine under qemu-user. Sourced by scripts/lib.sh.

# --- The two wines --------------------------------------------------------------------------

# Every function here that starts wine is told which one:
#   wine64  Debian's wine64 and its wineserver.
#   wine32  the i386 wine that scripts/preparar-wine32 fetches into build/wine32, run by
#           qemu-i386 (zvr_preparar_wine32 makes it runnable), with wine64's native
#           wineserver. Its prefixes are 32-bit ones.

# zvr_ambiente_wine WINE ARRAY: sets the caller's ARRAY to the VAR=VALUE settings that a
# process running WINE needs in its environment (ctest too, when WINE is its emulator).
zvr_ambiente_wine() {
    local -n zvr_ambiente_saida=$2
    case $1 in
        wine64) zvr_ambiente_saida=() ;;
        wine32) zvr_ambiente_saida=("QEMU_LD_PREFIX=$ZVR_WINE32_CACHE/raiz" WINEARCH=win32
            WINESERVER=/usr/lib/wine/wineserver64) ;;
        *)
            zvr_msg "no wine called \"$1\" (wine64 or wine32)"
            return 1 ;;
    esac
}

# zvr_wine WINE ARRAY: sets the caller's ARRAY to the command that runs WINE, its environment
# included: "${wine[@]}" wineboot.
zvr_wine() {
    local -n zvr_wine_saida=$2
    local zvr_wine_ambiente
    zvr_ambiente_wine "$1" zvr_wine_ambiente || return 1
    case $1 in
        wine64) zvr_wine_saida=(/usr/lib/wine/wine64) ;;
        wine32) zvr_wine_saida=(env "${zvr_wine_ambiente[@]}" "$ZVR_WINE32_CACHE/raiz/usr/lib/wine/wine") ;;
    esac
}

# zvr_wineserver WINE ARRAY: sets the caller's ARRAY to the command that runs WINE's wineserver.
zvr_wineserver() {
    local -n zvr_wineserver_saida=$2
    case $1 in
        wine64) zvr_wineserver_saida=(/usr/lib/wine/wineserver) ;;
        wine32) zvr_wineserver_saida=(/usr/lib/wine/wineserver64) ;;
        *)
            zvr_msg "no wine called \"$1\" (wine64 or wine32)"
            return 1 ;;
    esac
}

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

# zvr_preparar_prefixo WINE DIR: makes the prefix of WINE (wine64 or wine32) once; a prefix
# without the stamp of a finished set-up (interrupted, or made by an older version of this
# function) is made again. A set-up that fails is tried once more with a fresh prefix
# (wineboot has been seen to hang on a loaded machine); the message names the step that failed.
zvr_preparar_prefixo() {
    local tipo=$1 prefixo selo log tentativa ambiente
    # An unknown WINE stops here, before anything is removed.
    zvr_ambiente_wine "$tipo" ambiente || return 1
    prefixo=$(zvr_caminho_absoluto "$2")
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
        zvr_desmontar_sob "$prefixo"
        rm -rf -- "$prefixo"
        mkdir -p -- "$(dirname -- "$prefixo")"
        local inicio=$SECONDS
        if zvr_fazer_prefixo "$tipo" "$prefixo" >"$log" 2>&1 </dev/null; then
            echo "$ZVR_PREFIXO_VERSAO" >"$selo"
            zvr_msg "wine prefix ready in $((SECONDS - inicio)) s"
            return 0
        fi
        zvr_msg "making the wine prefix failed at: $(grep '^step: ' "$log" | tail -n 1 | cut -d' ' -f2-) (try $tentativa of 2); the end of $log:"
        tail -n 20 "$log" >&2
    done
    return 1
}

# zvr_fazer_prefixo WINE DIR: the set-up steps, each announced as "step: ..." in the output.
# Runs in a subshell of its own: the prefix's environment stays there.
zvr_fazer_prefixo() (
    local tipo=$1 prefixo=$2 wine wineserver dlls=()
    zvr_wine "$tipo" wine && zvr_wineserver "$tipo" wineserver || return 1
    # 32-bit wine's user32 does not load without the i686 zlib1.dll in system32.
    if [[ $tipo == wine32 ]]; then
        dlls=("$ZVR_WINE32_CACHE/raiz/usr/i686-w64-mingw32/lib/zlib1.dll")
    fi
    export WINEPREFIX=$prefixo WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
    # No display: the prefix is made the same way headless or not. Empty overrides for
    # mscoree and mshtml keep wineboot from offering to install Mono and Gecko.
    unset DISPLAY WAYLAND_DISPLAY
    # DLLs the prefix's wine needs before it boots.
    echo "step: system DLLs" && mkdir -p "$prefixo/drive_c/windows/system32" &&
    { ((${#dlls[@]} == 0)) || cp -- "${dlls[@]}" "$prefixo/drive_c/windows/system32/"; } &&
    echo "step: wineboot -i" && timeout 300 "${wine[@]}" wineboot -i &&
    # Debian's wine does not find its own fonts; without them captions fall back to
    # DejaVu and the caption buttons draw as letters.
    echo "step: fonts" && mkdir -p "$prefixo/drive_c/windows/Fonts" &&
    cp /usr/share/wine/fonts/*.ttf "$prefixo/drive_c/windows/Fonts/" &&
    # Without a window manager, managed windows make MessageBox and DestroyWindow 2 s late.
    echo "step: unmanaged windows" &&
    timeout 120 "${wine[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f &&
    # A crash must end the program, not start winedbg and hang the test.
    echo "step: no debugger" &&
    timeout 120 "${wine[@]}" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Auto /t REG_SZ /d 0 /f &&
    # The registry is on disk once the wineserver of the set-up has gone.
    echo "step: wineserver -w" && timeout 120 "${wineserver[@]}" -w
)

# zvr_iniciar_wineserver WINE [LOG]: one persistent wineserver of WINE (wine64 or wine32) for
# the prefix in $WINEPREFIX, so that each wine process starts in ~0.3 s instead of ~1.7 s.
zvr_iniciar_wineserver() {
    local tipo=$1 log=${2:-/dev/null} pid n wine wineserver
    zvr_wine "$tipo" wine && zvr_wineserver "$tipo" wineserver || return 1
    if [[ -z ${WINEPREFIX:-} ]]; then
        zvr_msg "zvr_iniciar_wineserver: WINEPREFIX is not set"
        return 1
    fi
    export WINEPREFIX WINEDEBUG=-all
    # -f keeps it in the foreground, so that $! is the server itself.
    "${wineserver[@]}" -f -p </dev/null >>"$log" 2>&1 &
    pid=$!
    ZVR_PID_WINESERVER=$pid
    ZVR_PREFIXO_WINESERVER=$WINEPREFIX
    ZVR_WINE_DO_WINESERVER=$tipo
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
    "${wine[@]}" wineboot </dev/null >>"$log" 2>&1 || {
        zvr_msg "wineboot failed in $WINEPREFIX"
        return 1
    }
}

# zvr_iniciar_guarda WINE LOG: a cmd.exe of WINE, in the prefix of the wineserver just started,
# that waits, reading a pipe nobody writes to, until zvr_parar_wineserver. Wine's desktop
# (explorer.exe /desktop) ends a moment after the last process that uses it, and each case
# would start it again: seconds of every case under qemu.
#
# Wine starts the desktop for the first program that needs it, and the desktop inherits that
# program's Unix descriptors, its standard output and error included. Kept for the whole
# stage, it holds them open: whoever reads that program's output through a pipe waits for
# an end that comes only with the stage's. So the first program that needs the desktop
# should write to a file (scripts/test runs one before ctest).
ZVR_PID_GUARDA=
ZVR_FD_GUARDA=
zvr_iniciar_guarda() {
    local wine fifo
    zvr_wine "$1" wine || return 1
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/zvr-guarda.XXXXXX")
    mkfifo -m 600 "$fifo" || return 1
    # Open for reading and writing, so that neither end waits for the other; the name goes.
    exec {ZVR_FD_GUARDA}<>"$fifo"
    rm -f -- "$fifo"
    "${wine[@]}" cmd.exe /c pause <&"$ZVR_FD_GUARDA" >>"$2" 2>&1 &
    ZVR_PID_GUARDA=$!
}

zvr_parar_guarda() {
    zvr_parar_pid "$ZVR_PID_GUARDA" TERM 20
    ZVR_PID_GUARDA=
    if [[ -n $ZVR_FD_GUARDA ]]; then
        exec {ZVR_FD_GUARDA}>&-
        ZVR_FD_GUARDA=
    fi
}

zvr_parar_wineserver() {
    local pid=$ZVR_PID_WINESERVER wineserver
    zvr_parar_guarda
    [[ -n $pid ]] || return 0
    ZVR_PID_WINESERVER=
    zvr_wineserver "$ZVR_WINE_DO_WINESERVER" wineserver
    if zvr_vivo "$pid"; then
        # SIGTERM: it saves the registry before leaving.
        kill -TERM "$pid" 2>/dev/null
        if ! zvr_esperar_fim "$pid" 50; then
            WINEPREFIX=$ZVR_PREFIXO_WINESERVER timeout 10 "${wineserver[@]}" -k 2>/dev/null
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

# zvr_esconder_raizes_do_sistema ROOT: the machine's CA bundle and folder hidden from 32-bit
# wine behind empty ones in ROOT, the QEMU_LD_PREFIX (qemu-user opens a file of ROOT in place of
# the absolute path it shadows). Every process that opens the Root store otherwise imports the
# machine's 140-odd public roots again, checking each against the others: 0.9 s of CPU under
# emulation, in every signature check and every test driver (measured: ZVRPublicar publicar
# 1.7 s before, 0.8 s after). The tests' prefixes then trust only the roots the tests give them
# and wine's built-in ones, as intended.
zvr_esconder_raizes_do_sistema() {
    local dir=$1/etc/ssl/certs
    mkdir -p "$dir" && : >"$dir/ca-certificates.crt"
}

# zvr_preparar_wine32: makes wine32 runnable: the packages fetched into build/wine32 (first
# time about a minute), and the binfmt_misc entry that hands them to qemu-i386. Checks that
# it starts and matches wine64's native wineserver.
zvr_preparar_wine32() {
    local versao servidor numero wine wineserver
    bash "$ZVR_SCRIPTS/preparar-wine32" "$ZVR_WINE32_CACHE" || {
        zvr_msg "32-bit wine could not be fetched from the machine's apt archives"
        return 1
    }
    zvr_registrar_binfmt "$ZVR_WINE32_CACHE/qemu-i386" || return 1
    zvr_esconder_raizes_do_sistema "$ZVR_WINE32_CACHE/raiz"
    zvr_wine wine32 wine
    zvr_wineserver wine32 wineserver
    if ! versao=$(timeout 60 "${wine[@]}" --version 2>&1); then
        zvr_msg "32-bit wine does not start under qemu-i386: $versao"
        return 1
    fi
    # The emulated wine talks to the native wineserver: their versions must match.
    servidor=$("${wineserver[@]}" --version 2>&1)
    numero=${versao%% *}
    if [[ $servidor != "Wine ${numero#wine-}" ]]; then
        zvr_msg "32-bit $versao does not match the native wineserver ($servidor)"
        return 1
    fi
    echo "32-bit $versao under $("$ZVR_WINE32_CACHE/qemu-i386" --version | head -n 1)"
}
