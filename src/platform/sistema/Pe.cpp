// PE headers from a file's bytes. Every figure read from the file is checked before use:
// the file comes from a server.
#include "platform/sistema/Pe.h"

#include <algorithm>

namespace pe {

bool Imagem::LerRva(const Leitor& ler, std::uint64_t rva, void* destino, std::size_t n) const {
    for (const Secao& s : secoes) {
        const std::uint64_t tamanho = s.tamanhoBruto;  // what the file holds of it
        if (rva >= s.rva && rva + n <= s.rva + tamanho) return ler(s.offset + (rva - s.rva), destino, n);
    }
    return false;
}

bool Ler(const Leitor& ler, Imagem& imagem) {
    imagem = Imagem{};
    unsigned char dos[64];
    if (!ler(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    imagem.inicioPe = U32(dos + 0x3C);
    unsigned char cab[24];
    if (!ler(imagem.inicioPe, cab, sizeof cab) || U32(cab) != 0x00004550) return false;  // "PE\0\0"
    const std::uint16_t nSecoes = U16(cab + 6);
    const std::uint16_t tamOpcional = U16(cab + 20);
    if (nSecoes > 96 || tamOpcional < 96) return false;  // the loader's own limit of sections
    std::vector<unsigned char> opc(tamOpcional);
    const std::uint64_t inicioOpcional = imagem.inicioPe + 24ull;
    if (!ler(inicioOpcional, opc.data(), opc.size())) return false;
    const std::uint16_t magico = U16(opc.data());
    const std::size_t inicioDiretorios = magico == 0x20B ? 112 : magico == 0x10B ? 96 : 0;
    // PE32+ puts the directories 16 bytes further; their count just before them.
    if (inicioDiretorios == 0 || inicioDiretorios > opc.size()) return false;
    imagem.pe32Mais = magico == 0x20B;
    imagem.offsetChecksum = inicioOpcional + 64;
    imagem.offsetDiretorios = inicioOpcional + inicioDiretorios;
    // Only the directories the count declares and the optional header holds.
    std::size_t nDiretorios = U32(opc.data() + inicioDiretorios - 4);
    nDiretorios = std::min({nDiretorios, (opc.size() - inicioDiretorios) / 8, std::size_t{16}});
    for (std::size_t i = 0; i < nDiretorios; ++i) {
        const unsigned char* d = opc.data() + inicioDiretorios + 8 * i;
        imagem.diretorios.push_back({U32(d), U32(d + 4)});
    }
    std::vector<unsigned char> tabela(nSecoes * 40u);
    if (!tabela.empty() && !ler(inicioOpcional + tamOpcional, tabela.data(), tabela.size())) return false;
    for (std::size_t i = 0; i < nSecoes; ++i) {
        const unsigned char* s = tabela.data() + i * 40;
        imagem.secoes.push_back({U32(s + 12), U32(s + 8), U32(s + 20), U32(s + 16)});
    }
    return true;
}

bool DigestoAutenticode(const Leitor& ler, const Imagem& imagem, std::uint64_t tamanhoArquivo,
                        plataforma::Digesto256& digesto, plataforma::Digesto256* inteiro) {
    const Diretorio seguranca = imagem.Dir(kDiretorioSeguranca);
    const std::uint64_t fim = seguranca.tamanho != 0 ? seguranca.endereco : tamanhoArquivo;
    const std::uint64_t entrada = imagem.OffsetDaEntrada(kDiretorioSeguranca);
    if (fim > tamanhoArquivo || entrada + 8 > fim || imagem.offsetChecksum + 4 > entrada) return false;
    plataforma::Sha256 h, todo;
    std::vector<unsigned char> bloco(1 << 20);
    // [de, ate) read once: into the image digest when conta, into the whole file's always.
    const auto ler_ = [&](std::uint64_t de, std::uint64_t ate, bool conta) {
        while (de < ate) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(ate - de, bloco.size()));
            if (!ler(de, bloco.data(), n)) return false;
            if (conta) h.Acrescentar(bloco.data(), n);
            if (inteiro != nullptr) todo.Acrescentar(bloco.data(), n);
            de += n;
        }
        return true;
    };
    const std::uint64_t alem = inteiro != nullptr ? tamanhoArquivo : fim;
    if (!ler_(0, imagem.offsetChecksum, true) ||
        !ler_(imagem.offsetChecksum, imagem.offsetChecksum + 4, false) ||
        !ler_(imagem.offsetChecksum + 4, entrada, true) || !ler_(entrada, entrada + 8, false) ||
        !ler_(entrada + 8, fim, true) || !ler_(fim, alem, false))
        return false;
    digesto = h.Final();
    if (inteiro != nullptr) *inteiro = todo.Final();
    return true;
}

}  // namespace pe
