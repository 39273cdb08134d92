// WinVerifyTrust, plus the signer's chain status read from the provider data (some
// implementations, wine's among them, accept a signer that no trusted root vouches for),
// plus the signer's name against the names pinned at build time.
#include "platform/sistema/Assinatura.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string_view>
#include <vector>

#include "platform/sistema/Editores.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"

// The pinned names, as wide string literals separated by commas (CMakeLists.txt).
#ifndef ZVR_EDITORES_FIXADOS
#error "ZVR_EDITORES_FIXADOS: the publisher names the updater accepts must be fixed at build time"
#endif

namespace plataforma {

namespace {

// The common names of the certificate's subject.
std::vector<std::wstring> LerNomesComuns(PCCERT_CONTEXT certificado) {
    std::vector<std::wstring> nomes;
    CERT_NAME_INFO* info = nullptr;
    DWORD tamanho = 0;
    if (!::CryptDecodeObjectEx(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, X509_NAME,
                               certificado->pCertInfo->Subject.pbData, certificado->pCertInfo->Subject.cbData,
                               CRYPT_DECODE_ALLOC_FLAG, /*pDecodePara*/ nullptr, &info, &tamanho)) {
        return nomes;
    }
    for (DWORD i = 0; i < info->cRDN; ++i) {
        const CERT_RDN& rdn = info->rgRDN[i];
        for (DWORD j = 0; j < rdn.cRDNAttr; ++j) {
            const CERT_RDN_ATTR& atributo = rdn.rgRDNAttr[j];
            if (std::string_view(atributo.pszObjId) != szOID_COMMON_NAME) continue;
            wchar_t sNome[256] = L"";
            ::CertRDNValueToStrW(atributo.dwValueType, const_cast<CERT_RDN_VALUE_BLOB*>(&atributo.Value), sNome,
                                 static_cast<DWORD>(std::size(sNome)));
            nomes.emplace_back(sNome);
        }
    }
    ::LocalFree(info);
    return nomes;
}

std::wstring NomeDoCertificado(PCCERT_CONTEXT certificado) {
    wchar_t sNome[256] = L"";
    ::CertGetNameStringW(certificado, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, /*pvTypePara*/ nullptr, sNome,
                         static_cast<DWORD>(std::size(sNome)));
    return sNome;
}

}  // namespace

namespace {
constexpr std::wstring_view kEditoresFixados[] = {ZVR_EDITORES_FIXADOS};
}  // namespace

std::wstring DescreverEditoresFixados() {
    return DescreverEditores(kEditoresFixados);
}

HandleArquivo AbrirSoParaLeitura(const std::wstring& sArquivo) {
    HandleArquivo arquivo(::CreateFileW(sArquivo.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        /*lpSecurityAttributes*/ nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                        /*hTemplateFile*/ nullptr));
    if (!arquivo) LancarUltimoErro(L"abrir o instalador para conferi-lo");
    return arquivo;
}

bool LerNaPosicao(HANDLE hArquivo, unsigned long long offset, void* destino, size_t n) {
    auto* p = static_cast<unsigned char*>(destino);
    while (n > 0) {
        OVERLAPPED posicao{};
        posicao.Offset = static_cast<DWORD>(offset);
        posicao.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD pedido = n > 0x100000 ? 0x100000 : static_cast<DWORD>(n);
        DWORD lidos = 0;
        if (!::ReadFile(hArquivo, p, pedido, &lidos, &posicao) || lidos == 0) return false;
        p += lidos;
        offset += lidos;
        n -= lidos;
    }
    return true;
}

std::wstring VereditoAssinatura::Descrever() const {
    const std::wstring sCodigos = L"código " + Hexadecimal(static_cast<std::uint32_t>(resultado)) +
                                  L", cadeia " + Hexadecimal(errosDaCadeia);
    std::wstring s = confiavel ? L"válida" : L"recusada";
    s += L" (";
    s += sCodigos;
    s += L"), assinante: ";
    s += sAssinante.empty() ? L"nenhum" : L"\"" + sAssinante + L"\"";
    if (cadeiaValida) {
        s += L", nome comum \"" + sNomeComum + L"\" ";
        s += editorFixado ? L"aceito" : L"fora da lista (" + DescreverEditoresFixados() + L")";
    }
    return s;
}

std::wstring VereditoAssinatura::Motivo() const {
    if (confiavel) return {};
    if (cadeiaValida) {
        return L"o instalador foi assinado por \"" + (sNomeComum.empty() ? sAssinante : sNomeComum) +
               L"\", que não é um editor aceito (aceitos: " + DescreverEditoresFixados() + L")";
    }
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
    if (resultado == ERROR_SUCCESS) {
        return errosDaCadeia & CERT_TRUST_IS_UNTRUSTED_ROOT
                   ? L"o certificado do assinante não vem de uma raiz confiável neste computador"
                   : L"a cadeia de certificados do assinante tem falhas";
    }
    const std::wstring sSistema = TextoDoSistema(static_cast<DWORD>(resultado));
    return sSistema.empty() ? L"assinatura recusada" : L"assinatura recusada: " + sSistema;
}

VereditoAssinatura VerificarAssinatura(const std::wstring& sArquivo, HANDLE hArquivo) {
    WINTRUST_FILE_INFO arquivo{};
    arquivo.cbStruct = sizeof arquivo;
    arquivo.pcwszFilePath = sArquivo.c_str();
    arquivo.hFile = hArquivo;

    WINTRUST_DATA dados{};
    dados.cbStruct = sizeof dados;
    dados.dwUIChoice = WTD_UI_NONE;
    dados.fdwRevocationChecks = WTD_REVOKE_NONE;
    dados.dwUnionChoice = WTD_CHOICE_FILE;
    dados.pFile = &arquivo;
    dados.dwStateAction = WTD_STATEACTION_VERIFY;
    dados.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID acao = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    VereditoAssinatura veredito;
    veredito.resultado = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);

