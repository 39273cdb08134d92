// The certificate table of a Windows program (the PE's security directory), read from the
// file's own bytes: the signature must be all it holds. The Authenticode hash leaves that
// table out, so whatever else lies in it (a second entry, bytes after the signature) is not
// covered by the signature, and an installer that reads its payload from the end of its own
// file would run it under the publisher's name. Portable: the caller gives the reading.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sistema/Pe.h"

namespace uTabelaCertificados {

enum class Estado {
    Conforme,            // one WIN_CERTIFICATE, the signature and its padding only, to the end of the file
    NaoEPe,              // not a PE file, or no security directory in its headers
    SemTabela,           // a PE without a certificate table (unsigned)
    ForaDoFim,           // the table does not end exactly at the end of the file (or lies beyond it)
    Desalinhada,         // the table does not start on an 8-byte boundary
    TipoDesconhecido,    // the entry is not a PKCS#7 signature of revision 2.0
    AssinaturaIlegivel,  // the signature's DER header is missing, indefinite or longer than its entry
    BytesAlem,           // the entry or the table holds more than the signature padded to 8 bytes
    TamanhoErrado,       // the entry's length or the table's size disagree with the signature otherwise
    EnchimentoNaoNulo,   // the padding after the signature is not zeros
};

struct Tabela {
    Estado estado = Estado::NaoEPe;
    std::uint32_t offset = 0;          // where the table starts in the file
    std::uint32_t tamanho = 0;         // its size, from the directory
    std::uint32_t comprimento = 0;     // the entry's dwLength
    std::uint64_t tamanhoDer = 0;      // the signature's DER length, from its outer SEQUENCE
    std::uint64_t tamanhoArquivo = 0;  // the file's size
};

// Reads the table of the file of tamanhoArquivo bytes. A few small reads, each bounded.
Tabela Ler(const pe::Leitor& ler, std::uint64_t tamanhoArquivo);

// One line for the support log and the publisher's tools, with the figures read.
std::wstring Descrever(const Tabela& t);

}  // namespace uTabelaCertificados
