// The version resource from a PE file's bytes. Every offset read from the file is checked
// before use: the file comes from a server.
#include "update/uRecursoVersao.h"

#include <string>
#include <vector>

#include "platform/sistema/Pe.h"

namespace uRecursoVersao {

namespace {

constexpr std::uint32_t kRtVersion = 16;
constexpr std::size_t kMaiorRecurso = 64 * 1024;  // real ones are a few hundred bytes
constexpr std::uint32_t kAssinaturaFixa = 0xFEEF04BD;

using pe::U16;
using pe::U32;

// The image and where its resource tree starts.
struct Pe {
    const Leitor& ler;
    pe::Imagem imagem;
    std::uint32_t rvaRecursos = 0;

    bool LerRva(std::uint64_t rva, void* destino, std::size_t n) const {
        return imagem.LerRva(ler, rva, destino, n);
    }
    std::uint32_t RvaRecursos() const { return rvaRecursos; }
};

// The entry of a resource directory (offset relative to the tree's start) with this ID, or
// its first entry (qualquer); its target, with the subdirectory bit, in destino.
bool Entrada(const Pe& pe, std::uint32_t diretorio, bool qualquer, std::uint32_t id, std::uint32_t& destino) {
    unsigned char cab[16];
    if (!pe.LerRva(pe.RvaRecursos() + std::uint64_t{diretorio}, cab, sizeof cab)) return false;
    const std::uint32_t nEntradas = std::uint32_t{U16(cab + 12)} + U16(cab + 14);
    for (std::uint32_t i = 0; i < nEntradas && i < 4096; ++i) {
        unsigned char e[8];
        if (!pe.LerRva(pe.RvaRecursos() + std::uint64_t{diretorio} + 16 + i * 8ull, e, sizeof e))
            return false;
        if (qualquer || U32(e) == id) {
            destino = U32(e + 4);
            return true;
        }
    }
    return false;
}

// One block of VS_VERSIONINFO: length, value length, type, key, then value and children,
// each aligned on 4 bytes.
struct Bloco {
    std::size_t inicio, fim, valor, tamanhoValor, filhos;
    std::u16string sChave;
};

bool LerBloco(const std::vector<unsigned char>& d, std::size_t p, std::size_t limite, Bloco& b) {
    if (p + 6 > limite) return false;
    const std::size_t tamanho = U16(d.data() + p);
    if (tamanho < 6 || p + tamanho > limite) return false;
    b.inicio = p;
    b.fim = p + tamanho;
    const std::uint16_t tamValor = U16(d.data() + p + 2);
    const bool texto = U16(d.data() + p + 4) == 1;
    std::size_t q = p + 6;
    b.sChave.clear();
    for (; q + 2 <= b.fim; q += 2) {
        const char16_t c = static_cast<char16_t>(U16(d.data() + q));
        if (c == 0) break;
        b.sChave += c;
    }
    q = (q + 2 + 3) & ~std::size_t{3};
    b.valor = q;
    b.tamanhoValor = texto ? tamValor * std::size_t{2} : tamValor;
    if (b.valor > b.fim) b.valor = b.fim;
    if (b.valor + b.tamanhoValor > b.fim) b.tamanhoValor = b.fim - b.valor;
    b.filhos = (b.valor + b.tamanhoValor + 3) & ~std::size_t{3};
    return true;
}

// The ProductVersion string of a StringFileInfo, in its first string table that has one.
bool ProcurarProduto(const std::vector<unsigned char>& d, const Bloco& pai, int nivel,
                     std::wstring& sProduto) {
    for (std::size_t p = pai.filhos; p < pai.fim;) {
        Bloco b;
        if (!LerBloco(d, p, pai.fim, b)) return false;
        if (nivel == 2 && b.sChave == u"ProductVersion") {
            sProduto.clear();
            for (std::size_t q = b.valor; q + 2 <= b.valor + b.tamanhoValor; q += 2) {
                const wchar_t c = static_cast<wchar_t>(U16(d.data() + q));
                if (c == 0) break;
                sProduto += c;
            }
            return true;
        }
        if (nivel < 2 && (nivel == 1 || b.sChave == u"StringFileInfo") &&
            ProcurarProduto(d, b, nivel + 1, sProduto))
            return true;
        p = (b.fim + 3) & ~std::size_t{3};
    }
    return false;
}

}  // namespace

uRegras::VersaoDoInstalador Ler(const Leitor& ler) {
    uRegras::VersaoDoInstalador versao;
    Pe pe{ler, {}, 0};
    if (!pe::Ler(ler, pe.imagem)) return versao;
    pe.rvaRecursos = pe.imagem.Dir(pe::kDiretorioRecursos).endereco;
    if (pe.rvaRecursos == 0) return versao;

    // Type RT_VERSION, then its first name, then its first language: a data entry.
    std::uint32_t alvo = 0;
    if (!Entrada(pe, 0, false, kRtVersion, alvo) || !(alvo & 0x80000000u)) return versao;
    if (!Entrada(pe, alvo & 0x7FFFFFFFu, true, 0, alvo) || !(alvo & 0x80000000u)) return versao;
    if (!Entrada(pe, alvo & 0x7FFFFFFFu, true, 0, alvo) || (alvo & 0x80000000u)) return versao;
    unsigned char dado[16];
    if (!pe.LerRva(pe.RvaRecursos() + std::uint64_t{alvo}, dado, sizeof dado)) return versao;
    const std::uint32_t rvaDados = U32(dado);
    const std::uint32_t tamanho = U32(dado + 4);
    if (tamanho < 6 || tamanho > kMaiorRecurso) return versao;
    std::vector<unsigned char> d(tamanho);
    if (!pe.LerRva(rvaDados, d.data(), d.size())) return versao;

    Bloco raiz;
    if (!LerBloco(d, 0, d.size(), raiz) || raiz.sChave != u"VS_VERSION_INFO") return versao;
    if (raiz.tamanhoValor >= 52 && U32(d.data() + raiz.valor) == kAssinaturaFixa) {
        const std::uint32_t ms = U32(d.data() + raiz.valor + 8);
        const std::uint32_t ls = U32(d.data() + raiz.valor + 12);
        versao.temFixa = true;
        versao.fixa[0] = static_cast<std::uint16_t>(ms >> 16);
        versao.fixa[1] = static_cast<std::uint16_t>(ms & 0xFFFF);
        versao.fixa[2] = static_cast<std::uint16_t>(ls >> 16);
        versao.fixa[3] = static_cast<std::uint16_t>(ls & 0xFFFF);
    }
    versao.temProduto = ProcurarProduto(d, raiz, 0, versao.sProduto);
    return versao;
}

}  // namespace uRecursoVersao
