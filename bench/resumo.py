#!/usr/bin/env python3
"""resumo.py [--i686] RESULTS_DIR: the table of scripts/bench from the key=value files of one
run (NAME.ROUND per contender and round, grande for the large download, i686 for the 32-bit
wine, maquina for the machine). Medians over the rounds; a figure that is missing prints as
n/a. With --i686, only the i686 release's start-up (scripts/bench --i686)."""
import os
import statistics
import sys

ALVO_EXE = 368640  # bytes: the release exe's size target (360 KB, as scripts/verificar-exe)


def ler(caminho):
    valores = {}
    try:
        with open(caminho, encoding="utf-8", errors="replace") as f:
            for linha in f:
                chave, igual, valor = linha.rstrip("\r\n").partition("=")
                if igual:
                    # partida prints its key once per start: keep them all.
                    valores.setdefault(chave, []).append(valor)
    except OSError:
        pass
    return valores


def numero(texto):
    try:
        return float(texto)
    except (TypeError, ValueError):
        return None


class Rodadas:
    """The files NAME.1, NAME.2, ... of one contender."""

    def __init__(self, pasta, nome):
        self.execucoes = []
        r = 1
        while os.path.exists(os.path.join(pasta, f"{nome}.{r}")):
            self.execucoes.append(ler(os.path.join(pasta, f"{nome}.{r}")))
            r += 1

    def todos(self, chave):
        """Every value of the key over the rounds, as numbers."""
        vals = []
        for e in self.execucoes:
            vals += [v for v in (numero(x) for x in e.get(chave, [])) if v is not None and v >= 0]
        return vals

    def mediana(self, chave):
        vals = self.todos(chave)
        return statistics.median(vals) if vals else None

    def maximo(self, chave):
        vals = self.todos(chave)
        return max(vals) if vals else None

    def textos(self, chave):
        return [x for e in self.execucoes for x in e.get(chave, [])]


def fmt(v, casas=2, unidade=""):
    if v is None:
        return "n/a"
    return f"{v:,.{casas}f}{unidade}"


def razao(a, b):
    if a is None or b is None or b == 0:
        return "n/a"
    return f"{a / b:.2f}x"


def mib(kb):
    return None if kb is None or kb < 0 else kb / 1024


# The start-up's goal: at most this many times the minimal window with visual styles, which
# ZVRUpdate has too; against the bare window the common controls 6 alone are 1.1x to 1.2x.
ALVO_PARTIDA = 1.2


def partidas(linhas, partida, titulo):
    """The start-up section: ZVRUpdate against the minimal window, bare and with visual styles."""
    add = linhas.append

    def linha(rotulo, *colunas):
        add(f"{rotulo:<66}" + "".join(f"{c:>18}" for c in colunas))

    add(titulo)
    linha("", "median", "min", "max", "starts")
    for rotulo, chave in (("  ZVRUpdate.exe", "partida_a_s"), ("  janela_minima.exe (bare Win32 window)", "partida_b_s"),
                          ("  janela_minima_temas.exe (+ common controls 6, COM, a button)", "partida_c_s")):
        vals = partida.todos(chave)
        linha(rotulo, fmt(statistics.median(vals) if vals else None, 3), fmt(min(vals) if vals else None, 3),
              fmt(max(vals) if vals else None, 3), str(len(vals)))
    linha("  ratio ZVRUpdate / minimal window", razao(partida.mediana("partida_a_s"), partida.mediana("partida_b_s")))
    linha("  ratio minimal with visual styles / minimal window",
          razao(partida.mediana("partida_c_s"), partida.mediana("partida_b_s")))
    linha("  ratio ZVRUpdate / minimal with visual styles",
          razao(partida.mediana("partida_a_s"), partida.mediana("partida_c_s")), f"goal at most {ALVO_PARTIDA}x")


def partidas_i686(linhas, pasta):
    i686 = {k: v[-1] for k, v in ler(os.path.join(pasta, "i686")).items()}
    titulo = ("6b. Start-up of the i686 release (build/win32/ZVRUpdate.exe) against the same minimal windows "
              "built for i686, under 32-bit wine in qemu-user: CreateProcess -> main window visible (s)")
    if "pulado" in i686:
        linhas.append(titulo)
        linhas.append(f"  left out: {i686['pulado']}")
        return
    partidas(linhas, Rodadas(pasta, "partida32"), titulo)
    linhas.append(f"  {i686.get('wine', '32-bit wine: ?')}")


