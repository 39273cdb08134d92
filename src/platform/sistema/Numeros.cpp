// Decimal and hexadecimal digits, written from the right.
#include "platform/sistema/Numeros.h"

namespace plataforma {

// Writes integers as digits without printf; DecimalSemSinal is ComZeros with a width of one.
std::wstring DecimalSemSinal(std::uint64_t n) {
    return ComZeros(n, 1);
}

std::wstring ComZeros(std::uint64_t n, int largura) {
    // The largest 64-bit value has 20 digits, so 24 places are enough.
    wchar_t digitos[24];
    wchar_t* p = digitos + 24;
    do {
        *--p = static_cast<wchar_t>(L'0' + n % 10);
        n /= 10;
    } while (n != 0);
    std::wstring s(p, digitos + 24);
    if (static_cast<int>(s.size()) < largura) s.insert(0, static_cast<size_t>(largura) - s.size(), L'0');
    return s;
}

std::wstring Hexadecimal(std::uint32_t n) {
    std::wstring s = L"0x00000000";
    // Fills from the right: 0x1F sets F, then 1, giving 0x0000001F.
    for (size_t i = s.size(); n != 0; n >>= 4) s[--i] = L"0123456789ABCDEF"[n & 0xF];
    return s;
}

}  // namespace plataforma
