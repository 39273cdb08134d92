// What a transfer tells of itself while it runs: the bytes on disk of the whole, the try it
// is on and what it is doing. Portable, so that what a window makes of it is tested natively.
#pragma once

#include <cstdint>

namespace plataforma {

enum class Etapa {
    Conectando,              // a try has begun; the server has not answered yet
    Recebendo,               // the server answered: the body comes, or should
    EsperandoNovaTentativa,  // a try failed; the next one begins when esperaMs is over
    ArquivoEmUso,            // another program holds the destination; given up when esperaMs is over
    Concluida,               // the whole file is on disk
};

struct Andamento {
    Etapa etapa = Etapa::Conectando;
    std::uint64_t noDisco = 0;  // bytes of the file on disk
    std::uint64_t total = 0;    // the whole file's length as announced; 0: unknown
    int tentativa = 1;
    int tentativas = 1;
    std::uint32_t esperaMs = 0;  // what is left of the wait
};

}  // namespace plataforma
