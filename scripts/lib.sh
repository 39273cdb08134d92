# shellcheck shell=bash
# shellcheck source-path=SCRIPTDIR
# Helpers shared by scripts/test and scripts/demo: the Debian packages (lib/pacotes.sh), wine,
# its prefixes and processes (lib/wine.sh), and the services of a run, Xvfb (lib/xvfb.sh) and
# nginx (lib/nginx.sh); here, what they share and the teardown of a run.
#
# Sourced, not run. The functions return non-zero instead of exiting, so that a caller can
# record a failed step and go on to the next one.

ZVR_SCRIPTS=$(realpath -m -- "$(dirname -- "${BASH_SOURCE[0]}")")
# 32-bit wine and its qemu, fetched once by scripts/preparar-wine32 (see zvr_preparar_wine32).
ZVR_WINE32_CACHE=$(realpath -m -- "$ZVR_SCRIPTS/../build/wine32")
# The test HTTPS servers' certificates, made once for every run of this checkout.
ZVR_CERTIFICADOS_HTTPS=$(realpath -m -- "$ZVR_SCRIPTS/../build/certificados-https")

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
ZVR_WINE_DO_WINESERVER=
ZVR_NGINX_PIDS=()
ZVR_APT_ATUALIZADO=
ZVR_BINFMT=
ZVR_ETAPAS=()

zvr_msg() { printf '[zvr] %s\n' "$*" >&2; }

# The system python: pyenv shims and the like take most of a second to start.
zvr_python() {
    if [[ -x /usr/bin/python3 ]]; then /usr/bin/python3 "$@"; else python3 "$@"; fi
}

zvr_caminho_absoluto() { realpath -m -- "$1"; }

# shellcheck source=lib/pacotes.sh
source "$ZVR_SCRIPTS/lib/pacotes.sh"
# shellcheck source=lib/wine.sh
source "$ZVR_SCRIPTS/lib/wine.sh"
# shellcheck source=lib/xvfb.sh
source "$ZVR_SCRIPTS/lib/xvfb.sh"
# shellcheck source=lib/nginx.sh
source "$ZVR_SCRIPTS/lib/nginx.sh"

# --- The base folder's own volume ---------------------------------------------------------

# zvr_montar_base PREFIX: C:\ZVR of the prefix made a tmpfs of 64 MiB of its own, so that the
# tests of a full disk can fill it (a file that leaves too little room) without filling the
# machine's disk; ZVR_BASE_NUM_VOLUME=1 tells them. Mounting takes root: without it (or when
# the mount fails) the variable stays unset and those tests say they were skipped.
ZVR_VOLUMES=()
zvr_montar_base() {
    local dir=$1/drive_c/ZVR
    unset ZVR_BASE_NUM_VOLUME
    zvr_desmontar_sob "$1"
    mkdir -p "$dir"
    if [[ $(id -u) -eq 0 ]] && mount -t tmpfs -o size=64m zvr-base "$dir"; then
        ZVR_VOLUMES+=("$dir")
        export ZVR_BASE_NUM_VOLUME=1
    else
        zvr_msg "C:\\ZVR is no volume of its own (not root, or the mount failed): the full-disk tests will be skipped"
    fi
}

# zvr_desmontar_sob DIR: the mounts under DIR, such as one an interrupted run left.
zvr_desmontar_sob() {
    local ponto resto
    while read -r _ ponto resto; do
        if [[ $ponto == "$1"/* ]]; then umount "$ponto" 2>/dev/null || umount -l "$ponto" || true; fi
    done </proc/mounts
}

zvr_desmontar_volumes() {
    local dir
    for dir in "${ZVR_VOLUMES[@]}"; do
        umount "$dir" 2>/dev/null || umount -l "$dir" 2>/dev/null || true
    done
    ZVR_VOLUMES=()
}

# --- Teardown -------------------------------------------------------------------------------

# zvr_limpar: stops whatever this run started: the stages running beside it, then its own
# services (zvr_parar_servicos). Safe to call more than once.
zvr_limpar() {
    zvr_parar_etapas
    zvr_parar_servicos
}

# zvr_parar_servicos: stops the services this shell started, in this order: nginx, the
# wineserver, the wine processes left over, Xvfb, and unmounts the base folders' volumes.
zvr_parar_servicos() {
    local pid
    for pid in "${ZVR_NGINX_PIDS[@]}"; do
        zvr_parar_nginx "$pid"
    done
    ZVR_NGINX_PIDS=()
    zvr_parar_wineserver
    zvr_parar_processos_wine
    zvr_remover_binfmt
    zvr_parar_xvfb
    zvr_desmontar_volumes
    return 0
}

# zvr_parar_etapas: the stages in ZVR_ETAPAS, subshells that run beside this shell with a
# teardown of their own. Bash runs a subshell's trap only once its current command ends, so
# that command (a ctest, say) is stopped first.
zvr_parar_etapas() {
    local pid
    for pid in "${ZVR_ETAPAS[@]}"; do
        zvr_vivo "$pid" || continue
        pkill -TERM -P "$pid" 2>/dev/null
        kill -TERM "$pid" 2>/dev/null
        zvr_esperar_fim "$pid" 600 || kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null || true
    done
    ZVR_ETAPAS=()
}

# zvr_esquecer_etapas PID...: stages that ended, taken out of ZVR_ETAPAS.
zvr_esquecer_etapas() {
    local etapa outras=()
    for etapa in "${ZVR_ETAPAS[@]}"; do
        [[ " $* " == *" $etapa "* ]] || outras+=("$etapa")
    done
    ZVR_ETAPAS=("${outras[@]}")
}

# zvr_armar_limpeza: zvr_limpar on any way out. An interrupted run exits 130/143 after it.
zvr_armar_limpeza() {
    trap 'zvr_limpar' EXIT
    trap 'zvr_limpar; trap - EXIT; exit 130' INT
    trap 'zvr_limpar; trap - EXIT; exit 143' TERM
    trap 'zvr_limpar; trap - EXIT; exit 129' HUP
}
