// SHA-256 (FIPS 180-4), portable: the digest our own signature checks compare, the same code
// in the program, its native tests and its fuzz targets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plataforma {

using Digesto256 = std::array<unsigned char, 32>;

class Sha256 {
public:
    Sha256() { Reiniciar(); }
    void Reiniciar();
    void Acrescentar(const void* dados, std::size_t n);
    Digesto256 Final();  // the digest; the object starts over afterwards

    static Digesto256 De(std::string_view bytes) {
        Sha256 h;
        h.Acrescentar(bytes.data(), bytes.size());
        return h.Final();
    }

private:
    void Bloco(const unsigned char* p);
    std::uint32_t estado_[8];
    unsigned char pendente_[64];
    std::size_t nPendente_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace plataforma
