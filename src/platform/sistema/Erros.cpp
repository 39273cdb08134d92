// Building the program's exceptions from Win32 error codes and HRESULTs.
#include "platform/sistema/Erros.h"

#include "platform/sistema/Handle.h"
#include "platform/sistema/Numeros.h"

namespace plataforma {

// Turns Win32 codes and HRESULTs into Falha exceptions with a Portuguese text, and any caught
// exception back into a message. The Lancar functions fetch the system's wording through
// TextoDoSistema, join it in Montar and throw. Falha keeps a UTF-8 copy for what(), made from the
// member sMensagem_ because the parameter has already been moved from; so sMensagem_ must stay
// declared before sMensagemUtf8_.
Falha::Falha(std::wstring sMensagem, DWORD codigo)
    : sMensagem_(std::move(sMensagem)), sMensagemUtf8_(TextoParaUtf8(sMensagem_)), codigo_(codigo) {}

std::wstring TextoDoSistema(DWORD codigo) {
    MemoriaLocal buffer;
    // With ALLOCATE_BUFFER the system allocates the text and writes its address through put();
    // IGNORE_INSERTS leaves marks such as %1 alone, since no arguments are given.
    const DWORD tamanho = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        /*lpSource*/ nullptr, codigo, /*dwLanguageId*/ 0, reinterpret_cast<wchar_t*>(buffer.put()),
        /*nSize*/ 0, /*Arguments*/ nullptr);
    std::wstring sTexto;
    if (tamanho != 0 && buffer) sTexto.assign(static_cast<const wchar_t*>(buffer.get()), tamanho);
    while (!sTexto.empty() && (sTexto.back() == L'\r' || sTexto.back() == L'\n' || sTexto.back() == L' ' ||
                               sTexto.back() == L'.')) {
        sTexto.pop_back();
    }
    return sTexto;
}

namespace {

std::wstring Montar(std::wstring_view sAcao, const std::wstring& sDetalhe, const std::wstring& sCodigo) {
    std::wstring s = L"Não foi possível ";
    s += sAcao;
    // An unknown code has no system text, so the message goes straight from the action to the
    // code.
    if (!sDetalhe.empty()) {
        s += L": ";
        s += sDetalhe;
    }
    s += L" (código ";
    s += sCodigo;
    s += L")";
    return s;
}

}  // namespace

void LancarErroWin32(std::wstring_view sAcao, DWORD codigo) {
    throw Falha(Montar(sAcao, TextoDoSistema(codigo), Decimal(codigo)), codigo);
}

void LancarUltimoErro(std::wstring_view sAcao) {
    LancarErroWin32(sAcao, ::GetLastError());
}

void LancarErroHr(std::wstring_view sAcao, HRESULT hr) {
    // The HRESULT goes only into the text, in hexadecimal; Codigo() stays ERROR_SUCCESS.
    throw Falha(
        Montar(sAcao, TextoDoSistema(static_cast<DWORD>(hr)), Hexadecimal(static_cast<std::uint32_t>(hr))));
}

std::wstring MensagemDaExcecaoAtual() {
    try {
        // Rethrows the exception in hand to sort it by type; with none in hand this ends the
        // program. Falha and bad_alloc must come before their base, std::exception.
        throw;
    } catch (const Falha& e) {
        return e.Mensagem();
    } catch (const std::bad_alloc&) {
        return L"Memória insuficiente";
    } catch (const std::exception& e) {
        return Utf8ParaTexto(e.what());
    } catch (...) {
        return L"Erro desconhecido";
    }
}

std::wstring Utf8ParaTexto(std::string_view sUtf8) {
    if (sUtf8.empty()) return {};
    // The length is passed explicitly, so n counts no terminator. The first call measures, the
    // second fills.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, sUtf8.data(), static_cast<int>(sUtf8.size()), nullptr, 0);
    std::wstring s(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, sUtf8.data(), static_cast<int>(sUtf8.size()), s.data(), n);
    return s;
}

std::string TextoParaUtf8(std::wstring_view sTexto) {
    if (sTexto.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, sTexto.data(), static_cast<int>(sTexto.size()), nullptr,
                                        0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, sTexto.data(), static_cast<int>(sTexto.size()), s.data(), n, nullptr,
                          nullptr);
    return s;
}

}  // namespace plataforma
