// "publicar": one signed installer and its version file into a server folder, by the
// client's own naming rules, installer first and version file last.
#pragma once

#include <string>

#include "platform/sistema/Sha256.h"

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
    // Signing the version file: a PFX file (its password in ZVR_SENHA_PFX), or the thumbprint
    // of a certificate in the user's store; none: the two lines only, unsigned.
    std::wstring sCertificado;
    std::wstring sCertificadoLoja;
    int validadeDias = 30;  // EXPIRA, from now
};

// The lines after the two of a signed version file, and their signature, for content (the two
// lines), the installer's SHA-256 and the version file's name, signed with the options'
// certificate to expire validadeDias from now; then judged by the client's own check, which
// must accept it. Throws plataforma::Falha with the reason otherwise.
std::string AssinarArquivoDeVersao(const std::string& conteudo, const plataforma::Digesto256& sha256,
                                   const std::wstring& sArquivoVersao, const OpcoesPublicacao& o,
                                   std::wstring& sRelato);

// Returns the exit code: 0 published (or, with simular, would be), 1 refused or failed.
// Every failure also tells on the standard error why, and what the folder holds now.
int Publicar(const OpcoesPublicacao& opcoes);

// Signs the version file of the folder (opcoes.sPasta, for opcoes.sPrograma) again with a new
// expiry: its two lines kept byte for byte, the installer they name untouched (its SHA-256
// read from the folder). The same exit codes as Publicar.
int Renovar(const OpcoesPublicacao& opcoes);

}  // namespace publicar
