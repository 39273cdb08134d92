// The digests of a file computed while it is written: once its PE headers are in, its
// Authenticode image digest and, when asked for, its whole SHA-256, so that checking a
// downloaded installer costs no second pass over it. Fed with every block at the offset it
// was written to: a write from zero starts over (a transfer that begins again), any other gap
// leaves the digests unknown and the caller reads the file instead. Portable.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sistema/Pe.h"
#include "platform/sistema/Sha256.h"

namespace plataforma {

class DigestoEmCurso {
public:
    // Whether the whole file's SHA-256 is computed too (off by default: it costs as much CPU
    // as the image digest and is only wanted when something will compare it). Set before the
    // first block; kept when the file begins again.
    void ComSha256(bool sim) noexcept { comSha256_ = sim; }

    void Acrescentar(std::uint64_t offset, const void* dados, std::size_t n);

    // The image digest, when every byte of a file of tamanho bytes came in order and its
    // headers, as read from the file held (imagem), place the checksum, the security
    // directory's entry and the certificate table where the bytes hashed had them; inteiro
    // then holds the whole file's SHA-256 if it was computed (ComSha256), else nothing.
    // Once: the state is spent.
    bool Concluir(std::uint64_t tamanho, const pe::Imagem& imagem, Digesto256& digestoImagem,
                  std::optional<Digesto256>& inteiro);

private:
    void Reiniciar();
    void AcrescentarImagem(std::uint64_t offset, const unsigned char* p, std::size_t n);

    Sha256 inteiro_, imagem_;
    bool comSha256_ = false;  // kept by Reiniciar
    std::uint64_t posicao_ = 0;
    bool perdido_ = false;               // a gap: the digests are unknown
    bool cabecalhos_ = false;            // the headers were read from the first bytes
    bool semImagem_ = false;             // they were not those of a PE (or not within the first bytes)
    std::vector<unsigned char> inicio_;  // the first bytes, until the headers are read
    std::uint64_t checksum_ = 0, entrada_ = 0, fim_ = 0;
};

}  // namespace plataforma
