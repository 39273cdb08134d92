# shellcheck shell=bash
# shellcheck disable=SC2030,SC2031  # the prefix set-up keeps its environment in its subshell
# Helpers shared by scripts/test and scripts/demo: the Debian packages, the wine prefix, the
# services of a run (Xvfb, nginx, one wineserver) and their teardown.
#
# Sourced, not run. The functions return non-zero instead of exiting, so that a caller can
# record a failed step and go on to the next one.

ZVR_WINE=/usr/lib/wine/wine64
ZVR_WINESERVER=/usr/lib/wine/wineserver
# 32-bit wine and its qemu, fetched once by scripts/preparar-wine32 (see zvr_usar_wine32).
ZVR_WINE32_CACHE=$(realpath -m -- "$(dirname -- "${BASH_SOURCE[0]}")/../build/wine32")
# DLLs copied into system32 of a new prefix before its first wineboot.
ZVR_PREFIXO_DLLS=()
# The test HTTPS servers' certificates, made once for every run of this checkout.
ZVR_CERTIFICADOS_HTTPS=$(realpath -m -- "$(dirname -- "${BASH_SOURCE[0]}")/../build/certificados-https")

# Everything the build, the tests and the demo need, all from Debian 12.
# x11-utils brings xdpyinfo (is the display up?) and xwininfo (is the window there?).
ZVR_PACOTES=(
    cmake ninja-build g++ libgtest-dev googletest
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
    wine64 libwine fonts-wine
    xvfb xauth x11-utils
    nginx-light imagemagick osslsigncode openssl python3
)

# Bump when zvr_preparar_prefixo changes, so that existing prefixes are made again.
ZVR_PREFIXO_VERSAO=1

# Every process of this run carries this mark, wine's too (wine hands the environment down
# to the programs it starts, services.exe and explorer.exe included). Teardown stops the
# wine processes that carry it and no others. A fresh one per script, never inherited.
ZVR_SESSAO="$$.$(date +%s%N)"
export ZVR_SESSAO

# What this run started, for zvr_limpar.
ZVR_PID_XVFB=
ZVR_PID_WINESERVER=
ZVR_PREFIXO_WINESERVER=
ZVR_NGINX_PIDS=()
ZVR_APT_ATUALIZADO=
ZVR_BINFMT=

zvr_msg() { printf '[zvr] %s\n' "$*" >&2; }

# The system python: pyenv shims and the like take most of a second to start.
zvr_python() {
    if [[ -x /usr/bin/python3 ]]; then /usr/bin/python3 "$@"; else python3 "$@"; fi
}

zvr_caminho_absoluto() { realpath -m -- "$1"; }

# --- Packages -------------------------------------------------------------------------------

