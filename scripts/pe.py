"""Reads what scripts/verificar-exe checks in a Windows PE file: machine, subsystem and its
version, header flags, time stamp and checksum, imported DLLs and resources (version
information, manifest, icons), through pefile (Debian's python3-pefile, in
scripts/lib/pacotes.sh).

As a program, prints what it read as JSON: python3 scripts/pe.py FILE.exe
"""

import json
import os
import struct
import sys

try:
    import pefile
except ImportError:
    # Debian's package is in the system python's folder, which a python3 of its own (pyenv, a
    # venv) does not search; pefile is pure python and runs on any of them.
    if not os.path.isfile("/usr/lib/python3/dist-packages/pefile.py"):
        sys.exit("scripts/pe.py needs pefile: apt-get install python3-pefile")
    sys.path.append("/usr/lib/python3/dist-packages")
    import pefile

MAQUINAS = {
    pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]: "i386",
    pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]: "x86-64",
    pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_ARM64"]: "arm64",
    pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_ARMNT"]: "arm",
}
FORMATOS = {pefile.OPTIONAL_HEADER_MAGIC_PE: "PE32", pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS: "PE32+"}

RT_ICON = pefile.RESOURCE_TYPE["RT_ICON"]
RT_GROUP_ICON = pefile.RESOURCE_TYPE["RT_GROUP_ICON"]
RT_VERSION = pefile.RESOURCE_TYPE["RT_VERSION"]
RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]

# A file pefile cannot read, or one it reads that holds something a Windows loader refuses.
ErroPE = pefile.PEFormatError

DIRETORIOS = [pefile.DIRECTORY_ENTRY[d] for d in (
    "IMAGE_DIRECTORY_ENTRY_IMPORT", "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT",
    "IMAGE_DIRECTORY_ENTRY_RESOURCE")]


def abrir(caminho):
    """The PE file with its imports and resources read. Read into memory: pefile would map
    it, and a file that is mapped cannot be changed by inverter_byte_de_codigo."""
    with open(caminho, "rb") as f:
        pe = pefile.PE(data=f.read(), fast_load=True)
    pe.parse_data_directories(directories=DIRETORIOS)
    return pe


def dlls_importadas(pe):
    """The DLLs of the import table, then those of the delay-load table."""
    entradas = getattr(pe, "DIRECTORY_ENTRY_IMPORT", []) + getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])
    return [e.dll.decode("latin-1") for e in entradas]


def recursos(pe):
    """[(type, name, language, leaf entry)]; type and name are ints or strings."""
    def nome(entrada):
        return str(entrada.name) if entrada.name is not None else entrada.id

    def filhos(entrada):
        return entrada.directory.entries if hasattr(entrada, "directory") else []

    raiz = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    return [(nome(tipo), nome(item), nome(lingua), lingua)
            for tipo in (raiz.entries if raiz else [])
            for item in filhos(tipo)
            for lingua in filhos(item) if hasattr(lingua, "data")]


def versao(pe, folha):
    """{'fixa': {'FileVersion': 'a.b.c.d', 'ProductVersion': ...}, 'textos': {key: value}} of
    one RT_VERSION resource."""
    # pefile keeps what it reads of a version resource in lists on the PE object: emptied
    # first, they hold this resource alone.
    for atributo in ("VS_VERSIONINFO", "VS_FIXEDFILEINFO", "FileInfo"):
        pe.__dict__.pop(atributo, None)
    pe.parse_version_information(folha.data.struct)
    if not getattr(pe, "VS_VERSIONINFO", None):
        raise ErroPE("version resource without VS_VERSION_INFO")
    fixa = {}
    for info in getattr(pe, "VS_FIXEDFILEINFO", [])[:1]:
        if info.Signature != 0xFEEF04BD:
            raise ErroPE("bad VS_FIXEDFILEINFO signature")

        def quatro(ms, ls):
            return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

        fixa = {"FileVersion": quatro(info.FileVersionMS, info.FileVersionLS),
                "ProductVersion": quatro(info.ProductVersionMS, info.ProductVersionLS)}
    textos = {}
    for bloco in (getattr(pe, "FileInfo", None) or [[]])[0]:
        for tabela in getattr(bloco, "StringTable", []):
            for chave, texto in tabela.entries.items():
                textos.setdefault(chave.decode("utf-8"), texto.decode("utf-8"))
    return {"fixa": fixa, "textos": textos}


def grupo_icones(dados):
    """The RT_ICON ids a GRPICONDIR (the resource's own format, not the PE's) refers to."""
    _, tipo, n = struct.unpack_from("<HHH", dados, 0)
    if tipo != 1:
        raise ErroPE("icon group of type %d" % tipo)
    return [struct.unpack_from("<H", dados, 6 + 14 * i + 12)[0] for i in range(n)]


def inverter_byte_de_codigo(caminho):
    """Flips one byte in the middle of the first code section, which the Authenticode hash
    covers: a signed file so changed no longer matches its signature."""
    codigo = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_CNT_CODE"]
    secoes = [s for s in abrir(caminho).sections if s.Characteristics & codigo and s.SizeOfRawData]
    if not secoes:
        raise ErroPE("no code section")
    alvo = secoes[0].PointerToRawData + secoes[0].SizeOfRawData // 2
    with open(caminho, "r+b") as f:
        f.seek(alvo)
        (byte,) = f.read(1)
        f.seek(alvo)
        f.write(bytes([byte ^ 0xFF]))


