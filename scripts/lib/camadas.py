#!/usr/bin/env python3
"""Checks that the sources include downwards only: each folder of src/ names the folders it
may include, and no group of files includes itself round in a loop (module level: a.cpp or
a.h including b.h makes module a depend on module b). Prints each fault; exits 1 if any."""
import pathlib
import re
import sys

# Who may include whom: a folder includes itself and the folders listed.
PERMITIDO = {
    "platform/sistema": set(),
    "platform/transferencia": {"platform/sistema"},
    "platform/janelas": {"platform/sistema"},
    "update": {"platform/sistema", "platform/transferencia", "platform/janelas", "common"},
    "common": {"platform/sistema", "platform/transferencia", "platform/janelas"},
    "shell": {"platform/sistema", "platform/transferencia", "platform/janelas", "common", "update"},
    "publicar": {"platform/sistema", "platform/transferencia", "common", "update"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def pasta_de(rel: str) -> str:
    partes = rel.split("/")
    return "/".join(partes[:2]) if partes[0] == "platform" else partes[0]


def main(raiz: pathlib.Path) -> int:
    falhas = []
    grafo: dict[str, set[str]] = {}
    for arquivo in sorted(raiz.rglob("*")):
        if arquivo.suffix not in (".h", ".cpp"):
            continue
        rel = arquivo.relative_to(raiz).as_posix()
        pasta = pasta_de(rel)
        if pasta not in PERMITIDO:
            falhas.append(f"{rel}: folder {pasta} is not in the table of layers")
            continue
        modulo = rel.rsplit(".", 1)[0]
        for incluido in INCLUDE.findall(arquivo.read_text(encoding="utf-8")):
            if not (raiz / incluido).exists():
                continue  # a resource or generated header
            destino = pasta_de(incluido)
            if destino != pasta and destino not in PERMITIDO[pasta]:
                falhas.append(f"{rel}: includes {incluido}, a layer {pasta} may not include")
            outro = incluido.rsplit(".", 1)[0]
            if outro != modulo:
                grafo.setdefault(modulo, set()).add(outro)
    # Loops between modules: a depth-first walk that meets a module on its own path.
    estado: dict[str, int] = {}
    caminho: list[str] = []

    def visitar(m: str) -> None:
        estado[m] = 1
        caminho.append(m)
        for n in sorted(grafo.get(m, ())):
            if estado.get(n) == 1:
                falhas.append("loop: " + " -> ".join(caminho[caminho.index(n):] + [n]))
            elif n not in estado:
                visitar(n)
        caminho.pop()
        estado[m] = 2

    for m in sorted(grafo):
        if m not in estado:
            visitar(m)
    for f in falhas:
        print(f)
    print(f"{len(grafo)} modules, {len(falhas)} faults")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")))