# zvr_instalar_dependencias [extra package...]: installs what is missing. A machine that has
# everything only pays for one dpkg-query.
zvr_instalar_dependencias() {
    local pacotes=("${ZVR_PACOTES[@]}" "$@") faltam=() p nome estado
    local -A instalado=()
    while read -r nome estado; do
        [[ $estado == ii* ]] && instalado[$nome]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${pacotes[@]}" 2>/dev/null)
    for p in "${pacotes[@]}"; do
        [[ -n ${instalado[$p]:-} ]] || faltam+=("$p")
    done
    ((${#faltam[@]} == 0)) && return 0

    zvr_msg "installing: ${faltam[*]}"
    local sudo=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            zvr_msg "missing packages and neither root nor sudo: ${faltam[*]}"
            return 1
        fi
        sudo=(sudo)
    fi
    if [[ -z $ZVR_APT_ATUALIZADO ]]; then
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q || return 1
        ZVR_APT_ATUALIZADO=1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${faltam[@]}"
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
    bash "$(dirname -- "${BASH_SOURCE[0]}")/preparar-wine32" "$ZVR_WINE32_CACHE" || {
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
            if [[ -S /tmp/.X11-unix/X$n ]] && zvr_display_responde ":$n"; then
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

# --- nginx ----------------------------------------------------------------------------------

# zvr_porta_livre [N]: N (1) distinct free ports of 127.0.0.1, one a line. They are held
# together while they are chosen, so no two are the same.
zvr_porta_livre() {
    zvr_python -c 'import socket, sys
soquetes = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in soquetes:
    s.bind(("127.0.0.1", 0))
for s in soquetes:
    print(s.getsockname()[1])' "${1:-1}"
}

# zvr_nginx_responde PORT: true when nginx answers its readiness location (which does not log).
zvr_nginx_responde() {
    timeout 2 bash -c '
        exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
        printf "GET /__zvr_pronto HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3
        IFS= read -r linha <&3
        [[ $linha == "HTTP/1."?" 204"* ]]' _ "$1" 2>/dev/null
}

# zvr_locais_nginx DIR: what every server serves, plain or HTTPS, from the document root DIR/www.
zvr_locais_nginx() {
    cat <<EOF
        root "$1/www";

        location / {
        }

        # Slow downloads, for the progress and cancel cases.
        location ^~ /lento/ {
            limit_rate 48k;
        }

        location = /__zvr_pronto {
            access_log off;
            return 204;
        }
EOF
}

# zvr_servidor_https DIR PORT CERTDIR NAME: an HTTPS server of DIR/www with the certificate
# NAME.pem of CERTDIR (see scripts/certificados-https).
zvr_servidor_https() {
    cat <<EOF

    server {
        listen 127.0.0.1:$2 ssl;
        server_name localhost;
        ssl_certificate "$3/$4.pem";
        ssl_certificate_key "$3/$4.key";
$(zvr_locais_nginx "$1")
    }
EOF
}

# zvr_escrever_conf_nginx DIR CERTDIR PORT HTTPS_PORT OTHER_NAME_PORT UNKNOWN_ROOT_PORT: the
# plain server, and three HTTPS servers of the same files: a certificate the test prefix
# trusts, one for another name, and one from a root that nobody trusts.
zvr_escrever_conf_nginx() {
    local dir=$1 certificados=$2 porta=$3 usuario=
    # As root the workers would run as nobody, who may not reach the build folder.
    ((EUID == 0)) && usuario='user root;'
    cat >"$dir/nginx.conf" <<EOF
# Generated by scripts/lib.sh for one run; made again each time.
$usuario
daemon on;
worker_processes 1;
pid "$dir/nginx.pid";
error_log "$dir/error.log" warn;

events {
    worker_connections 256;
}

http {
    default_type application/octet-stream;
    gzip off;
    sendfile on;
    server_tokens off;
    client_body_temp_path "$dir/tmp/body";
    proxy_temp_path "$dir/tmp/proxy";
    fastcgi_temp_path "$dir/tmp/fastcgi";
    uwsgi_temp_path "$dir/tmp/uwsgi";
    scgi_temp_path "$dir/tmp/scgi";

    # One line per request, read by the tests to see what the program asked for.
    log_format zvr '\$request_method \$request_uri \$status \$body_bytes_sent';
    access_log "$dir/access.log" zvr;

    server {
        listen 127.0.0.1:$porta;
        server_name 127.0.0.1;
$(zvr_locais_nginx "$dir")
    }
$(zvr_servidor_https "$dir" "$4" "$certificados" localhost)
$(zvr_servidor_https "$dir" "$5" "$certificados" outro_nome)
$(zvr_servidor_https "$dir" "$6" "$certificados" raiz_desconhecida)
}
EOF
}

# zvr_iniciar_nginx DIR: nginx on free ports of 127.0.0.1, configuration, logs and an empty
# document root (DIR/www) under DIR. Exports ZVR_URL_SERVIDOR, ZVR_PORTA, ZVR_WWW,
# ZVR_LOG_ACESSO, and ZVR_WWW_WINDOWS, ZVR_LOG_ACESSO_WINDOWS (the same seen from wine).
# The same files are served over HTTPS as well (the certificates are made first when
# missing): ZVR_URL_HTTPS with a certificate from the test CA, ZVR_URL_HTTPS_OUTRO_NOME with
# one for another name, ZVR_URL_HTTPS_RAIZ_DESCONHECIDA with one from an unknown CA; and
# ZVR_RAIZ_HTTPS, the test CA (DER) that a test prefix trusts.
zvr_iniciar_nginx() {
    local dir porta pid n _ portas=()
    dir=$(zvr_caminho_absoluto "$1")
    mkdir -p "$dir"/tmp/{body,proxy,fastcgi,uwsgi,scgi} || return 1
    rm -rf -- "$dir/www"
    mkdir -p "$dir/www/lento"
    bash "$(dirname -- "${BASH_SOURCE[0]}")/certificados-https" "$ZVR_CERTIFICADOS_HTTPS" || {
        zvr_msg "the certificates of the HTTPS servers could not be made"
        return 1
    }
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        mapfile -t portas < <(zvr_porta_livre 4)
        ((${#portas[@]} == 4)) || return 1
        porta=${portas[0]}
        rm -f "$dir/nginx.pid"
        : >"$dir/access.log"
        : >"$dir/error.log"
        zvr_escrever_conf_nginx "$dir" "$ZVR_CERTIFICADOS_HTTPS" "${portas[@]}"
        if ! nginx -c "$dir/nginx.conf" -p "$dir" -e "$dir/error.log" </dev/null 2>>"$dir/error.log"; then
            if grep -q 'Address already in use' "$dir/error.log"; then
                continue
            fi
            zvr_msg "nginx did not start:"
            tail -n 20 "$dir/error.log" >&2
            return 1
        fi
        # The master writes its pid file just after it detaches.
        for ((n = 0; n < 50; n++)); do
            [[ -s $dir/nginx.pid ]] && break
            sleep 0.1
        done
        pid=$(<"$dir/nginx.pid") || { zvr_msg "nginx wrote no pid file"; return 1; }
        ZVR_NGINX_PIDS+=("$pid")
        for ((n = 0; n < 50; n++)); do
            if zvr_nginx_responde "$porta"; then
                export ZVR_PORTA=$porta
                export ZVR_URL_SERVIDOR=http://127.0.0.1:$porta
                # By name: wine's wininet matches a certificate's DNS names, never its IP addresses.
                export ZVR_URL_HTTPS=https://localhost:${portas[1]}
                export ZVR_URL_HTTPS_OUTRO_NOME=https://localhost:${portas[2]}
                export ZVR_URL_HTTPS_RAIZ_DESCONHECIDA=https://localhost:${portas[3]}
                export ZVR_RAIZ_HTTPS=$ZVR_CERTIFICADOS_HTTPS/raiz.cer
                export ZVR_WWW=$dir/www
                export ZVR_LOG_ACESSO=$dir/access.log
                # Wine shows the Linux root as drive Z:.
                export ZVR_WWW_WINDOWS="Z:${ZVR_WWW//\//\\}"
                export ZVR_LOG_ACESSO_WINDOWS="Z:${ZVR_LOG_ACESSO//\//\\}"
                return 0
            fi
            zvr_vivo "$pid" || break
            sleep 0.1
        done
        zvr_msg "nginx does not answer on port $porta:"
        tail -n 20 "$dir/error.log" >&2
        return 1
    done
    zvr_msg "no free port for nginx after 10 tries"
    return 1
}

# zvr_parar_nginx PID: QUIT lets the running downloads end; a slow one must not hold up the
# teardown, so TERM after 5 s, then KILL, workers included.
zvr_parar_nginx() {
    local pid=$1 filhos
    zvr_vivo "$pid" || return 0
    filhos=$(ps -o pid= --ppid "$pid" 2>/dev/null)
    kill -QUIT "$pid" 2>/dev/null
    zvr_esperar_fim "$pid" 50 || zvr_parar_pid "$pid" TERM 30
    local f
    for f in $filhos; do
        [[ $(cat "/proc/$f/comm" 2>/dev/null) == nginx ]] && zvr_parar_pid "$f" KILL 20
    done
    return 0
}

# --- Teardown -------------------------------------------------------------------------------

# zvr_limpar: stops whatever this run started, in this order: nginx, the wineserver, the
# wine processes left over, Xvfb. Safe to call more than once.
zvr_limpar() {
    local pid
    for pid in "${ZVR_NGINX_PIDS[@]}"; do
        zvr_parar_nginx "$pid"
    done
    ZVR_NGINX_PIDS=()
    zvr_parar_wineserver
    zvr_parar_processos_wine
    zvr_remover_binfmt
    zvr_parar_xvfb
    return 0
}

# zvr_armar_limpeza: zvr_limpar on any way out. An interrupted run exits 130/143 after it.
zvr_armar_limpeza() {
    trap 'zvr_limpar' EXIT
    trap 'zvr_limpar; trap - EXIT; exit 130' INT
    trap 'zvr_limpar; trap - EXIT; exit 143' TERM
    trap 'zvr_limpar; trap - EXIT; exit 129' HUP
}
