// Console and pipe output.
#include "publicar/Console.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/sistema/Enderecos.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"
#include "update/uRegras.h"
#include "update/uTextos.h"

namespace publicar {

namespace {

void EscreverEm(DWORD qual, std::wstring_view sTexto, bool fimDeLinha = true) {
    const HANDLE saida = ::GetStdHandle(qual);
    if (saida == nullptr || saida == INVALID_HANDLE_VALUE) return;
    // A report is pasted into e-mails and tickets: no address's password in it, text or JSON.
    std::wstring sLinha = plataforma::EnderecoParaMostrar(sTexto);
    if (fimDeLinha) sLinha += L"\r\n";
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
    // Reasons quote the server's text too: escaped as the report's lines are.
    EscreverEm(STD_ERROR_HANDLE, uRegras::EscaparControles(sTexto));
}

namespace {

// One line, whatever the server's text holds: its control characters (escape sequences,
// line breaks) reach the console escaped, never acted on.
void EscreverLinhaDePasso(std::wstring_view sMarca, std::wstring_view sTitulo, std::wstring_view sTexto) {
    std::wstring s(sMarca);
    s += sTitulo;
    s += L": ";
    s += sTexto;
    // The line break is added later, by EscreverEm, so it isn't escaped along with the text.
    Escrever(uRegras::EscaparControles(s));
}

}  // namespace

void EscreverPasso(bool ok, std::wstring_view sTitulo, std::wstring_view sTexto) {
    EscreverLinhaDePasso(ok ? L"✓ " : L"✗ ", sTitulo, sTexto);
}

void EscreverAviso(std::wstring_view sTitulo, std::wstring_view sTexto) {
    EscreverLinhaDePasso(L"⚠ ", sTitulo, sTexto);
}

LinhaDeProgresso::LinhaDeProgresso(std::wstring sTitulo) : sTitulo_(std::move(sTitulo)) {
    DWORD modo = 0;
    // With standard error redirected the line stays off, so no carriage returns or redraws end up
    // in a log.
    ativa_ = ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &modo) != FALSE;
    inicio_ = ::GetTickCount64();
}

LinhaDeProgresso::~LinhaDeProgresso() {
    // Blanks the widest text drawn and returns the cursor to the start of the row, so the next
    // output begins on an empty line. If nothing was drawn, nothing is written.
    if (largura_ > 0) EscreverEm(STD_ERROR_HANDLE, L"\r" + std::wstring(largura_, L' ') + L"\r", false);
}

void LinhaDeProgresso::Mostrar(std::uint64_t recebidos, std::uint64_t esperados) {
    const std::uint64_t agora = ::GetTickCount64();
    // A quick transfer shows nothing; a long one is redrawn four times a second.
    if (!ativa_ || agora - inicio_ < 1000 || agora - ultima_ < 250) return;
    ultima_ = agora;
    std::wstring s = sTitulo_ + L": ";
    uTextos::BytesDeTotal(s, recebidos, esperados);
    if (esperados > 0) s += L" (" + plataforma::Decimal(recebidos * 100 / esperados) + L"%)";
    s += L", " + plataforma::Decimal((agora - inicio_) / 1000) + L" s";
    const std::size_t largura = s.size();
    if (largura < largura_) s += std::wstring(largura_ - largura, L' ');
    largura_ = std::max(largura_, largura);
    EscreverEm(STD_ERROR_HANDLE, L"\r" + s, false);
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
                // The bytes of a multi-byte UTF-8 character are 0x80 or more, negative where char
                // is signed; without the cast they would be escaped as controls.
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

// Puts sJson in unquoted and unchecked, so it must already be JSON, such as what TextoJson returns
// for a string. Returns the object so that calls can be chained.
ObjetoJson& ObjetoJson::Valor(std::string_view sNome, std::string_view sJson) {
    if (sJson_.size() > 1) sJson_ += ',';
    sJson_ += '"';
    sJson_ += sNome;
    sJson_ += "\":";
    sJson_ += sJson;
    return *this;
}

ObjetoJson& ObjetoJson::Lista(std::string_view sNome, const std::vector<std::string>& itens) {
    std::string s = "[";
    for (const std::string& item : itens) {
        // The opening bracket is the one character present before the first item, so the comma
        // starts with the second; an empty list gives [].
        if (s.size() > 1) s += ',';
        s += item;
    }
    return Valor(sNome, s + "]");
}

}  // namespace publicar
