// Decoding the system's 8-bit code page.
#include "platform/sistema/Texto.h"

#include <windows.h>

#include "platform/sistema/Erros.h"

namespace plataforma {

// Converts ANSI bytes to wide text in two calls, one to measure and one to fill. Empty input
// returns early, because the system call rejects a zero length; after that, zero means failure and
// throws.
std::wstring DecodificarAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int tamanho = static_cast<int>(bytes.size());
    const int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), tamanho, nullptr, 0);
    if (n == 0) LancarUltimoErro(L"decodificar o texto");
    std::wstring s(static_cast<size_t>(n), L'\0');
    if (::MultiByteToWideChar(CP_ACP, 0, bytes.data(), tamanho, s.data(), n) == 0) {
        LancarUltimoErro(L"decodificar o texto");
    }
    return s;
}

}  // namespace plataforma
