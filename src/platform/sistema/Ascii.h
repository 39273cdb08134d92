// Case changes and comparisons that touch the ASCII letters A to Z only, as the program's
// names, settings and addresses expect. Portable: no Windows here.
#pragma once

#include <string>
#include <string_view>

namespace ascii {

std::wstring Maiusculas(std::wstring_view sTexto);
std::wstring Minusculas(std::wstring_view sTexto);

// Whether sTexto starts with sInicio, the ASCII case ignored.
bool ComecaCom(std::wstring_view sTexto, std::wstring_view sInicio);

// Whether every character is ASCII (below 128).
bool SoAscii(std::wstring_view sTexto);

}  // namespace ascii
