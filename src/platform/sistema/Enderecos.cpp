// Masking and percent-encoding of web addresses.
#include "platform/sistema/Enderecos.h"

#include <cstddef>
#include <cstdint>

namespace plataforma {

namespace {

constexpr std::wstring_view kSeparador = L"://";

bool LetraDeEsquema(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'+' ||
           c == L'-' || c == L'.';
}

// Where the part after "://" that may hold a user and password ends: its path, or the end
// of the line.
std::size_t FimDaAutoridade(std::wstring_view s, std::size_t inicio) {
    const std::size_t fim = s.find_first_of(L"/\\\r\n", inicio);
    return fim == std::wstring_view::npos ? s.size() : fim;
}

// The address's parts after its scheme: [inicio, arroba) the user and password (empty when
// arroba is npos), then the server up to fimServidor.
struct Partes {
    std::size_t inicio = std::wstring_view::npos;  // npos: no "scheme://"
    std::size_t arroba = std::wstring_view::npos;
    std::size_t fimServidor = 0;
};

Partes Dividir(std::wstring_view sUrl) {
    Partes p;
    const std::size_t separador = sUrl.find(kSeparador);
    if (separador == std::wstring_view::npos || separador == 0) return p;
    for (std::size_t i = 0; i < separador; ++i)
        if (!LetraDeEsquema(sUrl[i])) return p;
    p.inicio = separador + kSeparador.size();
    const std::size_t fim = FimDaAutoridade(sUrl, p.inicio);
    const std::size_t arroba = sUrl.substr(p.inicio, fim - p.inicio).rfind(L'@');
    if (arroba != std::wstring_view::npos) p.arroba = p.inicio + arroba;
    const std::size_t servidor = p.arroba == std::wstring_view::npos ? p.inicio : p.arroba + 1;
    const std::size_t fimServidor = sUrl.find_first_of(L"/\\?#", servidor);
    p.fimServidor = fimServidor == std::wstring_view::npos ? sUrl.size() : fimServidor;
    return p;
}

void AcrescentarPorCento(std::wstring& s, unsigned byte) {
    constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    s += L'%';
    s += kHex[(byte >> 4) & 0xF];
    s += kHex[byte & 0xF];
}

// Appends the percent-encoding of the UTF-8 bytes of the code point.
void AcrescentarUtf8(std::wstring& s, std::uint32_t c) {
    if (c < 0x80) {
        AcrescentarPorCento(s, c);
    } else if (c < 0x800) {
        AcrescentarPorCento(s, 0xC0 | (c >> 6));
        AcrescentarPorCento(s, 0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        AcrescentarPorCento(s, 0xE0 | (c >> 12));
        AcrescentarPorCento(s, 0x80 | ((c >> 6) & 0x3F));
        AcrescentarPorCento(s, 0x80 | (c & 0x3F));
    } else {
        AcrescentarPorCento(s, 0xF0 | (c >> 18));
        AcrescentarPorCento(s, 0x80 | ((c >> 12) & 0x3F));
        AcrescentarPorCento(s, 0x80 | ((c >> 6) & 0x3F));
        AcrescentarPorCento(s, 0x80 | (c & 0x3F));
    }
}

// The text, its spaces and its characters beyond ASCII percent-encoded.
void AcrescentarCodificado(std::wstring& s, std::wstring_view parte) {
    for (std::size_t i = 0; i < parte.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(parte[i]);
        if (c == L' ') {
            s += L"%20";
        } else if (c < 0x80) {
            s += parte[i];
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < parte.size() && parte[i + 1] >= 0xDC00 &&
                   parte[i + 1] <= 0xDFFF) {
            // A pair of UTF-16 surrogates is one character (wchar_t is 16 bits on Windows).
            const auto baixo = static_cast<std::uint32_t>(parte[++i]);
            AcrescentarUtf8(s, 0x10000 + ((c - 0xD800) << 10) + (baixo - 0xDC00));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            AcrescentarUtf8(s, 0xFFFD);
        } else {
            AcrescentarUtf8(s, c > 0x10FFFF ? 0xFFFD : c);
        }
    }
}

}  // namespace

std::wstring EnderecoParaMostrar(std::wstring_view sTexto) {
    std::wstring s;
    s.reserve(sTexto.size());
    std::size_t copiado = 0;
    for (std::size_t separador = sTexto.find(kSeparador); separador != std::wstring_view::npos;
         separador = sTexto.find(kSeparador, separador + kSeparador.size())) {
        const std::size_t inicio = separador + kSeparador.size();
        if (inicio < copiado) continue;  // inside a part already masked
        const std::size_t fim = FimDaAutoridade(sTexto, inicio);
        const std::size_t arroba = sTexto.substr(inicio, fim - inicio).rfind(L'@');
        if (arroba == std::wstring_view::npos) continue;
        s.append(sTexto.substr(copiado, inicio - copiado));
        s += L"***";
        copiado = inicio + arroba;  // from the "@" on
    }
    s.append(sTexto.substr(copiado));
    return s;
}

bool TemCredenciais(std::wstring_view sUrl) {
    return Dividir(sUrl).arroba != std::wstring_view::npos;
}

std::wstring ServidorDe(std::wstring_view sUrl) {
    const Partes p = Dividir(sUrl);
    if (p.inicio == std::wstring_view::npos) return {};
    const std::size_t servidor = p.arroba == std::wstring_view::npos ? p.inicio : p.arroba + 1;
    return std::wstring(sUrl.substr(servidor, p.fimServidor - servidor));
}

std::wstring EnderecoParaPedir(std::wstring_view sUrl) {
    const Partes p = Dividir(sUrl);
    std::wstring s;
    s.reserve(sUrl.size());
    if (p.inicio == std::wstring_view::npos) {
        AcrescentarCodificado(s, sUrl);
        return s;
    }
    const std::size_t servidor = p.arroba == std::wstring_view::npos ? p.inicio : p.arroba + 1;
    s.append(sUrl.substr(0, p.inicio));
    AcrescentarCodificado(s, sUrl.substr(p.inicio, servidor - p.inicio));
    s.append(sUrl.substr(servidor, p.fimServidor - servidor));
    AcrescentarCodificado(s, sUrl.substr(p.fimServidor));
    return s;
}

}  // namespace plataforma
