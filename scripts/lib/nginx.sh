# shellcheck shell=bash
# The test update server: nginx on free ports of 127.0.0.1, plain and HTTPS, from the
# templates nginx.conf and locais.conf beside this file. Sourced by scripts/lib.sh.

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

# zvr_escrever_conf_nginx DIR CERTDIR PORT HTTPS_PORT OTHER_NAME_PORT UNKNOWN_ROOT_PORT: the
# run's nginx.conf and locais.conf in DIR, from the templates beside this file: the plain
# server, and three HTTPS servers of the same files (a certificate the test prefix trusts,
# one for another name, one from a root that nobody trusts), and the password file of the
# private folder.
zvr_escrever_conf_nginx() {
    local dir=$1 usuario= modelo
    # As root the workers would run as nobody, who may not reach the build folder.
    ((EUID == 0)) && usuario='user root;'
    for modelo in nginx.conf locais.conf; do
        sed -e "s|@USUARIO@|$usuario|" -e "s|@DIR@|$dir|g" -e "s|@CERTIFICADOS@|$2|g" \
            -e "s|@PORTA@|$3|" -e "s|@PORTA_HTTPS@|$4|" -e "s|@PORTA_OUTRO_NOME@|$5|" \
            -e "s|@PORTA_RAIZ_DESCONHECIDA@|$6|" "$ZVR_SCRIPTS/lib/$modelo" >"$dir/$modelo" || return 1
    done
    # The one user of the private folder (tests/e2e/testes_credenciais.cpp knows it).
    printf '%s\n' 'cliente:{PLAIN}segredo35x' >"$dir/senhas" || return 1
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
    bash "$ZVR_SCRIPTS/certificados-https" "$ZVR_CERTIFICADOS_HTTPS" || {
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
