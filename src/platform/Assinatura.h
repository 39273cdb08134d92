// Authenticode: is a downloaded file signed by a publisher this machine trusts?
#pragma once

#include <string>

namespace plataforma {

struct VereditoAssinatura {
    bool confiavel = false;
    long resultado = 0;               // WinVerifyTrust's answer
    unsigned long errosDaCadeia = 0;  // the faults found in the signer's certificate chain
    std::wstring sAssinante;          // the signer's name, when a signature was read

    // One line for the support log.
    std::wstring Descrever() const;

    // Why the file is not trusted, in Portuguese; empty when it is.
    std::wstring Motivo() const;
};

// Trusted when the file carries a valid Authenticode signature whose certificate chain
// ends in a root this machine trusts. Checked without any window and without revocation
// lookups (the updater must not hang on a network it may not have).
VereditoAssinatura VerificarAssinatura(const std::wstring& sArquivo);

}  // namespace plataforma
