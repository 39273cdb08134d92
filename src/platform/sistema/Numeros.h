// Numbers written out for messages and the support log, without the C library's printf
// family (which brings a whole formatter into the exe for a few integers). Portable.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace plataforma {

// n in decimal, without separators: "1234", "0".
std::wstring DecimalSemSinal(std::uint64_t n);

template <typename T>
requires std::is_integral_v<T> std::wstring Decimal(T n) {
    if constexpr (std::is_signed_v<T>) {
        if (n < 0) return L"-" + DecimalSemSinal(0 - static_cast<std::uint64_t>(n));
    }
    return DecimalSemSinal(static_cast<std::uint64_t>(n));
}

// n in decimal with zeros on the left up to largura digits: ComZeros(7, 3) is "007".
std::wstring ComZeros(std::uint64_t n, int largura);

// A 32-bit code as Windows writes them: "0x800C0019".
std::wstring Hexadecimal(std::uint32_t n);

}  // namespace plataforma
