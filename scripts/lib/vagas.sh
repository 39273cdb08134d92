# shellcheck shell=bash
# The slot scheduler of scripts/test: the slots of a wine stage, each with its own services
# (Xvfb, nginx, prefix, wineserver, desktop), the stage's tests run in them, and the stages run
# beside the rest of the run. Sourced by scripts/test, whose raiz, LOGS, registrar, cabecalho,
# testar and counts (passos, passaram, falharam) it uses.

# abrir_area_de_trabalho WINE EXE LOG: wine's desktop, started by a listing of the Windows
# tests of EXE whose output goes to LOG, the services' log. Left to ctest's own listing, the
# first program of the stage that needs the desktop, the desktop inherited ctest's pipe and,
# kept for the stage, held it open: ctest waited for the end of the list until its time
# limit. Wine starts the desktop before the program that needs it goes on, so it is up when
# this ends. With no test exe (its build failed) there is nothing to list, and nothing for
# ctest either.
abrir_area_de_trabalho() {
    local wine
    [[ -f $2 ]] || return 0
    zvr_wine "$1" wine || return 1
    if ! timeout 120 "${wine[@]}" "$2" --gtest_list_tests </dev/null >>"$3" 2>&1; then
        echo "listing the cases of $2, to start wine's desktop, failed (see $3)"
        return 1
    fi
}

# The slots of a wine stage: ZVR_VAGAS (2) sets of services, each with a prefix of its own
# (the first made once, the others copies of it), Xvfb, nginx, wineserver, desktop and C:\ZVR
# volume, so that ctest runs that many cases side by side (scripts/lib/na-vaga). Slot 1 keeps
# the stage's folders (build/PRESET/wineprefix, servicos and instaladores); slot N has its
# own under build/PRESET/vagas/N. The environment of slot N is build/PRESET/vagas/N.env.
pids_vagas=()
pasta_da_vaga() { if (($2 == 1)); then echo "$raiz/build/$1"; else echo "$raiz/build/$1/vagas/$2"; fi; }

# copiar_prefixo FROM TO: TO made a copy of the resting prefix FROM, unless it is a copy of
# FROM as it is now already (FROM's stamp is newer when FROM was made again).
copiar_prefixo() {
    local selo=.zvr-prefixo-pronto
    if [[ -f $2/$selo && ! $2/$selo -ot $1/$selo ]]; then
        return 0
    fi
    zvr_desmontar_sob "$2"
    rm -rf -- "$2"
    mkdir -p -- "$(dirname -- "$2")"
    cp -a -- "$1" "$2"
}

# servicos PRESET WINE N: the services of slot N: Xvfb, nginx (plain and HTTPS), the
# wineserver of its prefix, the desktop, C:\ZVR on a volume of its own for the full-disk
# tests, and the revocation cases' installers for its server. Exports what its tests need.
servicos() {
    local preset=$1 tipo=$2 n=$3 dir instaladores ambiente
    dir=$(pasta_da_vaga "$preset" "$n")
    export WINEPREFIX=$dir/wineprefix WINEDEBUG=-all
    mkdir -p "$dir/servicos"
    zvr_iniciar_xvfb "$dir/servicos/xvfb.log" || return 1
    zvr_iniciar_nginx "$dir/servicos/nginx" || return 1
    zvr_iniciar_wineserver "$tipo" "$dir/servicos/wineserver.log" || return 1
    zvr_iniciar_guarda "$tipo" "$dir/servicos/wineserver.log" || return 1
    abrir_area_de_trabalho "$tipo" "$raiz/build/$preset/testes_windows.exe" "$dir/servicos/wineserver.log" || return 1
    zvr_montar_base "$WINEPREFIX"
    # The revocation cases' certificates name the slot's server (scripts/assinar-revogacao),
    # so the other slots have copies of the installers of their own. Those cases fail, saying
    # so, when these could not be made.
    instaladores=$raiz/build/$preset/instaladores
    if [[ -d $instaladores/chaves ]]; then
        if ((n > 1)); then
            rm -rf -- "$dir/instaladores"
            cp -a -- "$instaladores" "$dir/instaladores"
            instaladores=$dir/instaladores
            export ZVR_INSTALADORES=$instaladores
        fi
        bash scripts/assinar-revogacao "$instaladores" "$ZVR_URL_SERVIDOR" 2>&1 || true
    fi
    zvr_ambiente_wine "$tipo" ambiente
    echo "slot $n: DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX ${ambiente[*]}"
    echo "slot $n: ZVR_URL_SERVIDOR=$ZVR_URL_SERVIDOR"
    echo "slot $n: ZVR_URL_HTTPS=$ZVR_URL_HTTPS (other name: $ZVR_URL_HTTPS_OUTRO_NOME, unknown root: $ZVR_URL_HTTPS_RAIZ_DESCONHECIDA)"
    echo "slot $n: ZVR_WWW=$ZVR_WWW, ZVR_LOG_ACESSO=$ZVR_LOG_ACESSO"
    echo "slot $n: C:\\ZVR on a volume of its own: ${ZVR_BASE_NUM_VOLUME:-no}"
}

