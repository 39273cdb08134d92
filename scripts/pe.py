"""Reads what scripts/verificar-exe checks in a Windows PE file: machine, subsystem, imported
DLLs and resources (version information, manifest, icons). Standard library only.

As a program, prints what it read as JSON: python3 scripts/pe.py FILE.exe
"""

import json
import struct
import sys

MAQUINAS = {0x14C: "i386", 0x8664: "x86-64", 0xAA64: "arm64", 0x1C4: "arm"}

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


class ErroPE(Exception):
    pass


class PE:
    def __init__(self, caminho):
        with open(caminho, "rb") as f:
            self.dados = f.read()
        d = self.dados
        if len(d) < 0x40 or d[:2] != b"MZ":
            raise ErroPE("not an MZ file")
        (pe,) = struct.unpack_from("<I", d, 0x3C)
        if d[pe:pe + 4] != b"PE\0\0":
            raise ErroPE("no PE signature")
        (self.codigo_maquina, nsecoes, _, _, _, tam_opcional, self.caracteristicas) = \
            struct.unpack_from("<HHIIIHH", d, pe + 4)
        self.maquina = MAQUINAS.get(self.codigo_maquina, hex(self.codigo_maquina))
        opc = pe + 24
        (self.magic,) = struct.unpack_from("<H", d, opc)
        if self.magic == 0x10B:
            self.formato = "PE32"
            (self.image_base,) = struct.unpack_from("<I", d, opc + 28)
            dirs = opc + 96
            (ndirs,) = struct.unpack_from("<I", d, opc + 92)
        elif self.magic == 0x20B:
            self.formato = "PE32+"
            (self.image_base,) = struct.unpack_from("<Q", d, opc + 24)
            dirs = opc + 112
            (ndirs,) = struct.unpack_from("<I", d, opc + 108)
        else:
            raise ErroPE("unknown optional header magic %#x" % self.magic)
        (self.subsistema,) = struct.unpack_from("<H", d, opc + 68)
        self.diretorios = [struct.unpack_from("<II", d, dirs + 8 * i) for i in range(min(ndirs, 16))]
        self.secoes = []
        self.secoes_de_codigo = []  # (file offset, size) of the sections that hold code
        for i in range(nsecoes):
            s = opc + tam_opcional + 40 * i
            nome = d[s:s + 8].rstrip(b"\0").decode("latin-1")
            vtam, va, rtam, rptr = struct.unpack_from("<IIII", d, s + 8)
            self.secoes.append((nome, va, max(vtam, rtam), rptr, rtam))
            (caracteristicas,) = struct.unpack_from("<I", d, s + 36)
            if caracteristicas & 0x20 and rtam > 0:  # IMAGE_SCN_CNT_CODE
                self.secoes_de_codigo.append((rptr, rtam))

    def deslocamento(self, rva):
        for _, va, tam, rptr, rtam in self.secoes:
            if va <= rva < va + tam:
                if rva - va >= rtam:
                    raise ErroPE("RVA %#x is not in the file" % rva)
                return rptr + rva - va
        raise ErroPE("RVA %#x is in no section" % rva)

    def ler(self, rva, tamanho):
        o = self.deslocamento(rva)
        return self.dados[o:o + tamanho]

    def texto_ascii(self, rva):
        o = self.deslocamento(rva)
        fim = self.dados.index(b"\0", o)
        return self.dados[o:fim].decode("latin-1")

    def diretorio(self, indice):
        if indice < len(self.diretorios):
            return self.diretorios[indice]
        return (0, 0)

    def dlls_importadas(self):
        """The DLLs of the import table, then those of the delay-load table."""
        dlls = []
        rva, tam = self.diretorio(1)
        if rva and tam:
            o = self.deslocamento(rva)
            while True:
                orig, _, _, nome, primeiro = struct.unpack_from("<IIIII", self.dados, o)
                if not (orig or nome or primeiro):
                    break
                dlls.append(self.texto_ascii(nome))
                o += 20
        rva, tam = self.diretorio(13)
        if rva and tam:
            o = self.deslocamento(rva)
            while True:
                atributos, nome = struct.unpack_from("<II", self.dados, o)
                if not nome:
                    break
                # Old linkers wrote addresses instead of RVAs (attribute bit 0 clear).
                dlls.append(self.texto_ascii(nome if atributos & 1 else nome - self.image_base))
                o += 32
        return dlls

    def recursos(self):
        """[(type, name, language, bytes)]; type and name are ints or strings."""
        rva, tam = self.diretorio(2)
        if not (rva and tam):
            return []
        base = self.deslocamento(rva)
        d = self.dados

        def nome_entrada(valor):
            if valor & 0x80000000:
                o = base + (valor & 0x7FFFFFFF)
                (n,) = struct.unpack_from("<H", d, o)
                return d[o + 2:o + 2 + 2 * n].decode("utf-16-le")
            return valor

        def entradas(o):
            _, _, _, _, nomeadas, ids = struct.unpack_from("<IIHHHH", d, o)
            for i in range(nomeadas + ids):
                nome, alvo = struct.unpack_from("<II", d, o + 16 + 8 * i)
                yield nome_entrada(nome), alvo

        saida = []
        for tipo, alvo_tipo in entradas(base):
            if not alvo_tipo & 0x80000000:
                continue
            for nome, alvo_nome in entradas(base + (alvo_tipo & 0x7FFFFFFF)):
                if not alvo_nome & 0x80000000:
                    continue
                for lingua, alvo_dados in entradas(base + (alvo_nome & 0x7FFFFFFF)):
                    if alvo_dados & 0x80000000:
                        continue
                    drva, dtam = struct.unpack_from("<II", d, base + alvo_dados)
                    saida.append((tipo, nome, lingua, self.ler(drva, dtam)))
        return saida


