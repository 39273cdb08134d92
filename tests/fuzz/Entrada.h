// What the fuzz targets share: turning the fuzzer's bytes into the texts a parser is given,
// and a check that stops the run (a crash libFuzzer records) when a rule is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// A broken rule is a finding like a crash: libFuzzer saves the input that broke it.
#define ZVR_EXIGIR(condicao)                                                                 \
    do {                                                                                     \
        if (!(condicao)) {                                                                   \
            std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #condicao); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

namespace fuzz {

inline std::string_view Bytes(const std::uint8_t* dados, std::size_t n) {
    return {reinterpret_cast<const char*>(dados), n};
}

// Each byte is a character, as a single-byte code page widens it.
inline std::wstring Latin1(std::string_view b) {
    std::wstring s;
    for (const char c : b) s += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return s;
}

// A wide text from bytes that stay readable in a seed: each byte below 0xF0 is that
// character; 0xF0 to 0xFF take the next two bytes as any UTF-16 unit (accents, surrogates,
// U+2028 and the like).
inline std::wstring Largo(std::string_view b) {
    std::wstring s;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0xF0 || i + 2 >= b.size()) {
            s += static_cast<wchar_t>(c);
        } else {
            s += static_cast<wchar_t>(static_cast<unsigned char>(b[i + 1]) |
                                      (static_cast<unsigned char>(b[i + 2]) << 8));
            i += 2;
        }
    }
    return s;
}

// The bytes cut at each separator, at most maximo pieces (the last keeps the rest).
inline std::vector<std::string_view> Partes(std::string_view b, char separador, std::size_t maximo) {
    std::vector<std::string_view> partes;
    while (partes.size() + 1 < maximo) {
        const std::size_t fim = b.find(separador);
        if (fim == std::string_view::npos) break;
        partes.push_back(b.substr(0, fim));
        b.remove_prefix(fim + 1);
    }
    partes.push_back(b);
    return partes;
}

// A little-endian number from the front of the bytes, consumed; zero past their end.
template <typename T>
T Numero(std::string_view& b) {
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        if (b.empty()) break;
        v = static_cast<T>(v | (static_cast<T>(static_cast<unsigned char>(b.front())) << (8 * i)));
        b.remove_prefix(1);
    }
    return v;
}

}  // namespace fuzz
