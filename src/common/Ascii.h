// Case changes that touch the ASCII letters A to Z only, as the program's names and
// settings expect. Portable: no Windows here.
#pragma once

#include <string>
#include <string_view>

namespace ascii {

std::wstring Maiusculas(std::wstring_view sTexto);
std::wstring Minusculas(std::wstring_view sTexto);

}  // namespace ascii
