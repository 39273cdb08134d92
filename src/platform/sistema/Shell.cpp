// The shell's default action.
#include "platform/sistema/Shell.h"

#include <windows.h>
#include <shellapi.h>

namespace plataforma {

// Passes a file to ShellExecuteW, giving null for empty parameters or folder, and returns the
// HINSTANCE as a number because it carries a status code, not a module.
long long AbrirComShell(const std::wstring& sArquivo, const std::wstring& sParametros,
                        const std::wstring& sPasta) {
    const HINSTANCE resultado = ::ShellExecuteW(
        /*hwnd*/ nullptr, /*lpOperation*/ nullptr, sArquivo.c_str(),
        sParametros.empty() ? nullptr : sParametros.c_str(), sPasta.empty() ? nullptr : sPasta.c_str(),
        SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(resultado);
}

}  // namespace plataforma