def main_i686(pasta):
    m = {k: v[-1] for k, v in ler(os.path.join(pasta, "maquina")).items()}
    linhas = ["ZVRUpdate benchmark (scripts/bench --i686)",
              f"date:    {m.get('data', '?')}, the whole run took {m.get('duracao_s', '?')} s",
              f"machine: {m.get('nproc', '?')} cores, {m.get('cpu', '?')}, {m.get('memoria', '?')}; "
              f"{m.get('rodadas', '?')} rounds, the contenders interleaved in each",
              ""]
    partidas_i686(linhas, pasta)
    print("\n".join(linhas))


def main():
    if sys.argv[1] == "--i686":
        main_i686(sys.argv[2])
        return
    pasta = sys.argv[1]
    m = {k: v[-1] for k, v in ler(os.path.join(pasta, "maquina")).items()}
    tempo = Rodadas(pasta, "tempo")
    zvr = Rodadas(pasta, "zvr")
    simples = Rodadas(pasta, "simples")
    curl = Rodadas(pasta, "curl")
    partida = Rodadas(pasta, "partida")
    lenta = Rodadas(pasta, "lenta")
    inteiro = Rodadas(pasta, "inteiro")
    cortado = Rodadas(pasta, "cortado")
    g = {k: v[-1] for k, v in ler(os.path.join(pasta, "grande")).items()}
    gn = {k: numero(v) for k, v in g.items()}

    linhas = []
    add = linhas.append
    rodadas = m.get("rodadas", "?")
    bytes_inst = int(numero(m.get("instalador_bytes")) or 0)
    add("ZVRUpdate benchmark (scripts/bench)")
    add(f"date:    {m.get('data', '?')}, the whole run took {m.get('duracao_s', '?')} s")
    add(f"machine: {m.get('nproc', '?')} cores, {m.get('cpu', '?')}, {m.get('memoria', '?')}; "
        f"{m.get('wine', '?')} (wine64); nginx {m.get('nginx', '?')}; {m.get('curl', '?')}; "
        f"load average {m.get('carga', '?')} before the rounds")
    add(f"rounds:  {rodadas}, contenders interleaved (ZVRUpdate, URLDownloadToFileW, curl, ZVRUpdate watched, "
        f"start-ups, slow version file) in each; medians over the rounds unless said")
    add("method:  a driver (bench/medir.cpp) presses the buttons as a user and times by QueryPerformanceCounter; "
        "ZVRUpdate's download = posting \"Sim\" -> its file in C:\\ZVR\\Atualizacoes at full size (polled every "
        "10 ms, nothing else watched in the timed runs), its CPU = user+sys of its wine process over that span (/proc/<pid>/stat; wineserver not counted), "
        "memory = VmHWM/VmRSS of /proc/<pid>/status; bare = the URLDownloadToFileW call; curl = time_total and "
        "bash's time; a sync before each download; answers = WM_NULL by SendMessageTimeout every 5 ms from "
        "another thread")
    add("")

    def linha(rotulo, *colunas):
        add(f"{rotulo:<66}" + "".join(f"{c:>18}" for c in colunas))

    # 1. Download time and CPU.
    add(f"1. Installer download, {bytes_inst:,} bytes, signed, nginx on 127.0.0.1")
    linha("", "time (s)", "CPU user+sys (s)", "time min-max")

    def faixa(r, chave):
        vals = r.todos(chave)
        return f"{min(vals):.2f}-{max(vals):.2f}" if vals else "n/a"

    z_t, z_cpu = tempo.mediana("inteiro_s"), tempo.mediana("cpu_download_s")
    s_t, s_cpu = simples.mediana("segundos"), simples.mediana("cpu")
    c_t, c_cpu = curl.mediana("segundos"), curl.mediana("cpu")
    linha("  ZVRUpdate.exe: Sim -> installer whole on disk", fmt(z_t), fmt(z_cpu), faixa(tempo, "inteiro_s"))
    linha("  ZVRUpdate.exe: Sim -> installer started (signature checked)", fmt(tempo.mediana("iniciado_s")), "",
          faixa(tempo, "iniciado_s"))
    linha("  bare URLDownloadToFileW (bench/baixar_simples), same prefix", fmt(s_t), fmt(s_cpu),
          faixa(simples, "segundos"))
    linha("  curl on Linux", fmt(c_t), fmt(c_cpu), faixa(curl, "segundos"))
    linha("  ratio ZVRUpdate / bare URLDownloadToFileW", razao(z_t, s_t), razao(z_cpu, s_cpu))
    linha("  ratio ZVRUpdate / curl", razao(z_t, c_t), razao(z_cpu, c_cpu))
    linha("  ZVRUpdate.exe watched closely (items 2-5): Sim -> whole", fmt(zvr.mediana("inteiro_s")),
          fmt(zvr.mediana("cpu_download_s")), faixa(zvr, "inteiro_s"))
    if gn.get("inteiro_s") is not None:
        linha(f"  ZVRUpdate.exe, the {m.get('grande_mib')} MiB download (once): Sim -> whole",
              fmt(gn.get("inteiro_s")), fmt(gn.get("cpu_download_s")))
    # The same installer from the tests' own server, cut once at half: resumed, not restarted.
    c_env, c_tam = cortado.mediana("enviados"), cortado.mediana("tamanho")
    linha("  cut once at 50%, resumed: bytes sent / size (goal <= 1.05)",
          razao(c_env, c_tam), "", f"{cortado.mediana('pedidos') or 0:.0f} requests")
    linha("  cut once at 50%, resumed: Sim -> started, / an uncut one",
          razao(cortado.mediana("iniciado_s"), inteiro.mediana("iniciado_s")),
          f"{fmt(cortado.mediana('iniciado_s'))} / {fmt(inteiro.mediana('iniciado_s'))} s")
    if "sim" in simples.textos("copia_no_cache"):
        add("  (the bare call, with no callback, also leaves urlmon's copy in the internet cache; "
            "ZVRUpdate asks for none)")
    falhas = [f"{n} round {i + 1}" for n, r in (("ZVRUpdate", tempo), ("ZVRUpdate watched", zvr),
                                                 ("bare", simples), ("curl", curl),
                                                 ("start-up", partida), ("slow version file", lenta),
                                                 ("whole from the tests' server", inteiro),
                                                 ("cut once at 50%", cortado))
              for i, e in enumerate(r.execucoes) if "falhou" in e]
    if "falhou" in g:
        falhas.append("the large download")
    if falhas:
        add("  runs that failed (their figures are missing or partial): " + ", ".join(falhas))
    add("")

    # 2. Memory.
    add("2. Peak memory of ZVRUpdate.exe (VmHWM of its wine process, MiB)")
    linha("", "at Sim", "10%", "50%", "100%")
    linha(f"  {bytes_inst / 1048576:.0f} MiB download (median of rounds)",
          fmt(mib(zvr.mediana("hwm_kb_sim")), 1), fmt(mib(zvr.mediana("hwm_kb_10")), 1),
          fmt(mib(zvr.mediana("hwm_kb_50")), 1), fmt(mib(zvr.mediana("hwm_kb_100")), 1))
    if numero(m.get("grande_mib")) == 0:
        g = {"pulado": "ZVR_BENCH_GRANDE_MIB=0"}
    if "pulado" in g:
        add(f"  large download: left out ({g['pulado']})")
    elif g:
        linha(f"  {numero(m.get('grande_mib')) or 0:.0f} MiB download", fmt(mib(gn.get("hwm_kb_sim")), 1),
              fmt(mib(gn.get("hwm_kb_10")), 1), fmt(mib(gn.get("hwm_kb_50")), 1),
              fmt(mib(gn.get("hwm_kb_100")), 1))
        linha("    resident (VmRSS) at the same points", "", fmt(mib(gn.get("rss_kb_10")), 1),
              fmt(mib(gn.get("rss_kb_50")), 1), fmt(mib(gn.get("rss_kb_100")), 1))
        a, b = mib(gn.get("hwm_kb_10")), mib(gn.get("hwm_kb_100"))
        add(f"    peak growth from 10% to 100%: {fmt(None if a is None or b is None else b - a, 1)} MiB; "
            f"peak of the large run vs the {bytes_inst / 1048576:.0f} MiB run: "
            f"{razao(gn.get('hwm_kb_100'), zvr.mediana('hwm_kb_100'))}")
    else:
        add("  large download: n/a (no result)")
    add("")

    # 3. The bar against the file on disk.
    add("3. The bar: shown percent vs bytes on disk / total, in percentage points (ahead: above the file "
        "just after the reading; behind: below it just before)")
    linha("", "samples", "most ahead", "most behind", "100% too early")
    cedo = "sim" if "sim" in zvr.textos("barra_100_antes_do_fim") else "nao"
    linha(f"  {bytes_inst / 1048576:.0f} MiB downloads (worst round)", fmt(zvr.mediana("barra_amostras"), 0),
          fmt(zvr.maximo("barra_adiante_pp"), 1), fmt(zvr.maximo("barra_atras_pp"), 1),
          cedo if zvr.execucoes else "n/a")
    if "pulado" in g:
        add(f"  large download: left out ({g['pulado']})")
    elif g:
        linha(f"  {m.get('grande_mib')} MiB download, whole", fmt(gn.get("barra_amostras"), 0),
              fmt(gn.get("barra_adiante_pp"), 1), fmt(gn.get("barra_atras_pp"), 1),
              g.get("barra_100_antes_do_fim", "n/a"))
        linha(f"  {m.get('grande_mib')} MiB download, past 2 GiB", fmt(gn.get("barra_2g_amostras"), 0),
              fmt(gn.get("barra_2g_adiante_pp"), 1), fmt(gn.get("barra_2g_atras_pp"), 1))
        add(f"  highest shown: {g.get('barra_maior', 'n/a')}%; how it ended: {g.get('caixa', 'no box')}")
    else:
        add("  large download: n/a (no result)")
    add("")

    # 4. Answers.
    add("4. Slowest answer of the windows (WM_NULL round trip, ms)")
    linha("", "max (worst)", "p99 (median)", "pings/run")
    def respostas(rotulo, maior, tipico, prefixo):
        # The slowest answer by maior, the p99 and the count by tipico (over rounds, or one run).
        linha(rotulo, fmt(maior(prefixo + "_max_ms"), 1), fmt(tipico(prefixo + "_p99_ms"), 1),
              fmt(tipico(prefixo + "_n"), 0))

    respostas(f"  main window, version file dribbled over {m.get('segundos_versao_lenta')} s",
              lenta.maximo, lenta.mediana, "resposta_versao")
    respostas("  Sim -> first byte (the download window made and shown)", zvr.maximo, zvr.mediana,
              "resposta_abertura")
    respostas(f"  download window, first byte -> last byte ({bytes_inst / 1048576:.0f} MiB)",
              zvr.maximo, zvr.mediana, "resposta_download")
    respostas("  last byte -> installer started (download window, then main)", zvr.maximo, zvr.mediana,
              "resposta_depois")
    if g and "pulado" not in g:
        respostas(f"  download window, first byte -> last byte ({m.get('grande_mib')} MiB)", gn.get, gn.get,
                  "resposta_download")
        respostas("  last byte -> error box (large, unsigned)", gn.get, gn.get, "resposta_depois")
    add("")

    # 5. Gauge updates.
    add("5. Gauge updates per download (changes of the bar's text the driver saw; it reads the bar "
        "every 10 ms, so two changes within one reading count once)")
    vezes = zvr.mediana("barra_mudancas")
    add(f"  {bytes_inst / 1048576:.0f} MiB: {fmt(vezes, 0)}; {m.get('grande_mib')} MiB: "
        f"{fmt(gn.get('barra_mudancas'), 0)}")
    add("  The line under the bar (bytes, speed, time left): changes per download, and the most in any one "
        "second (goal: at most 10)")
    add(f"  {bytes_inst / 1048576:.0f} MiB: {fmt(zvr.mediana('linha_mudancas'), 0)}, at most "
        f"{fmt(zvr.maximo('linha_max_por_segundo'), 0)} a second; {m.get('grande_mib')} MiB: "
        f"{fmt(gn.get('linha_mudancas'), 0)}, at most {fmt(gn.get('linha_max_por_segundo'), 0)} a second")
    add("")

    # 6. Start-up, the x86_64 build and the i686 release.
    partidas(linhas, partida, "6. Start-up of the x86_64 build under wine64: CreateProcess -> main window visible (s)")
    add("")
    partidas_i686(linhas, pasta)
    add("")

    # 7. Sizes.
    add(f"7. Exe size (target {ALVO_EXE:,} bytes)")
    for rotulo, chave in (("  build/win32/ZVRUpdate.exe (i686 release)", "exe_win32"),
                          ("  build/win64/ZVRUpdate.exe (x86_64)", "exe_win64")):
        v = numero(m.get(chave))
        if v is None:
            linha(rotulo, "n/a")
        else:
            folga = ALVO_EXE - v
            linha(rotulo, f"{v:,.0f}", (f"{folga:,.0f} under" if folga >= 0 else f"{-folga:,.0f} OVER"))

    print("\n".join(linhas))


if __name__ == "__main__":
    main()
