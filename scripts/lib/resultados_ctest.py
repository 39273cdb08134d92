"""What one ctest run gave, for scripts/test, read from its JUnit report (ctest --output-junit).

    resultados_ctest.py JUNIT                 every test of the run
    resultados_ctest.py JUNIT LISTA LABEL     only the tests that carry LABEL, by LISTA (the
                                              output of ctest --show-only=json-v1)

Prints one line, "TOTAL FAILED SECONDS NAME,NAME...": counted as ctest's own summary counts
them (a disabled test is left out, a skipped one passes, one that could not start fails), the
tests' time added up, and the names of the failed ones. Exits 1 when the report is missing or
unreadable.
"""
import json
import sys
import xml.etree.ElementTree as ET


def rotulos(teste):
    for propriedade in teste.get("properties", []):
        if propriedade.get("name") == "LABELS":
            return propriedade.get("value") or []
    return []


def passou(caso):
    estado = caso.get("status")
    if estado == "run":
        return True
    # "notrun" is both a test that asked to be skipped (SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION)
    # and one that could not start (its executable was not built): only the first passes.
    pulado = caso.find("skipped")
    return estado == "notrun" and pulado is not None and pulado.get("message", "").startswith("SKIP_")


def main(args):
    if len(args) not in (1, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        casos = list(ET.parse(args[0]).getroot().iter("testcase"))
        if len(args) == 3:
            with open(args[1], encoding="utf-8") as arquivo:
                lista = json.load(arquivo)
            do_rotulo = {t.get("name") for t in lista.get("tests", []) if args[2] in rotulos(t)}
            casos = [c for c in casos if c.get("name") in do_rotulo]
    except (OSError, ET.ParseError, ValueError) as erro:
        print(f"resultados_ctest: {erro}", file=sys.stderr)
        return 1
    casos = [c for c in casos if c.get("status") != "disabled"]
    falhas = [c.get("name", "?") for c in casos if not passou(c)]
    # Rounded as ctest prints its label times, then cut to whole seconds.
    segundos = int(round(sum(float(c.get("time") or 0) for c in casos), 2))
    print(len(casos), len(falhas), segundos, ",".join(falhas))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
