// The DLL search of the process, over SetDefaultDllDirectories.
#include "platform/sistema/BuscaDeDlls.h"

#include <windows.h>

namespace plataforma {

// Restricts the DLL search to System32 through a pointer resolved at run time; a missing function
// and a call that fails both fall through to SetDllDirectoryW.
void BuscarDllsSoNoSistema() noexcept {
    using Funcao = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    const auto definir = reinterpret_cast<Funcao>(
        reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")));
    if (definir != nullptr && definir(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    ::SetDllDirectoryW(L"");
}

}  // namespace plataforma
