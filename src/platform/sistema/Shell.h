// Opening a file with the desktop shell's default action.
#pragma once

#include <string>

namespace plataforma {

// ShellExecuteW with the default verb, a shown window, no owner, and sPasta as the working
// folder (none when empty). Returns the shell's result (above 32 is success).
long long AbrirComShell(const std::wstring& sArquivo, const std::wstring& sParametros,
                        const std::wstring& sPasta = {});

}  // namespace plataforma
