// WinVerifyTrust, plus the signer's chain status read from the provider data: some
// implementations (wine's among them) accept a signer that no trusted root vouches for.
#include "platform/Assinatura.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace plataforma {

bool AssinaturaConfiavel(const std::wstring& sArquivo) {
    WINTRUST_FILE_INFO arquivo{};
    arquivo.cbStruct = sizeof arquivo;
    arquivo.pcwszFilePath = sArquivo.c_str();

    WINTRUST_DATA dados{};
    dados.cbStruct = sizeof dados;
    dados.dwUIChoice = WTD_UI_NONE;
    dados.fdwRevocationChecks = WTD_REVOKE_NONE;
    dados.dwUnionChoice = WTD_CHOICE_FILE;
    dados.pFile = &arquivo;
    dados.dwStateAction = WTD_STATEACTION_VERIFY;
    dados.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID acao = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG resultado =
        ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);

    bool confiavel = resultado == ERROR_SUCCESS;
    if (confiavel) {
        // Faults of the chain itself; revocation is not looked up, so its bits are not faults.
        constexpr DWORD kFalhas = CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_REVOKED |
                                  CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_CYCLIC |
                                  CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_EXPLICIT_DISTRUST |
                                  CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
        CRYPT_PROVIDER_DATA* provedor = ::WTHelperProvDataFromStateData(dados.hWVTStateData);
        CRYPT_PROVIDER_SGNR* assinante =
            provedor != nullptr ? ::WTHelperGetProvSignerFromChain(provedor, /*idxSigner*/ 0,
                                                                  /*fCounterSigner*/ FALSE,
                                                                  /*idxCounterSigner*/ 0)
                                : nullptr;
        confiavel = assinante != nullptr && assinante->pChainContext != nullptr &&
                    (assinante->pChainContext->TrustStatus.dwErrorStatus & kFalhas) == 0;
    }

    dados.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);
    return confiavel;
}

}  // namespace plataforma