def digesto_autenticode(dados):
    """The SHA-256 Authenticode digest of a PE's bytes, as signing tools hash it: every byte
    before the certificate table but the checksum and the security directory's entry."""
    import hashlib
    (pe,) = struct.unpack_from("<I", dados, 0x3C)
    opcional = pe + 24
    (magico,) = struct.unpack_from("<H", dados, opcional)
    entrada = opcional + (112 if magico == 0x20B else 96) + 4 * 8
    tabela, tamanho = struct.unpack_from("<II", dados, entrada)
    fim = tabela if tamanho else len(dados)
    soma = opcional + 64
    return hashlib.sha256(dados[:soma] + dados[soma + 4:entrada] + dados[entrada + 8:fim]).digest()


def forjar_digesto(caminho):
    """Flips a byte of code (inverter_byte_de_codigo) and writes the changed file's image
    digest into SpcIndirectDataContent in place of the old one, leaving the signed
    messageDigest as it was: only a check that compares the two sees the forgery."""
    with open(caminho, "rb") as f:
        antigo = digesto_autenticode(f.read())
    inverter_byte_de_codigo(caminho)
    with open(caminho, "rb") as f:
        dados = f.read()
    novo = digesto_autenticode(dados)
    if dados.count(antigo) != 1:
        raise ErroPE("the image digest is not once in the signature")
    with open(caminho, "wb") as f:
        f.write(dados.replace(antigo, novo))


def marcar_como_dll(caminho):
    """Sets IMAGE_FILE_DLL in the file header (before signing): a well-signed file that the
    system refuses to start as a program."""
    with open(caminho, "r+b") as f:
        d = f.read(0x400)
        (pe,) = struct.unpack_from("<I", d, 0x3C)
        (carac,) = struct.unpack_from("<H", d, pe + 22)
        f.seek(pe + 22)
        f.write(struct.pack("<H", carac | 0x2000))


def anexar_na_tabela_de_certificados(caminho, n=3072):
    """Appends n bytes inside the certificate table of a signed file, after its signature,
    the entry's length and the directory's size grown to match: bytes the Authenticode hash
    does not cover, which leave the signature valid."""
    with open(caminho, "r+b") as f:
        d = f.read()
        (pe,) = struct.unpack_from("<I", d, 0x3C)
        (magico,) = struct.unpack_from("<H", d, pe + 24)
        diretorio = pe + 24 + (112 if magico == 0x20B else 96) + 4 * 8
        offset, tamanho = struct.unpack_from("<II", d, diretorio)
        if offset == 0 or offset + tamanho != len(d):
            raise ErroPE("no certificate table at the end of %s" % caminho)
        (comprimento,) = struct.unpack_from("<I", d, offset)
        f.seek(diretorio + 4)
        f.write(struct.pack("<I", tamanho + n))
        f.seek(offset)
        f.write(struct.pack("<I", comprimento + n))
        f.seek(0, 2)
        f.write((b"CARGA NAO ASSINADA " * (n // 19 + 1))[:n])


def descrever(caminho):
    pe = abrir(caminho)
    magic = pe.OPTIONAL_HEADER.Magic
    if magic not in FORMATOS:
        raise ErroPE("unknown optional header magic %#x" % magic)
    maquina = pe.FILE_HEADER.Machine
    lista = []
    for tipo, nome, lingua, folha in recursos(pe):
        dados = pe.get_data(folha.data.struct.OffsetToData, folha.data.struct.Size)
        item = {"tipo": tipo, "nome": nome, "lingua": lingua, "tamanho": len(dados)}
        if tipo == RT_VERSION:
            item["versao"] = versao(pe, folha)
        elif tipo == RT_MANIFEST:
            item["texto"] = dados.decode("utf-8", "replace")
        elif tipo == RT_GROUP_ICON:
            item["icones"] = grupo_icones(dados)
        lista.append(item)
    return {
        "maquina": MAQUINAS.get(maquina, hex(maquina)),
        "formato": FORMATOS[magic],
        "subsistema": pe.OPTIONAL_HEADER.Subsystem,
        "versao_subsistema": [pe.OPTIONAL_HEADER.MajorSubsystemVersion,
                              pe.OPTIONAL_HEADER.MinorSubsystemVersion],
        "versao_so": [pe.OPTIONAL_HEADER.MajorOperatingSystemVersion,
                      pe.OPTIONAL_HEADER.MinorOperatingSystemVersion],
        "dll_caracteristicas": pe.OPTIONAL_HEADER.DllCharacteristics,
        "data_hora": pe.FILE_HEADER.TimeDateStamp,
        "checksum": pe.OPTIONAL_HEADER.CheckSum,
        "dlls": dlls_importadas(pe),
        "recursos": lista,
    }


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: pe.py FILE.exe")
    json.dump(descrever(sys.argv[1]), sys.stdout, indent=2, ensure_ascii=False)
    print()
