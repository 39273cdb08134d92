// Masking and percent-encoding of web addresses.
#include "platform/sistema/Enderecos.h"

#include <cstddef>
#include <cstdint>

namespace plataforma {

namespace {

constexpr std::wstring_view kSeparador = L"://";
constexpr std::size_t npos = std::wstring_view::npos;

bool LetraDeEsquema(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'+' ||
           c == L'-' || c == L'.';
}

// The "@" that ends the user and password of the address whose "://" ends at inicio: the
// last one before its path or the end of the line; npos when there is none.
std::size_t Arroba(std::wstring_view s, std::size_t inicio) {
    const std::size_t fim = s.find_first_of(L"/\\\r\n", inicio);
    const std::size_t arroba = s.substr(inicio, fim == npos ? npos : fim - inicio).rfind(L'@');
    return arroba == npos ? npos : inicio + arroba;
}

// Where the server's name begins in an address, after "scheme://" and any user and
// password; npos when the text does not start with a scheme.
std::size_t InicioDoServidor(std::wstring_view sUrl) {
    const std::size_t separador = sUrl.find(kSeparador);
    if (separador == npos || separador == 0) return npos;
    for (std::size_t i = 0; i < separador; ++i)
        if (!LetraDeEsquema(sUrl[i])) return npos;
    const std::size_t inicio = separador + kSeparador.size();
    const std::size_t arroba = Arroba(sUrl, inicio);
    return arroba == npos ? inicio : arroba + 1;
}

std::size_t FimDoServidor(std::wstring_view sUrl, std::size_t inicio) {
    const std::size_t fim = sUrl.find_first_of(L"/\\?#", inicio);
    return fim == npos ? sUrl.size() : fim;
}

// Appends the percent-encoding of the UTF-8 bytes of the code point.
void AcrescentarUtf8(std::wstring& s, std::uint32_t c) {
    constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    constexpr unsigned kPrimeiro[] = {0, 0, 0xC0, 0xE0, 0xF0};
    const int n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    for (int k = n - 1; k >= 0; --k) {
        const unsigned byte = k == n - 1 ? kPrimeiro[n] | (c >> (6 * k)) : 0x80 | ((c >> (6 * k)) & 0x3F);
        s += L'%';
        s += kHex[(byte >> 4) & 0xF];
        s += kHex[byte & 0xF];
    }
}

}  // namespace

std::wstring EnderecoParaMostrar(std::wstring_view sTexto) {
    std::wstring s;
    std::size_t copiado = 0;
    for (std::size_t separador = sTexto.find(kSeparador); separador != npos;
         separador = sTexto.find(kSeparador, separador + kSeparador.size())) {
        const std::size_t inicio = separador + kSeparador.size();
        if (inicio < copiado) continue;  // inside a part already masked
        const std::size_t arroba = Arroba(sTexto, inicio);
        if (arroba == npos) continue;
        s.append(sTexto.substr(copiado, inicio - copiado));
        s += L"***";
        copiado = arroba;
    }
    s.append(sTexto.substr(copiado));
    return s;
}

bool TemCredenciais(std::wstring_view sUrl) {
    const std::size_t servidor = InicioDoServidor(sUrl);
    return servidor != npos && sUrl[servidor - 1] == L'@';
}

std::wstring ServidorDe(std::wstring_view sUrl) {
    const std::size_t servidor = InicioDoServidor(sUrl);
    if (servidor == npos) return {};
    return std::wstring(sUrl.substr(servidor, FimDoServidor(sUrl, servidor) - servidor));
}

std::wstring EnderecoParaPedir(std::wstring_view sUrl) {
    // The server's name is left as it is; the scheme before it is ASCII.
    std::size_t servidor = InicioDoServidor(sUrl);
    const std::size_t fimServidor = servidor == npos ? 0 : FimDoServidor(sUrl, servidor);
    if (servidor == npos) servidor = 0;
    std::wstring s;
    for (std::size_t i = 0; i < sUrl.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(sUrl[i]);
        if ((i >= servidor && i < fimServidor) || (c > L' ' && c < 0x7F)) {
            s += sUrl[i];
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < sUrl.size() && sUrl[i + 1] >= 0xDC00 &&
                   sUrl[i + 1] <= 0xDFFF) {
            // A pair of UTF-16 surrogates is one character (wchar_t is 16 bits on Windows).
            const auto baixo = static_cast<std::uint32_t>(sUrl[++i]);
            AcrescentarUtf8(s, 0x10000 + ((c - 0xD800) << 10) + (baixo - 0xDC00));
        } else {
            AcrescentarUtf8(s, (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    return s;
}

}  // namespace plataforma
