// ASCII case changes and comparisons.
#include "platform/sistema/Ascii.h"

namespace ascii {

// Only a to z move, each down by 32 (L'a' 97 becomes L'A' 65); an accented letter such as L'ç'
// stays as it is, and the length never changes.
std::wstring Maiusculas(std::wstring_view sTexto) {
    std::wstring s(sTexto);
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - (L'a' - L'A'));
    return s;
}

std::wstring Minusculas(std::wstring_view sTexto) {
    std::wstring s(sTexto);
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + (L'a' - L'A'));
    return s;
}

bool ComecaCom(std::wstring_view sTexto, std::wstring_view sInicio) {
    // The length test comes first, so a shorter text is refused without comparing; an empty
    // sInicio matches every text.
    return sTexto.size() >= sInicio.size() &&
           Minusculas(sTexto.substr(0, sInicio.size())) == Minusculas(sInicio);
}

bool SoAscii(std::wstring_view sTexto) {
    for (const wchar_t c : sTexto)
        if (c > 127) return false;
    return true;
}

}  // namespace ascii
