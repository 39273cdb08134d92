// Unit tests of reading the version resource from a PE file's bytes: a small PE made here
// the way linkers lay one out, then cut short and damaged, since the bytes come from a server.
#include "update/uRecursoVersao.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Por16(Bytes& b, size_t o, unsigned v) {
    b[o] = static_cast<unsigned char>(v);
    b[o + 1] = static_cast<unsigned char>(v >> 8);
}
void Por32(Bytes& b, size_t o, unsigned long v) {
    Por16(b, o, static_cast<unsigned>(v & 0xFFFF));
    Por16(b, o + 2, static_cast<unsigned>(v >> 16));
}
void Alinhar(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
}

// One VS_VERSIONINFO block: length, value length, type, key, value, children.
Bytes Bloco(const std::u16string& sChave, const Bytes& valor, unsigned tamValor, bool texto,
            const std::vector<Bytes>& filhos) {
    Bytes b(6);
    for (char16_t c : sChave) b.push_back(c & 0xFF), b.push_back(c >> 8);
    b.push_back(0), b.push_back(0);
    Alinhar(b);
    b.insert(b.end(), valor.begin(), valor.end());
    for (const Bytes& f : filhos) {
        Alinhar(b);
        b.insert(b.end(), f.begin(), f.end());
    }
    Por16(b, 0, static_cast<unsigned>(b.size()));
    Por16(b, 2, tamValor);
    Por16(b, 4, texto ? 1 : 0);
    return b;
}

Bytes Texto(const std::u16string& s) {
    Bytes b;
    for (char16_t c : s) b.push_back(c & 0xFF), b.push_back(c >> 8);
    b.push_back(0), b.push_back(0);
    return b;
}

Bytes VersionInfo(unsigned a, unsigned b, unsigned c, unsigned d, const std::u16string& sProduto) {
    Bytes fixa(52);
    Por32(fixa, 0, 0xFEEF04BD);
    Por32(fixa, 8, (a << 16) | b);
    Por32(fixa, 12, (c << 16) | d);
    const Bytes produto =
        Bloco(u"ProductVersion", Texto(sProduto), static_cast<unsigned>(sProduto.size() + 1), true, {});
    const Bytes empresa = Bloco(u"CompanyName", Texto(u"ZVR Sistemas"), 13, true, {});
    const Bytes tabela = Bloco(u"041604b0", {}, 0, true, {empresa, produto});
    const Bytes sfi = Bloco(u"StringFileInfo", {}, 0, true, {tabela});
    return Bloco(u"VS_VERSION_INFO", fixa, 52, false, {sfi});
}

// A PE32 (or PE32+) with one section, .rsrc, holding RT_VERSION/1/0x416.
Bytes Pe(const Bytes& versao, bool pe32mais = false) {
    const size_t tamOpcional = pe32mais ? 240 : 224;
    Bytes f(0x200, 0);
    f[0] = 'M', f[1] = 'Z';
    Por32(f, 0x3C, 0x40);
    f[0x40] = 'P', f[0x41] = 'E';
    Por16(f, 0x44, pe32mais ? 0x8664 : 0x14C);
    Por16(f, 0x46, 1);  // one section
    Por16(f, 0x54, static_cast<unsigned>(tamOpcional));
    const size_t opc = 0x58;
    Por16(f, opc, pe32mais ? 0x20B : 0x10B);
    const size_t dirs = opc + (pe32mais ? 112 : 96);
    Por32(f, dirs - 4, 16);
    Por32(f, dirs + 2 * 8, 0x1000);  // resources at RVA 0x1000
    const size_t secao = opc + tamOpcional;
    std::memcpy(&f[secao], ".rsrc", 5);
    Bytes r(0x58, 0);
    Por16(r, 14, 1), Por32(r, 16, 16), Por32(r, 20, 0x80000018);    // type 16 -> 0x18
    Por16(r, 0x18 + 14, 1), Por32(r, 0x28, 1), Por32(r, 0x2C, 0x80000030);  // name 1 -> 0x30
    Por16(r, 0x30 + 14, 1), Por32(r, 0x40, 0x416), Por32(r, 0x44, 0x48);    // language -> data entry
    Por32(r, 0x48, 0x1000 + 0x58), Por32(r, 0x4C, static_cast<unsigned long>(versao.size()));
    r.insert(r.end(), versao.begin(), versao.end());
    Por32(f, secao + 8, static_cast<unsigned long>(r.size()));
    Por32(f, secao + 12, 0x1000);
    Por32(f, secao + 16, static_cast<unsigned long>(r.size()));
    Por32(f, secao + 20, 0x200);
    f.insert(f.end(), r.begin(), r.end());
    return f;
}

uRegras::VersaoDoInstalador Ler(const Bytes& f) {
    return uRecursoVersao::Ler([&](std::uint64_t o, void* p, std::size_t n) {
        if (o > f.size() || n > f.size() - o) return false;
        std::memcpy(p, f.data() + o, n);
        return true;
    });
}

TEST(RecursoVersao, LeAVersaoFixaEOProductVersion) {
    for (const bool pe32mais : {false, true}) {
        SCOPED_TRACE(pe32mais);
        const auto v = Ler(Pe(VersionInfo(2, 5, 1, 7, u"2.5.1 beta"), pe32mais));
        ASSERT_TRUE(v.temFixa);
        EXPECT_EQ(v.fixa[0], 2);
        EXPECT_EQ(v.fixa[1], 5);
        EXPECT_EQ(v.fixa[2], 1);
        EXPECT_EQ(v.fixa[3], 7);
        ASSERT_TRUE(v.temProduto);
        EXPECT_EQ(v.sProduto, L"2.5.1 beta");
    }
}

TEST(RecursoVersao, SemRecursoOuArquivoQueNaoEPe) {
    EXPECT_FALSE(Ler(Bytes{}).Existe());
    EXPECT_FALSE(Ler(Bytes(4096, 'x')).Existe());
    Bytes semRecursos = Pe(VersionInfo(1, 0, 0, 0, u"1.0"));
    Por32(semRecursos, 0x58 + 96 + 16, 0);
    EXPECT_FALSE(Ler(semRecursos).Existe());
}

TEST(RecursoVersao, BytesCortadosOuEstragadosNuncaLeemForaDoArquivo) {
    const Bytes inteiro = Pe(VersionInfo(2, 5, 1, 0, u"2.5.1"));
    // Cut anywhere: a version is read only when all of it is there.
    for (size_t n = 0; n < inteiro.size(); ++n) {
        const auto v = Ler(Bytes(inteiro.begin(), inteiro.begin() + static_cast<long>(n)));
        EXPECT_FALSE(v.temFixa && v.fixa[0] != 2) << n;
    }
    // Every byte set to 0xFF in turn, then to 0: whatever is read stays inside the file
    // (the reader refuses past its end) and nothing loops or crashes.
    for (const unsigned char valor : {0xFF, 0x00, 0x7F}) {
        for (size_t i = 0; i < inteiro.size(); ++i) {
            Bytes estragado = inteiro;
            estragado[i] = valor;
            (void)Ler(estragado);
        }
    }
}

}  // namespace
