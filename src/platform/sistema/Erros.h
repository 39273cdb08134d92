// The one exception type of the program, Falha: a Portuguese message that says what failed
// (not to be confused with Funcoes::Erro, the error box).
#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

namespace plataforma {

class Falha : public std::exception {
public:
    explicit Falha(std::wstring sMensagem, DWORD codigo = ERROR_SUCCESS);
    const std::wstring& Mensagem() const noexcept { return sMensagem_; }
    // The system's error code behind it, when it came from one (else ERROR_SUCCESS).
    DWORD Codigo() const noexcept { return codigo_; }
    const char* what() const noexcept override { return sMensagemUtf8_.c_str(); }

private:
    std::wstring sMensagem_;
    std::string sMensagemUtf8_;
    DWORD codigo_;
};

// The system's own words for an error code, without the trailing line break and full stop.
std::wstring TextoDoSistema(DWORD codigo);

// "Não foi possível <sAcao>: <system text> (código N)". sAcao reads like "abrir o arquivo X".
[[noreturn]] void LancarErroWin32(std::wstring_view sAcao, DWORD codigo);
// LancarUltimoErro reads GetLastError when it is called, after its argument was built: give
// it a literal, or read the code first and call LancarErroWin32.
[[noreturn]] void LancarUltimoErro(std::wstring_view sAcao);
[[noreturn]] void LancarErroHr(std::wstring_view sAcao, HRESULT hr);
inline void VerificarHr(HRESULT hr, std::wstring_view sAcao) {
    if (FAILED(hr)) LancarErroHr(sAcao, hr);
}

// The message of the exception being handled; call only inside a catch block.
std::wstring MensagemDaExcecaoAtual();

std::wstring Utf8ParaTexto(std::string_view sUtf8);
std::string TextoParaUtf8(std::wstring_view sTexto);

}  // namespace plataforma
