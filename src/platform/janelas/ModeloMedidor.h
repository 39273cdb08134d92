// The numbers of the percentage gauge, without Windows: its range, its value and the
// percentage it shows, and how a transfer's counts become them.
#pragma once

#include <cstdint>

namespace plataforma {

// The gauge's own names (TGauge forwards to them), so that one vocabulary serves both.
class ModeloMedidor {
public:
    int MinValue() const noexcept { return min_; }
    int MaxValue() const noexcept { return max_; }
    int Progress() const noexcept { return valor_; }

    // A new maximum lowers the value to it when needed.
    void SetMaxValue(int maximo) noexcept;
    // A new value is clamped to the range.
    void SetProgress(int valor) noexcept;

    // Value × 100 ÷ range, rounded down; 0 when the range is empty.
    int PercentDone() const noexcept;

private:
    int min_ = 0;
    int max_ = 100;
    int valor_ = 0;
};

// What the gauge is given for a transfer's bytes of its total. It holds signed 32-bit
// values; a total beyond that (an installer of 2 GiB or more) is shown in ten-thousandths,
// which keeps the percentage exactly that of the transfer: below 100 until every byte is in.
struct ValoresMedidor {
    int maximo;
    int valor;
};
ValoresMedidor ParaMedidor(std::uint64_t feito, std::uint64_t total) noexcept;

}  // namespace plataforma
