// The shell's default action.
#include "platform/sistema/Shell.h"

#include <windows.h>
#include <shellapi.h>

namespace plataforma {

// Asks the shell to open a file and returns its result as a number. Nothing is thrown, so the
// caller must check it; empty parameters are passed as null.
long long AbrirComShell(const std::wstring& sArquivo, const std::wstring& sParametros) {
    const HINSTANCE resultado = ::ShellExecuteW(
        /*hwnd*/ nullptr, /*lpOperation*/ nullptr, sArquivo.c_str(),
        sParametros.empty() ? nullptr : sParametros.c_str(), /*lpDirectory*/ nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(resultado);
}

}  // namespace plataforma
