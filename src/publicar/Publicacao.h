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
    bool json = false;  // the report as one JSON object on the standard output
};

// Returns the exit code: 0 published (or, with simular, would be), 1 refused or failed.
// Every failure also tells on the standard error why, and what the folder holds now.
int Publicar(const OpcoesPublicacao& opcoes);

}  // namespace publicar
