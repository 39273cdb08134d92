// WinVerifyTrust, plus the signer's chain status read from the provider data: some
// implementations (wine's among them) accept a signer that no trusted root vouches for.
#include "platform/Assinatura.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "platform/Erros.h"
#include "platform/Numeros.h"

namespace plataforma {

namespace {

std::wstring NomeDoCertificado(PCCERT_CONTEXT certificado) {
    // A longer name is cut to 255 characters and the terminator.
    wchar_t sNome[256] = L"";
    ::CertGetNameStringW(certificado, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, /*pvTypePara*/ nullptr, sNome,
                         static_cast<DWORD>(std::size(sNome)));
    return sNome;
}

}  // namespace

std::wstring VereditoAssinatura::Descrever() const {
    const std::wstring sCodigos = L"código " + Hexadecimal(static_cast<std::uint32_t>(resultado)) +
                                  L", cadeia " + Hexadecimal(errosDaCadeia);
    std::wstring s = confiavel ? L"válida" : L"recusada";
    s += L" (";
    s += sCodigos;
    s += L"), assinante: ";
    // Only a real name is put in quotes, so a signer called nenhum still reads differently from no
    // signer.
    s += sAssinante.empty() ? L"nenhum" : L"\"" + sAssinante + L"\"";
    return s;
}

std::wstring VereditoAssinatura::Motivo() const {
    if (confiavel) return {};
    switch (static_cast<HRESULT>(resultado)) {
        case TRUST_E_NOSIGNATURE:
        case TRUST_E_SUBJECT_FORM_UNKNOWN:
        case TRUST_E_PROVIDER_UNKNOWN:
            return L"o arquivo não tem assinatura digital";
        case TRUST_E_BAD_DIGEST:
            return L"a assinatura não confere com o conteúdo: o arquivo foi alterado depois de assinado";
        case CERT_E_UNTRUSTEDROOT:
        case CERT_E_CHAINING:
            return L"o certificado do assinante não vem de uma raiz confiável neste computador";
        case CERT_E_EXPIRED:
            return L"o certificado do assinante está vencido";
        default:
            break;
    }
    // Reached when WinVerifyTrust accepted the file but confiavel stayed false. A missing signer
    // or chain context leaves errosDaCadeia at 0 and so gets the second text.
    if (resultado == ERROR_SUCCESS) {
        return errosDaCadeia & CERT_TRUST_IS_UNTRUSTED_ROOT
                   ? L"o certificado do assinante não vem de uma raiz confiável neste computador"
                   : L"a cadeia de certificados do assinante tem falhas";
    }
    // Codes without a text of their own are worded by the system, when it has a message for them.
    const std::wstring sSistema = TextoDoSistema(static_cast<DWORD>(resultado));
    return sSistema.empty() ? L"assinatura recusada" : L"assinatura recusada: " + sSistema;
}

VereditoAssinatura VerificarAssinatura(const std::wstring& sArquivo) {
    WINTRUST_FILE_INFO arquivo{};
    arquivo.cbStruct = sizeof arquivo;
    arquivo.pcwszFilePath = sArquivo.c_str();

    WINTRUST_DATA dados{};
    dados.cbStruct = sizeof dados;
    dados.dwUIChoice = WTD_UI_NONE;
    dados.fdwRevocationChecks = WTD_REVOKE_NONE;
    dados.dwUnionChoice = WTD_CHOICE_FILE;
    dados.pFile = &arquivo;
    // Keeps the provider's state open in hWVTStateData after the call, so that the signer and
    // chain can be read below; it has to be closed at the end.
    dados.dwStateAction = WTD_STATEACTION_VERIFY;
    // Chain building takes certificates from the local cache only and does not go to the network
    // for them.
    dados.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID acao = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    VereditoAssinatura veredito;
    // INVALID_HANDLE_VALUE as the window tells the provider that there is no interactive user.
    veredito.resultado = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);

    // Faults of the chain itself; revocation is not looked up, so its bits are not faults.
    constexpr DWORD kFalhas = CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_REVOKED |
                              CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_CYCLIC |
                              CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_EXPLICIT_DISTRUST |
                              CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
    // provedor, assinante and the certificate all point into that state and hold only until it is
    // closed, so what the verdict needs is copied out first.
    CRYPT_PROVIDER_DATA* provedor =
        dados.hWVTStateData != nullptr ? ::WTHelperProvDataFromStateData(dados.hWVTStateData) : nullptr;
    CRYPT_PROVIDER_SGNR* assinante = provedor != nullptr
                                         ? ::WTHelperGetProvSignerFromChain(provedor, /*idxSigner*/ 0,
                                                                            /*fCounterSigner*/ FALSE,
                                                                            /*idxCounterSigner*/ 0)
                                         : nullptr;
    if (assinante != nullptr) {
        // Index 0 of the chain is the signer's own certificate; the issuers follow it.
        if (CRYPT_PROVIDER_CERT* certificado = ::WTHelperGetProvCertFromChain(assinante, 0);
            certificado != nullptr && certificado->pCert != nullptr) {
            veredito.sAssinante = NomeDoCertificado(certificado->pCert);
        }
        if (assinante->pChainContext != nullptr) {
            // Bits outside kFalhas are dropped: a status of 0x21, not time valid plus untrusted
            // root, is kept as 0x20. An expired certificate is therefore left to WinVerifyTrust's
            // own answer, which also weighs the signature's timestamp.
            veredito.errosDaCadeia = assinante->pChainContext->TrustStatus.dwErrorStatus & kFalhas;
        }
    }
    // The chain context is required by itself because errosDaCadeia starts at 0: without this
    // test, a chain that was never read would look like one with no faults.
    veredito.confiavel = veredito.resultado == ERROR_SUCCESS && assinante != nullptr &&
                         assinante->pChainContext != nullptr && veredito.errosDaCadeia == 0;

    // Releases the state whatever the verdict, with the same acao and dados as the first call. Its
    // return value is not kept, so resultado still holds the verification's answer.
    dados.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);
    return veredito;
}

}  // namespace plataforma
