// ASCII case changes.
#include "common/Ascii.h"

namespace ascii {

std::wstring Maiusculas(std::wstring_view sTexto) {
    std::wstring s(sTexto);
    // Letters outside a to z pass through as they are, accented ones included: "ação" becomes
    // "AçãO".
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - (L'a' - L'A'));
    return s;
}

std::wstring Minusculas(std::wstring_view sTexto) {
    std::wstring s(sTexto);
    // The mirror of Maiusculas, with the same limit.
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + (L'a' - L'A'));
    return s;
}

}  // namespace ascii