# vaga PRESET WINE N: slot N, in a subshell beside the other slots with a mark and a teardown
# of its own. Once its services are up it writes their environment to $ZVR_DIR_VAGAS/N.env
# ($ZVR_DIR_VAGAS/N.falhou when they could not start), then keeps them until
# $ZVR_DIR_VAGAS/parar appears.
vaga() {
    local preset=$1 tipo=$2 n=$3 nome
    ZVR_SESSAO="$BASHPID.$(date +%s%N)"
    export ZVR_SESSAO
    # The stage's binfmt entry is the stage's to remove.
    ZVR_BINFMT=
    ZVR_ETAPAS=()
    zvr_armar_limpeza
    if servicos "$preset" "$tipo" "$n"; then
        for nome in WINEPREFIX WINEDEBUG DISPLAY ZVR_SESSAO ZVR_PORTA ZVR_URL_SERVIDOR ZVR_URL_HTTPS \
            ZVR_URL_HTTPS_OUTRO_NOME ZVR_URL_HTTPS_RAIZ_DESCONHECIDA ZVR_RAIZ_HTTPS ZVR_WWW \
            ZVR_LOG_ACESSO ZVR_WWW_WINDOWS ZVR_LOG_ACESSO_WINDOWS ZVR_BASE_NUM_VOLUME ZVR_INSTALADORES; do
            if [[ -v $nome ]]; then printf 'export %s=%q\n' "$nome" "${!nome}"; else echo "unset $nome"; fi
        done >"$ZVR_DIR_VAGAS/$n.env.tmp"
        mv "$ZVR_DIR_VAGAS/$n.env.tmp" "$ZVR_DIR_VAGAS/$n.env"
    else
        : >"$ZVR_DIR_VAGAS/$n.falhou"
    fi
    while [[ ! -e $ZVR_DIR_VAGAS/parar ]]; do sleep 0.5; done
}

