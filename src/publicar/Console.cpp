// Console and pipe output.
#include "publicar/Console.h"

#include <windows.h>

#include <cstdio>

#include "platform/Erros.h"
#include "update/uRegras.h"

namespace publicar {

namespace {

// One line, whatever the server's text holds: its control characters (escape sequences,
// line breaks) reach the console escaped, never acted on.
void EscreverLinhaDePasso(std::wstring_view sMarca, std::wstring_view sTitulo, std::wstring_view sTexto) {
    std::wstring s(sMarca);
    s += sTitulo;
    s += L": ";
    s += sTexto;
    Escrever(uRegras::EscaparControles(s));
}

}  // namespace

namespace {

void EscreverEm(DWORD qual, std::wstring_view sTexto) {
    const HANDLE saida = ::GetStdHandle(qual);
    if (saida == nullptr || saida == INVALID_HANDLE_VALUE) return;
    std::wstring sLinha(sTexto);
    sLinha += L"\r\n";
    DWORD modo = 0;
    DWORD escritos = 0;
    if (::GetConsoleMode(saida, &modo)) {
        ::WriteConsoleW(saida, sLinha.data(), static_cast<DWORD>(sLinha.size()), &escritos, nullptr);
        return;
    }
    const std::string sUtf8 = plataforma::TextoParaUtf8(sLinha);
    ::WriteFile(saida, sUtf8.data(), static_cast<DWORD>(sUtf8.size()), &escritos, nullptr);
}

}  // namespace

void Escrever(std::wstring_view sTexto) {
    EscreverEm(STD_OUTPUT_HANDLE, sTexto);
}

void EscreverErro(std::wstring_view sTexto) {
    EscreverEm(STD_ERROR_HANDLE, sTexto);
}

void EscreverPasso(bool ok, std::wstring_view sTitulo, std::wstring_view sTexto) {
    EscreverLinhaDePasso(ok ? L"✓ " : L"✗ ", sTitulo, sTexto);
}

void EscreverAviso(std::wstring_view sTitulo, std::wstring_view sTexto) {
    EscreverLinhaDePasso(L"⚠ ", sTitulo, sTexto);
}

std::string TextoJson(std::wstring_view sTexto) {
    std::string s = "\"";
    for (const char c : plataforma::TextoParaUtf8(sTexto)) {
        switch (c) {
            case '"':
                s += "\\\"";
                break;
            case '\\':
                s += "\\\\";
                break;
            case '\n':
                s += "\\n";
                break;
            case '\r':
                s += "\\r";
                break;
            case '\t':
                s += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char sEscape[8];
                    std::snprintf(sEscape, sizeof sEscape, "\\u%04x", static_cast<unsigned>(c));
                    s += sEscape;
                } else {
                    s += c;
                }
        }
    }
    return s + "\"";
}

}  // namespace publicar