    // Faults of the chain itself; revocation is not looked up, so its bits are not faults.
    constexpr DWORD kFalhas = CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_REVOKED |
                              CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_CYCLIC |
                              CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_EXPLICIT_DISTRUST |
                              CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
    CRYPT_PROVIDER_DATA* provedor =
        dados.hWVTStateData != nullptr ? ::WTHelperProvDataFromStateData(dados.hWVTStateData) : nullptr;
    CRYPT_PROVIDER_SGNR* assinante = provedor != nullptr
                                         ? ::WTHelperGetProvSignerFromChain(provedor, /*idxSigner*/ 0,
                                                                            /*fCounterSigner*/ FALSE,
                                                                            /*idxCounterSigner*/ 0)
                                         : nullptr;
    std::vector<std::wstring> nomesComuns;
    if (assinante != nullptr) {
        // The leaf of the chain built for the signer that made the verified signature: its
        // own certificate, whatever else the signature carries.
        if (CRYPT_PROVIDER_CERT* certificado = ::WTHelperGetProvCertFromChain(assinante, 0);
            certificado != nullptr && certificado->pCert != nullptr) {
            veredito.sAssinante = NomeDoCertificado(certificado->pCert);
            nomesComuns = LerNomesComuns(certificado->pCert);
        }
        if (assinante->pChainContext != nullptr) {
            veredito.errosDaCadeia = assinante->pChainContext->TrustStatus.dwErrorStatus & kFalhas;
        }
    }
    veredito.cadeiaValida = veredito.resultado == ERROR_SUCCESS && assinante != nullptr &&
                            assinante->pChainContext != nullptr && veredito.errosDaCadeia == 0;
    for (std::size_t i = 0; i < nomesComuns.size(); ++i)
        veredito.sNomeComum += (i > 0 ? L", " : L"") + nomesComuns[i];
    // Exactly one common name, spelled as pinned: the CA vouched for that name.
    veredito.editorFixado = EditorAceito(nomesComuns, kEditoresFixados);
    veredito.confiavel = veredito.cadeiaValida && veredito.editorFixado;

    dados.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);
    return veredito;
}

}  // namespace plataforma