# preparar_vagas PRESET WINE: what the slots of a stage need that no build makes: wine32
# fetched and made runnable, the stage's prefix and its copies. Exports ZVR_DIR_VAGAS and
# ZVR_NUM_VAGAS for iniciar_vagas and testar.
preparar_vagas() {
    local preset=$1 tipo=$2 n prefixo
    ZVR_NUM_VAGAS=${ZVR_VAGAS:-2}
    if [[ ! $ZVR_NUM_VAGAS =~ ^[1-9][0-9]?$ ]]; then
        echo "ZVR_VAGAS must be a number of slots from 1 to 99, not \"$ZVR_NUM_VAGAS\""
        return 1
    fi
    ZVR_DIR_VAGAS=$raiz/build/$preset/vagas
    export ZVR_DIR_VAGAS ZVR_NUM_VAGAS
    if [[ $tipo == wine32 ]]; then
        zvr_preparar_wine32 || return 1
    fi
    prefixo=$raiz/build/$preset/wineprefix
    zvr_preparar_prefixo "$tipo" "$prefixo" || return 1
    mkdir -p "$ZVR_DIR_VAGAS"
    rm -f "$ZVR_DIR_VAGAS"/*.env "$ZVR_DIR_VAGAS"/*.falhou "$ZVR_DIR_VAGAS/parar"
    for ((n = 2; n <= ZVR_NUM_VAGAS; n++)); do
        copiar_prefixo "$prefixo" "$(pasta_da_vaga "$preset" "$n")/wineprefix" || return 1
    done
    # And one for the cases of a shifted clock, whose wineserver keeps that clock
    # (scripts/lib/relogio; wine64 only).
    if [[ $tipo == wine64 ]]; then
        ZVR_PREFIXO_RELOGIO=$raiz/build/$preset/relogio/wineprefix
        export ZVR_PREFIXO_RELOGIO
        copiar_prefixo "$prefixo" "$ZVR_PREFIXO_RELOGIO" || return 1
    fi
}

# iniciar_vagas PRESET WINE: the slots, prepared by preparar_vagas, started side by side;
# returns once each is up, and fails when one could not start. Writes ctest's resource file:
# one "vaga" a slot.
iniciar_vagas() {
    local preset=$1 tipo=$2 n pendentes separador=
    {
        printf '{"version": {"major": 1, "minor": 0}, "local": [{"vaga": ['
        for ((n = 1; n <= ZVR_NUM_VAGAS; n++)); do
            printf '%s{"id": "%d", "slots": 1}' "$separador" "$n"
            separador=', '
        done
        printf ']}]}\n'
    } >"$ZVR_DIR_VAGAS/recursos.json"
    for ((n = 1; n <= ZVR_NUM_VAGAS; n++)); do
        vaga "$preset" "$tipo" "$n" &
        pids_vagas+=("$!")
        ZVR_ETAPAS+=("$!")
    done
    # Each slot ends its start-up with a file; one that ended without it failed too.
    while :; do
        pendentes=0
        for ((n = 1; n <= ZVR_NUM_VAGAS; n++)); do
            [[ -e $ZVR_DIR_VAGAS/$n.falhou ]] && return 1
            if [[ ! -e $ZVR_DIR_VAGAS/$n.env ]]; then
                zvr_vivo "${pids_vagas[n - 1]}" || return 1
                pendentes=1
            fi
        done
        ((pendentes)) || return 0
        sleep 0.2
    done
}

# parar_vagas: the slots told to stop their services, and waited for (stopped when one has
# not ended within a minute).
parar_vagas() {
    local pid
    [[ -z ${ZVR_DIR_VAGAS:-} ]] || : >"$ZVR_DIR_VAGAS/parar"
    for pid in "${pids_vagas[@]}"; do
        if ! zvr_esperar_fim "$pid" 600; then
            pkill -TERM -P "$pid" 2>/dev/null
            zvr_parar_pid "$pid" TERM 300
        fi
        wait "$pid" 2>/dev/null || true
    done
    zvr_esquecer_etapas "${pids_vagas[@]}"
    pids_vagas=()
}

# sem_servicos NAME PRESET: a stage whose services could not start, and its tests with them.
sem_servicos() {
    registrar "services $1" FAILED "see the messages above; its tests did not run"
    registrar "ctest $2" FAILED "not run: no services"
    falharam=$((falharam + 1))
}

# etapa_wine PRESET WINE NAME [WAIT]: the slots of one wine stage, its tests, and the slots
# stopped again. WAIT, a function, runs between preparing the slots and starting them: it
# waits for what they need from the builds and fails, having said why, when that was not
# built. etapa_wine fails when its tests did not run.
etapa_wine() {
    local preset=$1 tipo=$2 nome=$3 esperar=${4:-true} inicio=$SECONDS preparadas= n telas=() servidores=()
    local rc=0
    cabecalho "services $nome"
    preparar_vagas "$preset" "$tipo" && preparadas=$((SECONDS - inicio))
    if [[ -z $preparadas ]]; then
        sem_servicos "$nome" "$preset"
        rc=1
    elif ! "$esperar"; then
        rc=1
    elif inicio=$SECONDS; ! iniciar_vagas "$preset" "$tipo"; then
        sem_servicos "$nome" "$preset"
        rc=1
    else
        for ((n = 1; n <= ZVR_NUM_VAGAS; n++)); do
            telas+=("$(source "$ZVR_DIR_VAGAS/$n.env" && echo "$DISPLAY")")
            servidores+=("$(source "$ZVR_DIR_VAGAS/$n.env" && echo "$ZVR_URL_SERVIDOR")")
        done
        registrar "services $nome" ok "$ZVR_NUM_VAGAS slots: Xvfb ${telas[*]}, nginx ${servidores[*]}, prepared in $preparadas s, started in $((SECONDS - inicio)) s"
        testar "$preset" "$tipo"
    fi
    cabecalho "stopping the services of $nome"
    parar_vagas
    zvr_parar_servicos
    return "$rc"
}

# ao_lado NAME FUNCTION: FUNCTION in a subshell of its own beside the rest of the run, with
# its own mark for its wine processes and its own teardown. Its output goes to
# build/logs/etapa-NAME.log, and its summary lines and counts come back through
# build/logs/etapa-NAME.resultado to juntar_etapa.
declare -A pid_etapa=() inicio_etapa=()
ao_lado() {
    local nome=$1 funcao=$2
    rm -f "$LOGS/etapa-$nome.resultado"
    (
        ZVR_SESSAO="$BASHPID.$(date +%s%N)"
        export ZVR_SESSAO
        ZVR_ETAPAS=()
        zvr_armar_limpeza
        passos=() passaram=0 falharam=0
        "$funcao"
        { echo "$passaram $falharam"; printf '%s\n' "${passos[@]}"; } >"$LOGS/etapa-$nome.resultado"
    ) >"$LOGS/etapa-$nome.log" 2>&1 &
    pid_etapa[$nome]=$!
    inicio_etapa[$nome]=$SECONDS
    ZVR_ETAPAS+=("$!")
    echo "the $nome stage runs beside the rest (log: build/logs/etapa-$nome.log)"
}

# juntar_etapa NAME PRESET: waits for the stage NAME, shows its output and adds its results.
juntar_etapa() {
    local nome=$1 resultado=$LOGS/etapa-$1.resultado linha p f passo res det
    [[ -n ${pid_etapa[$nome]:-} ]] || return 0
    wait "${pid_etapa[$nome]}" || true
    zvr_esquecer_etapas "${pid_etapa[$nome]}"
    cabecalho "the $nome stage, run beside the above ($((SECONDS - inicio_etapa[$nome])) s)"
    cat "$LOGS/etapa-$nome.log"
    if [[ ! -s $resultado ]]; then
        registrar "ctest $2" FAILED "the stage ended without results, log: build/logs/etapa-$nome.log"
        falharam=$((falharam + 1))
        return
    fi
    {
        read -r p f
        passaram=$((passaram + p))
        falharam=$((falharam + f))
        while IFS= read -r linha; do
            IFS='|' read -r passo res det <<<"$linha"
            registrar "$passo" "$res" "$det"
        done
    } <"$resultado"
}
