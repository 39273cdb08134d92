// The gauge's numbers.
#include "platform/janelas/ModeloMedidor.h"

#include <algorithm>

namespace plataforma {

// Turns a value and its range into a whole percentage, and 64-bit byte counts into the int pair
// the setters take. The maximum goes in before the value, since SetProgress clamps to the maximum
// of that moment.
void ModeloMedidor::SetMaxValue(int maximo) noexcept {
    max_ = maximo;
    if (valor_ > max_) valor_ = max_;
}

void ModeloMedidor::SetProgress(int valor) noexcept {
    // std::clamp needs ordered bounds, which a negative maximum would break.
    valor_ = std::clamp(valor, min_, std::max(min_, max_));
}

int ModeloMedidor::PercentDone() const noexcept {
    // 64 bits, because value × 100 passes the int range from about 21.5 million.
    const long long faixa = static_cast<long long>(max_) - min_;
    if (faixa <= 0) return 0;
    return static_cast<int>((static_cast<long long>(valor_) - min_) * 100 / faixa);
}

ValoresMedidor ParaMedidor(std::uint64_t feito, std::uint64_t total) noexcept {
    constexpr std::uint64_t kMaiorInt = 0x7FFFFFFF;
    feito = std::min(feito, total);
    if (total <= kMaiorInt) return {static_cast<int>(total), static_cast<int>(feito)};
    if (feito == total) return {10000, 10000};
    // feito × 10000 would overflow past 1.8 × 10^15 bytes: such totals divide first.
    constexpr std::uint64_t kSemEstouro = UINT64_MAX / 10000;
    // 3 GiB of 4 GiB gives 7500; in the dividing branch the + 1 keeps an unfinished transfer below
    // 10000.
    const std::uint64_t partes = total <= kSemEstouro ? feito * 10000 / total : feito / (total / 10000 + 1);
    return {10000, static_cast<int>(partes)};
}

}  // namespace plataforma