def _alinhar(o):
    return (o + 3) & ~3


def _bloco_versao(d, o):
    """One block of a VS_VERSIONINFO: (key, value, children, end)."""
    tamanho, tam_valor, tipo = struct.unpack_from("<HHH", d, o)
    if tamanho < 6:
        raise ErroPE("broken version block")
    fim = o + tamanho
    p = o + 6
    q = p
    while d[q:q + 2] != b"\0\0":
        q += 2
    chave = d[p:q].decode("utf-16-le")
    p = _alinhar(q + 2)
    if tipo == 1:
        # Text: read up to its terminator (tools disagree on whether the length counts it).
        bruto = d[p:fim] if tam_valor else b""
        q = 0
        while q + 1 < len(bruto) and bruto[q:q + 2] != b"\0\0":
            q += 2
        valor = bruto[:q].decode("utf-16-le")
        p = _alinhar(p + 2 * tam_valor)
    else:
        valor = d[p:p + tam_valor]
        p = _alinhar(p + tam_valor)
    filhos = []
    while p < fim:
        filho = _bloco_versao(d, p)
        filhos.append(filho)
        p = _alinhar(filho[3])
    return chave, valor, filhos, fim


def versao(dados):
    """{'fixa': {'FileVersion': 'a.b.c.d', 'ProductVersion': ...}, 'textos': {key: value}}."""
    chave, valor, filhos, _ = _bloco_versao(dados, 0)
    if chave != "VS_VERSION_INFO":
        raise ErroPE("version resource without VS_VERSION_INFO")
    fixa = {}
    if len(valor) >= 52:
        assinatura, _, fms, fls, pms, pls = struct.unpack_from("<IIIIII", valor, 0)
        if assinatura != 0xFEEF04BD:
            raise ErroPE("bad VS_FIXEDFILEINFO signature")

        def quatro(ms, ls):
            return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

        fixa = {"FileVersion": quatro(fms, fls), "ProductVersion": quatro(pms, pls)}
    textos = {}
    for chave_filho, _, tabelas, _ in filhos:
        if chave_filho != "StringFileInfo":
            continue
        for _, _, cadeias, _ in tabelas:
            for nome, texto, _, _ in cadeias:
                textos.setdefault(nome, texto)
    return {"fixa": fixa, "textos": textos}


def grupo_icones(dados):
    """The RT_ICON ids a GRPICONDIR refers to."""
    _, tipo, n = struct.unpack_from("<HHH", dados, 0)
    if tipo != 1:
        raise ErroPE("icon group of type %d" % tipo)
    return [struct.unpack_from("<H", dados, 6 + 14 * i + 12)[0] for i in range(n)]


def inverter_byte_de_codigo(caminho):
    """Flips one byte in the middle of the first code section, which the Authenticode hash
    covers: a signed file so changed no longer matches its signature."""
    secoes = PE(caminho).secoes_de_codigo
    if not secoes:
        raise ErroPE("no code section")
    rptr, rtam = secoes[0]
    alvo = rptr + rtam // 2
    with open(caminho, "r+b") as f:
        f.seek(alvo)
        (byte,) = f.read(1)
        f.seek(alvo)
        f.write(bytes([byte ^ 0xFF]))


def marcar_como_dll(caminho):
    """Sets IMAGE_FILE_DLL in the file header (before signing): a well-signed file that the
    system refuses to start as a program."""
    with open(caminho, "r+b") as f:
        d = f.read(0x400)
        (pe,) = struct.unpack_from("<I", d, 0x3C)
        (carac,) = struct.unpack_from("<H", d, pe + 22)
        f.seek(pe + 22)
        f.write(struct.pack("<H", carac | 0x2000))


def descrever(caminho):
    pe = PE(caminho)
    recursos = []
    for tipo, nome, lingua, dados in pe.recursos():
        item = {"tipo": tipo, "nome": nome, "lingua": lingua, "tamanho": len(dados)}
        if tipo == RT_VERSION:
            item["versao"] = versao(dados)
        elif tipo == RT_MANIFEST:
            item["texto"] = dados.decode("utf-8", "replace")
        elif tipo == RT_GROUP_ICON:
            item["icones"] = grupo_icones(dados)
        recursos.append(item)
    return {
        "maquina": pe.maquina,
        "formato": pe.formato,
        "subsistema": pe.subsistema,
        "dlls": pe.dlls_importadas(),
        "recursos": recursos,
    }


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: pe.py FILE.exe")
    json.dump(descrever(sys.argv[1]), sys.stdout, indent=2, ensure_ascii=False)
    print()
