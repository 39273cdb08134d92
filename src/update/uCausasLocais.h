// A check that failed on this computer rather than on the network (a full disk, a file
// another program holds, a folder this account may not write) is told as such: the cause
// read from the system's error code, and what the user can do about it. Portable: the
// codes are Windows' own numbers, and the rules are tested natively.
#pragma once

#include <cstdint>
#include <string>

#include "update/uDesfechos.h"

namespace uCausasLocais {

enum class Causa {
    DiscoCheio,    // the drive has too little room
    EmUso,         // another program holds the file
    AcessoNegado,  // this account may not write there
    Caminho,       // the path cannot be made or used
    Outra,         // the system's words say what it is
};

Causa DoCodigo(std::uint32_t codigo);

struct FalhaLocal {
    std::uint32_t codigo = 0;       // the system's error code
    std::wstring sTextoDoSistema;   // its words
    std::wstring sArquivo;          // the file that could not be written
    std::uint64_t necessarios = 0;  // a full disk: what the announced length needs; 0: unknown
    std::uint64_t livres = 0;       // and what the drive had
};

// The end of the check it is (a row of uDesfechos, all of them causes on this computer), and
// the box's text for it.
uDesfechos::Desfecho DesfechoDe(const FalhaLocal& falha);
std::wstring Texto(const FalhaLocal& falha);

}  // namespace uCausasLocais
