// libFuzzer target: the certificate table rule on any bytes, read only inside them.
#include <cstring>

#include "update/uTabelaCertificados.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* dados, std::size_t tamanho) {
    const auto t = uTabelaCertificados::Ler(
        [&](std::uint64_t offset, void* destino, std::size_t n) {
            if (offset > tamanho || n > tamanho - offset) return false;
            std::memcpy(destino, dados + offset, n);
            return true;
        },
        tamanho);
    (void)uTabelaCertificados::Descrever(t);
    return 0;
}
