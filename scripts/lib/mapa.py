#!/usr/bin/env python3
"""Checks that every module of src/ (a .cpp/.h pair, or a lone .cpp or .h) is named in the map
of modules of docs/arquitetura.md, so that a newcomer finds each file there, and that the map
names no module that is gone. Prints each fault; exits 1 if any.

The map is the table under the heading "## Map of modules": its last column names files by
their path under the repository without the extension (a lone header keeps its .h), and a
cell may name more than one, after "/" or ",", by their bare name in the same folder:
"src/update/uLog / uRegras" names src/update/uLog and src/update/uRegras."""
import pathlib
import re
import sys

TITULO = "## Map of modules"


def modulos_do_codigo(raiz: pathlib.Path) -> set[str]:
    """src/FOLDER/NAME for each .cpp or .h under src/ (a pair is one module)."""
    return {
        arquivo.relative_to(raiz).with_suffix("").as_posix()
        for arquivo in raiz.joinpath("src").rglob("*")
        if arquivo.suffix in (".cpp", ".h")
    }


def linhas_do_mapa(texto: str) -> list[str]:
    """The rows of the map's table, without its header and separator."""
    linhas = texto.splitlines()
    if TITULO not in linhas:
        return []
    tabela = []
    for linha in linhas[linhas.index(TITULO) + 1:]:
        if linha.startswith("#"):
            break
        if linha.startswith("|"):
            tabela.append(linha)
    return tabela[2:]


def modulos_do_mapa(linhas: list[str]) -> tuple[set[str], list[str]]:
    """The modules the rows name, and the faults of rows that name none."""
    nomeados, falhas = set(), []
    for linha in linhas:
        celula = linha.strip().strip("|").split("|")[-1].strip()
        pasta = None
        for nome in re.split(r"\s*[/,]\s+|\s+/\s*", celula):
            nome = nome.strip().strip("`")
            if not nome:
                continue
            nome = re.sub(r"\.(cpp|h)$", "", nome)
            if "/" in nome:
                pasta = nome.rsplit("/", 1)[0]
            elif pasta is not None:
                nome = f"{pasta}/{nome}"
            else:
                falhas.append(f"map row without a folder: {linha}")
                continue
            nomeados.add(nome)
    return nomeados, falhas


def main(raiz: pathlib.Path) -> int:
    doc = raiz / "docs" / "arquitetura.md"
    linhas = linhas_do_mapa(doc.read_text(encoding="utf-8"))
    if not linhas:
        print(f'{doc}: no table under "{TITULO}"')
        return 1
    nomeados, falhas = modulos_do_mapa(linhas)
    codigo = modulos_do_codigo(raiz)
    falhas += [f"{m}: a module of src/ missing from the map in docs/arquitetura.md"
               for m in sorted(codigo - nomeados)]
    falhas += [f"{m}: named in the map of docs/arquitetura.md, but no such module in src/"
               for m in sorted(nomeados - codigo)]
    for falha in falhas:
        print(falha)
    if not falhas:
        print(f"{len(codigo)} modules of src/, each in the map")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))
