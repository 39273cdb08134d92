# shellcheck shell=bash
# The Debian packages the build, the tests and the demo need. Sourced by scripts/lib.sh.

# Everything the build, the tests and the demo need, all from Debian 12.
# x11-utils brings xdpyinfo (is the display up?) and xwininfo (is the window there?);
# python3-pefile reads the built exes for scripts/verificar-exe (scripts/pe.py); clang-14 and
# libclang-rt-14-dev build the fuzz targets (libFuzzer and the sanitizers' runtimes);
# python3-cryptography writes the test certificate whose name holds a NUL
# (scripts/lib/certificado_com_nul.py); clang-format-14 keeps the C++ files in the house
# style (scripts/formatar); faketime shifts the clock of the cases that need it
# (scripts/lib/relogio).
ZVR_PACOTES=(
    cmake ninja-build g++ libgtest-dev googletest clang-14 libclang-rt-14-dev
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
    wine64 libwine fonts-wine
    xvfb xauth x11-utils
    nginx-light imagemagick osslsigncode openssl python3 python3-pefile python3-cryptography
    nsis clang-format-14 faketime
)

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
