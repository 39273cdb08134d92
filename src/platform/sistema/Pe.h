// The headers of a Windows program (PE) read from its bytes: where its directories and
// sections are, each figure checked against what the file declares. Portable: the caller
// gives the reading, so the same code reads a file held open, or bytes in memory. The
// version-resource reader, the certificate table rule and the Authenticode digest stand on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sistema/Sha256.h"

namespace pe {

// Reads n bytes at offset into destino; false when they are not all there.
using Leitor = std::function<bool(std::uint64_t offset, void* destino, std::size_t n)>;

constexpr std::uint32_t kDiretorioRecursos = 2;   // IMAGE_DIRECTORY_ENTRY_RESOURCE
constexpr std::uint32_t kDiretorioSeguranca = 4;  // IMAGE_DIRECTORY_ENTRY_SECURITY

struct Secao {
    std::uint32_t rva = 0, tamanhoVirtual = 0, offset = 0, tamanhoBruto = 0;
};

struct Diretorio {
    std::uint32_t endereco = 0, tamanho = 0;  // an address of the image; a file offset for the security one
};

struct Imagem {
    std::uint32_t inicioPe = 0;          // "PE\0\0"
    bool pe32Mais = false;               // PE32+ (64-bit)
    std::uint64_t offsetChecksum = 0;    // the optional header's CheckSum
    std::uint64_t offsetDiretorios = 0;  // the first data directory's entry
    std::vector<Diretorio> diretorios;   // those the header holds (at most 16)
    std::vector<Secao> secoes;

    Diretorio Dir(std::uint32_t n) const { return n < diretorios.size() ? diretorios[n] : Diretorio{}; }
    std::uint64_t OffsetDaEntrada(std::uint32_t n) const { return offsetDiretorios + 8ull * n; }
    // n bytes at an address of the loaded image, from the section that holds them in the file.
    bool LerRva(const Leitor& ler, std::uint64_t rva, void* destino, std::size_t n) const;
};

// The headers of the file; false when it is not a PE (or declares figures that cannot be).
bool Ler(const Leitor& ler, Imagem& imagem);

// The Authenticode digest of the image (SHA-256): every byte of the file before its
// certificate table (to tamanhoArquivo when it has none), but the checksum and the security
// directory's entry, in file order, as signing tools hash it; with inteiro, the SHA-256 of the
// whole file too, from the same reads. False when a read fails or the table lies outside the
// file.
bool DigestoAutenticode(const Leitor& ler, const Imagem& imagem, std::uint64_t tamanhoArquivo,
                        plataforma::Digesto256& digesto, plataforma::Digesto256* inteiro = nullptr);

inline std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace pe
