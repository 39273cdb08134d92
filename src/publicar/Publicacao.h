// "publicar": one signed installer and its version file into a server folder, by the
// client's own naming rules, installer first and version file last.
#pragma once

#include <string>

namespace publicar {

struct OpcoesPublicacao {
    std::wstring sInstalador;
    std::wstring sVersao;
    std::wstring sPasta;
    std::wstring sUrl;
    std::wstring sPrograma = L"Quarvo.exe";
    bool substituir = false;
    bool simular = false;
};

// Returns the exit code: 0 published (or, with simular, would be), 1 refused or failed.
int Publicar(const OpcoesPublicacao& opcoes);

}  // namespace publicar
