// The publisher's certificate and its key, to sign version files: from a PFX file (its
// password from the environment variable ZVR_SENHA_PFX, never from the command line), or from
// the user's certificate store by its thumbprint (a key on a hardware token included).
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "platform/sistema/Sha256.h"

namespace publicar {

class Assinador {
public:
    // Throws plataforma::Falha when the certificate or its key cannot be had.
    static Assinador DeArquivo(const std::wstring& sPfx);
    static Assinador DaLoja(const std::wstring& sImpressao);

    Assinador(Assinador&& outro) noexcept;
    Assinador& operator=(Assinador&&) = delete;
    Assinador(const Assinador&) = delete;
    ~Assinador();

    // The certificate, DER.
    std::string Certificado() const;
    // The RSA signature (PKCS#1 v1.5, SHA-256) of a digest, most significant byte first.
    // Throws plataforma::Falha when the key refuses.
    std::string Assinar(const plataforma::Digesto256& digesto) const;

private:
    Assinador() = default;
    HCERTSTORE loja_ = nullptr;
    PCCERT_CONTEXT certificado_ = nullptr;
    HCRYPTPROV provedor_ = 0;
    DWORD especificacao_ = 0;           // AT_KEYEXCHANGE or AT_SIGNATURE; 0: try both
    std::wstring sContainerImportado_;  // a key container made by the import, removed at the end
    std::wstring sProvedorImportado_;
    DWORD tipoImportado_ = 0;
};

// The environment variable that holds the PFX file's password.
inline constexpr wchar_t kVariavelSenha[] = L"ZVR_SENHA_PFX";

}  // namespace publicar
