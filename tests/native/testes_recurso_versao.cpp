// Unit tests of reading the version resource from a PE file's bytes: a small PE made here
// the way linkers lay one out, then cut short and damaged, since the bytes come from a server.
#include "update/uRecursoVersao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "native/Bytes.h"

namespace {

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
    Por16(r, 14, 1), Por32(r, 16, 16), Por32(r, 20, 0x80000018);            // type 16 -> 0x18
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
        if (n > 0) std::memcpy(p, f.data() + o, n);  // a read of nothing may come with no buffer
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

// Where the built file keeps what the reader must find: the fixed version's signature and
// the ProductVersion text (UTF-16).
size_t Achar(const Bytes& f, const Bytes& agulha) {
    for (size_t i = 0; i + agulha.size() <= f.size(); ++i)
        if (std::equal(agulha.begin(), agulha.end(), f.begin() + static_cast<long>(i))) return i;
    ADD_FAILURE() << "not in the file";
    return 0;
}

TEST(RecursoVersao, CabecalhosEstragados) {
    // Offsets of the file Pe() lays out (PE32): the PE header at 0x40, the optional header at
    // 0x58, its directories at 0x58 + 96, the one section header at 0x58 + 224, the resource
    // tree at file offset 0x200 (RVA 0x1000), its data entry at 0x248, the data at 0x258.
    const Bytes inteiro = Pe(VersionInfo(2, 5, 1, 0, u"2.5.1"));
    const size_t fixa = Achar(inteiro, {0xBD, 0x04, 0xEF, 0xFE});
    const size_t produto = Achar(inteiro, Texto(u"2.5.1"));
    const size_t secao = 0x58 + 224;
    const size_t blocoProduto = produto - 36;  // length, value length, type, "ProductVersion\0"
    enum Lido { Nada, Tudo, SoFixa, SoProduto, ProdutoVazio };
    struct Caso {
        const char* nome;
        size_t offset;
        unsigned long valor;
        int bytes;  // 1, 2 or 4
        Lido esperado;
        size_t offset2 = 0;  // a second damage, of 4 bytes
        unsigned long valor2 = 0;
    };
    const std::vector<Caso> casos = {
        {"not MZ", 0, 'X', 1, Nada},
        {"PE header past the end", 0x3C, 0x7FFFFFF0, 4, Nada},
        {"PE header at the last bytes", 0x3C, static_cast<unsigned long>(inteiro.size() - 8), 4, Nada},
        {"not PE", 0x40, 'X', 1, Nada},
        {"no sections", 0x46, 0, 2, Nada},
        {"more sections than any file has", 0x46, 0xFFFF, 2, Nada},
        {"sections past the end", 0x46, 96, 2, Nada},
        {"optional header too short", 0x54, 95, 2, Nada},
        {"optional header past the end", 0x54, 0xFFFF, 2, Nada},
        {"unknown optional magic", 0x58, 0x999, 2, Nada},
        {"two directories only", 0x58 + 92, 2, 4, Nada},
        {"no resource directory", 0x58 + 96 + 16, 0, 4, Nada},
        {"resources outside every section", 0x58 + 96 + 16, 0x9000, 4, Nada},
        {"resources at the section's last byte", 0x58 + 96 + 16, 0x1000 + 0xFF, 4, Nada},
        {"section raw data past the end", secao + 20, 0x7FFFFFF0, 4, Nada},
        {"section claims more than the file holds", secao + 16, 0x7FFFFFF0, 4, Tudo},
        {"section claims nothing", secao + 16, 0, 4, Nada},
        {"type directory claims 65535 entries", 0x200 + 14, 0xFFFF, 2, Tudo},  // the version is the first
        {"no version type", 0x210, 3, 4, Nada},
        {"no version type among 65535 entries", 0x200 + 14, 0xFFFF, 2, Nada, 0x210, 3},
        {"version type is a leaf", 0x214, 0x18, 4, Nada},
        {"name directory points back to the root", 0x22C, 0x80000000, 4, Nada},
        {"language is a directory", 0x244, 0x80000048, 4, Nada},
        {"language entry past the section", 0x244, 0x7FFFFFF0, 4, Nada},
        {"data at no address", 0x248, 0, 4, Nada},
        {"data past the section", 0x248, 0x1000 + 0x1F0, 4, Nada},
        {"data of 5 bytes", 0x24C, 5, 4, Nada},
        {"data over 64 KiB", 0x24C, 64 * 1024 + 1, 4, Nada},
        {"data longer than the file", 0x24C, 0x400, 4, Nada},
        {"root block of 65535 bytes", 0x258, 0xFFFF, 2, Nada},
        {"root block of 5 bytes", 0x258, 5, 2, Nada},
        {"root key renamed", 0x25E, 'X', 1, Nada},
        {"fixed version without its signature", fixa, 0, 4, SoProduto},
        {"fixed version value of 51 bytes", 0x25A, 51, 2, SoProduto},  // the children start at the same place
        {"fixed version value past its block", 0x25A, 0xFFFF, 2, SoFixa},
        {"ProductVersion of no characters", blocoProduto + 2, 0, 2, ProdutoVazio},
        {"ProductVersion key renamed", blocoProduto + 6, 'X', 1, SoFixa},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Bytes f = inteiro;
        if (c.bytes == 1) f[c.offset] = static_cast<unsigned char>(c.valor);
        if (c.bytes == 2) Por16(f, c.offset, static_cast<unsigned>(c.valor));
        if (c.bytes == 4) Por32(f, c.offset, c.valor);
        if (c.offset2 != 0) Por32(f, c.offset2, c.valor2);
        const auto v = Ler(f);
        const bool fixaLida = c.esperado == Tudo || c.esperado == SoFixa || c.esperado == ProdutoVazio;
        const bool produtoLido = c.esperado == Tudo || c.esperado == SoProduto || c.esperado == ProdutoVazio;
        EXPECT_EQ(v.temFixa, fixaLida);
        if (v.temFixa) {  // nothing damaged there
            EXPECT_EQ(v.fixa[0], 2);
            EXPECT_EQ(v.fixa[1], 5);
            EXPECT_EQ(v.fixa[2], 1);
            EXPECT_EQ(v.fixa[3], 0);
        }
        EXPECT_EQ(v.temProduto, produtoLido);
        if (v.temProduto) {
            EXPECT_EQ(v.sProduto, c.esperado == ProdutoVazio ? L"" : L"2.5.1");
        }
    }
}

// Found by fuzz_recurso_versao: a PE32+ whose optional header is long enough for a PE32's
// directories but not for its own had the directories' count read past the header's end.
TEST(RecursoVersao, CabecalhoOpcionalCurtoDeUmPe32Mais) {
    for (const unsigned tamanho : {96u, 100u, 111u, 112u, 135u}) {
        SCOPED_TRACE(tamanho);
        Bytes f = Pe(VersionInfo(2, 5, 1, 0, u"2.5.1"), /*pe32mais*/ true);
        Por16(f, 0x54, tamanho);
        EXPECT_FALSE(Ler(f).Existe());
    }
}

TEST(RecursoVersao, BytesCortadosOuEstragadosNuncaLeemForaDoArquivo) {
    const Bytes inteiro = Pe(VersionInfo(2, 5, 1, 0, u"2.5.1"));
    // Cut anywhere: the resource is the file's last bytes, so nothing of it is read.
    for (size_t n = 0; n < inteiro.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(Ler(Bytes(inteiro.begin(), inteiro.begin() + static_cast<long>(n))).Existe());
    }
    // Every byte set to 0xFF, 0 and 0x7F in turn (built with the sanitizers, preset
    // native-asan, a read outside the file or an overflow stops the test). Whatever is read
    // comes from where the version lives: the fixed version is the four parts at its place in
    // the damaged file, and ProductVersion the text there, or the start of it when its
    // length was damaged. A byte the reader never looks at changes nothing.
    const size_t fixa = Achar(inteiro, {0xBD, 0x04, 0xEF, 0xFE});
    const size_t produto = Achar(inteiro, Texto(u"2.5.1"));
    const size_t secao = 0x58 + 224;  // the section header
    size_t inalterados = 0;
    for (const unsigned char valor : {0xFF, 0x00, 0x7F}) {
        for (size_t i = 0; i < inteiro.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "byte " << i << " = " << int{valor});
            Bytes f = inteiro;
            f[i] = valor;
            const auto v = Ler(f);
            if (v.temFixa) {
                auto parte = [&](size_t o) { return static_cast<unsigned>(f[o] | (f[o + 1] << 8)); };
                EXPECT_EQ(v.fixa[0], parte(fixa + 10));
                EXPECT_EQ(v.fixa[1], parte(fixa + 8));
                EXPECT_EQ(v.fixa[2], parte(fixa + 14));
                EXPECT_EQ(v.fixa[3], parte(fixa + 12));
            }
            if (v.temProduto) {
                std::wstring sNoArquivo;
                for (size_t o = produto; o < produto + 12; o += 2) {  // up to its value's length
                    const wchar_t c = static_cast<wchar_t>(f[o] | (f[o + 1] << 8));
                    if (c == 0) break;
                    sNoArquivo += c;
                }
                EXPECT_EQ(sNoArquivo.substr(0, v.sProduto.size()), v.sProduto);
            }
            const bool igual = v.temFixa && v.fixa[0] == 2 && v.fixa[1] == 5 && v.fixa[2] == 1 &&
                               v.fixa[3] == 0 && v.temProduto && v.sProduto == L"2.5.1";
            if (igual) ++inalterados;
            // Bytes before the resource data and outside every header field read: the DOS
            // header's middle, the space after the section table.
            if ((i >= 2 && i < 0x3C) || (i >= secao + 40 && i < 0x200)) {
                EXPECT_TRUE(igual);
            }
        }
    }
    // Most single-byte damage falls where the reader never looks; the rest is caught above.
    EXPECT_GT(inalterados, inteiro.size());
}

}  // namespace
