// Unit tests of the numbers written into messages and the support log.
#include "platform/sistema/Numeros.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

using plataforma::ComZeros;
using plataforma::Decimal;
using plataforma::Hexadecimal;

// The extremes matter most here. INT64_MIN has no positive counterpart in 64 bits, so negating it
// before taking digits would overflow.
TEST(Numeros, DecimalDeCadaTipoInteiro) {
    EXPECT_EQ(Decimal(0), L"0");
    EXPECT_EQ(Decimal(7u), L"7");
    EXPECT_EQ(Decimal(404), L"404");
    EXPECT_EQ(Decimal(-1), L"-1");
    EXPECT_EQ(Decimal(1000000), L"1000000");
    EXPECT_EQ(Decimal(2684354560ull), L"2684354560");  // 2.5 GiB
    EXPECT_EQ(Decimal(UINT64_MAX), L"18446744073709551615");
    EXPECT_EQ(Decimal(INT64_MIN), L"-9223372036854775808");
    // The width of unsigned long depends on the platform, so the expected text is computed here
    // instead of written out.
    EXPECT_EQ(Decimal(static_cast<unsigned long>(ULONG_MAX)), std::to_wstring(ULONG_MAX));
}

// The width given to ComZeros is a minimum: 7 in 3 gives 007, while 12345 in 2 keeps its five
// digits.
TEST(Numeros, ZerosAEsquerdaEHexadecimal) {
    EXPECT_EQ(ComZeros(7, 3), L"007");
    EXPECT_EQ(ComZeros(2026, 4), L"2026");
    EXPECT_EQ(ComZeros(12345, 2), L"12345");
    EXPECT_EQ(ComZeros(0, 2), L"00");
    EXPECT_EQ(Hexadecimal(0), L"0x00000000");
    EXPECT_EQ(Hexadecimal(0x800C0019u), L"0x800C0019");
    EXPECT_EQ(Hexadecimal(0xFFFFFFFFu), L"0xFFFFFFFF");
    EXPECT_EQ(Hexadecimal(0xABCu), L"0x00000ABC");
}

}  // namespace
