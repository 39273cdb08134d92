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
    // With the processor's SHA instructions where it has them (x86_64 with SHA-NI), else the
    // portable code; acelerado false: the portable code always (the tests compare the two).
    explicit Sha256(bool acelerado = true);
    void Reiniciar();
    void Acrescentar(const void* dados, std::size_t n);
    Digesto256 Final();  // the digest; the object starts over afterwards

    static Digesto256 De(std::string_view bytes) {
        Sha256 h;
        h.Acrescentar(bytes.data(), bytes.size());
        return h.Final();
    }

    // Whether this processor has the SHA instructions this build can use.
    static bool TemAceleracao();

private:
    void Blocos(const unsigned char* p, std::size_t n);  // n a multiple of 64
    void Bloco(const unsigned char* p);
    bool acelerado_;
    std::uint32_t estado_[8];
    unsigned char pendente_[64];
    std::size_t nPendente_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace plataforma
