// Digests fed by the writer of a file.
#include "platform/sistema/DigestoEmCurso.h"

#include <algorithm>
#include <cstring>

namespace plataforma {

namespace {

// The PE headers of real installers lie within their first kilobyte or two.
constexpr std::size_t kCabecalhos = 4096;

}  // namespace

// Assigning a fresh object clears both hashes, the offsets and the flags together, so a new field
// is reset too unless it is carried over as comSha256_ is.
void DigestoEmCurso::Reiniciar() {
    const bool comSha256 = comSha256_;
    *this = DigestoEmCurso{};
    comSha256_ = comSha256;
}

// Cuts the block at fim_ and hashes what lies outside the two gaps, which must be in file order
// for this single pass. With checksum_ 216 and entrada_ 296, a block of 4096 bytes from 0 is
// hashed as 0-216, 220-296 and 304-4096, each end excluded.
void DigestoEmCurso::AcrescentarImagem(std::uint64_t offset, const unsigned char* p, std::size_t n) {
    // Every byte before the table but the checksum and the directory's entry.
    const std::uint64_t lacunas[2][2] = {{checksum_, checksum_ + 4}, {entrada_, entrada_ + 8}};
    std::uint64_t de = offset;
    const std::uint64_t ate = std::min<std::uint64_t>(offset + n, fim_);
    for (const auto& lacuna : lacunas) {
        if (de >= ate) return;
        if (lacuna[1] <= de || lacuna[0] >= ate) continue;
        if (lacuna[0] > de) imagem_.Acrescentar(p + (de - offset), static_cast<std::size_t>(lacuna[0] - de));
        de = std::max(de, lacuna[1]);
    }
    if (de < ate) imagem_.Acrescentar(p + (de - offset), static_cast<std::size_t>(ate - de));
}

void DigestoEmCurso::Acrescentar(std::uint64_t offset, const void* dados, std::size_t n) {
    if (offset == 0 && posicao_ != 0) Reiniciar();  // the file begun again
    if (perdido_ || n == 0) return;
    // The hashes take bytes in order only, so neither a skipped block nor a repeated one can be
    // made good later.
    if (offset != posicao_) {
        perdido_ = true;
        return;
    }
    const auto* p = static_cast<const unsigned char*>(dados);
    if (comSha256_) inteiro_.Acrescentar(p, n);
    posicao_ += n;
    if (cabecalhos_) {
        if (!semImagem_) AcrescentarImagem(offset, p, n);
        return;
    }
    // Until the headers are in, the first bytes are kept; then read and hashed at once.
    inicio_.insert(inicio_.end(), p, p + std::min(n, kCabecalhos - std::min(kCabecalhos, inicio_.size())));
    // A file shorter than kCabecalhos never gets past here, and Concluir then answers false.
    if (inicio_.size() < kCabecalhos && posicao_ < kCabecalhos) return;
    cabecalhos_ = true;
    pe::Imagem imagem;
    const pe::Leitor ler = [this](std::uint64_t o, void* destino, std::size_t k) {
        if (o > inicio_.size() || k > inicio_.size() - o) return false;
        std::memcpy(destino, inicio_.data() + o, k);
        return true;
    };
    semImagem_ = !pe::Ler(ler, imagem);
    if (!semImagem_) {
        const pe::Diretorio tabela = imagem.Dir(pe::kDiretorioSeguranca);
        // These three offsets must be set before the first AcrescentarImagem, which cuts by them.
        checksum_ = imagem.offsetChecksum;
        entrada_ = imagem.OffsetDaEntrada(pe::kDiretorioSeguranca);
        fim_ = tabela.tamanho != 0 ? tabela.endereco : UINT64_MAX;
        AcrescentarImagem(0, inicio_.data(), inicio_.size());
        // What came after the kept bytes in this block.
        if (posicao_ > inicio_.size()) {
            // If 2000 bytes were in and this block brings 8000, inicio_ stops at 4096 and resto is
            // 5904, so p + 2096 is file offset 4096.
            const std::size_t resto = static_cast<std::size_t>(posicao_ - inicio_.size());
            AcrescentarImagem(inicio_.size(), p + (n - resto), resto);
        }
    }
    inicio_.clear();
    inicio_.shrink_to_fit();
}

bool DigestoEmCurso::Concluir(std::uint64_t tamanho, const pe::Imagem& imagem, Digesto256& digestoImagem,
                              std::optional<Digesto256>& inteiro) {
    const pe::Diretorio tabela = imagem.Dir(pe::kDiretorioSeguranca);
    const std::uint64_t fim = tabela.tamanho != 0 ? tabela.endereco : UINT64_MAX;
    // The bytes left out were chosen by the headers seen in passing, so the digest holds only if
    // the file's own headers give the same offsets. Without a certificate table fim is UINT64_MAX,
    // beyond the file's size, and the answer is false.
    const bool ok = !perdido_ && posicao_ == tamanho && cabecalhos_ && !semImagem_ &&
                    checksum_ == imagem.offsetChecksum &&
                    entrada_ == imagem.OffsetDaEntrada(pe::kDiretorioSeguranca) && fim_ == fim &&
                    fim <= tamanho;
    inteiro.reset();
    if (ok) {
        digestoImagem = imagem_.Final();
        if (comSha256_) inteiro = inteiro_.Final();
    }
    // Done on failure too, so the object can take another file; digestoImagem is left untouched
    // then.
    Reiniciar();
    return ok;
}

}  // namespace plataforma
