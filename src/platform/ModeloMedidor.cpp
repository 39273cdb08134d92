// The gauge's numbers.
#include "platform/ModeloMedidor.h"

#include <algorithm>

namespace plataforma {

// Keeps a gauge's value within its range, turns it into a whole percentage and fits unsigned
// 32-bit counts into int.
void ModeloMedidor::DefinirMaximo(int maximo) noexcept {
    max_ = maximo;
    if (valor_ > max_) valor_ = max_;
}

void ModeloMedidor::DefinirValor(int valor) noexcept {
    // std::clamp needs ordered bounds; a maximum below the minimum collapses the range to the
    // minimum.
    valor_ = std::clamp(valor, min_, std::max(min_, max_));
}

int ModeloMedidor::Percentual() const noexcept {
    const long long faixa = static_cast<long long>(max_) - min_;
    if (faixa <= 0) return 0;
    // Widened because the product can overflow int. The division truncates, so with a minimum of
    // 0, 999 of 1000 shows 99.
    return static_cast<int>((static_cast<long long>(valor_) - min_) * 100 / faixa);
}

ValoresMedidor ParaMedidor(std::uint32_t progresso, std::uint32_t maximo) noexcept {
    constexpr std::uint32_t kMaiorInt = 0x7FFFFFFF;
    if (maximo <= kMaiorInt) {
        return {static_cast<int>(maximo), static_cast<int>(progresso < kMaiorInt ? progresso : kMaiorInt)};
    }
    const std::uint64_t feito = progresso < maximo ? progresso : maximo;
    // Too large for int, so both are rescaled: 3000000000 of 4000000000 becomes 7500 of 10000.
    return {10000, static_cast<int>(feito * 10000 / maximo)};
}

}  // namespace plataforma
