// WinVerifyTrust, plus the signer's chain status read from the provider data (some
// implementations, wine's among them, accept a signer that no trusted root vouches for),
// plus the signer's name against the names pinned at build time, plus the revocation lists
// of the signer's chain.
// The time limit of revocation lookups is one of CERT_CHAIN_PARA's later fields.
#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS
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

// Whether the raw value of a name holds a NUL character. Decoded as X509_NAME, the 8-bit
// string types keep their bytes, while UTF8String and BMPString come as UTF-16; a
// UniversalString's layout differs between implementations and is left to the text check.
bool ContemNul(DWORD tipo, const CERT_RDN_VALUE_BLOB& valor) {
    if (tipo == CERT_RDN_UNIVERSAL_STRING) return false;
    const std::size_t largura = tipo == CERT_RDN_UTF8_STRING || tipo == CERT_RDN_BMP_STRING ? 2 : 1;
    for (std::size_t i = 0; i + largura <= valor.cbData; i += largura) {
        bool zero = true;
        for (std::size_t k = 0; k < largura; ++k) zero = zero && valor.pbData[i + k] == 0;
        if (zero) return true;
    }
    return false;
}

// A name value of a certificate read whole: its length asked first, whatever it is. A name
// with a NUL inside it would be cut where it is shown and compared: it names no one (empty,
// with embutidoNul set).
struct NomeLido {
    std::wstring sNome;
    bool nulEmbutido = false;
};

NomeLido ValorDoNome(DWORD tipo, CERT_RDN_VALUE_BLOB* valor) {
    NomeLido nome;
    const DWORD n = ::CertRDNValueToStrW(tipo, valor, /*psz*/ nullptr, 0);  // with its NUL
    if (n <= 1) return nome;
    std::wstring s(n, L'\0');
    const DWORD escritos = ::CertRDNValueToStrW(tipo, valor, s.data(), n);
    s.resize(escritos > 0 ? escritos - 1 : 0);
    // The value's own characters: a NUL among them shows as a shorter text, or inside it.
    if (s.find(L'\0') != std::wstring::npos || ContemNul(tipo, *valor)) {
        nome.nulEmbutido = true;
        return nome;
    }
    nome.sNome = std::move(s);
    return nome;
}

// The common names of the certificate's subject, joined by ", ", and how many there are.
// A subject with two of them names no one; nor does one with a NUL in it.
struct NomesComuns {
    std::wstring sNomes;
    std::vector<std::wstring> lista;
    unsigned quantos = 0;
    bool nulEmbutido = false;
};

NomesComuns LerNomesComuns(PCCERT_CONTEXT certificado) {
    NomesComuns nomes;
    MemoriaLocal decodificado;
    DWORD tamanho = 0;
    if (!::CryptDecodeObjectEx(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, X509_NAME,
                               certificado->pCertInfo->Subject.pbData, certificado->pCertInfo->Subject.cbData,
                               CRYPT_DECODE_ALLOC_FLAG, /*pDecodePara*/ nullptr, decodificado.put(), &tamanho)) {
        return nomes;
    }
    const auto* info = static_cast<const CERT_NAME_INFO*>(decodificado.get());
    for (DWORD i = 0; i < info->cRDN; ++i) {
        const CERT_RDN& rdn = info->rgRDN[i];
        for (DWORD j = 0; j < rdn.cRDNAttr; ++j) {
            const CERT_RDN_ATTR& atributo = rdn.rgRDNAttr[j];
            if (std::string_view(atributo.pszObjId) != szOID_COMMON_NAME) continue;
            const NomeLido nome =
                ValorDoNome(atributo.dwValueType, const_cast<CERT_RDN_VALUE_BLOB*>(&atributo.Value));
            nomes.nulEmbutido = nomes.nulEmbutido || nome.nulEmbutido;
            if (nomes.quantos++ > 0) nomes.sNomes += L", ";
            nomes.sNomes += nome.nulEmbutido ? L"(nome com caractere nulo)" : nome.sNome;
            nomes.lista.push_back(nome.sNome);
        }
    }
    return nomes;
}

std::wstring NomeDoCertificado(PCCERT_CONTEXT certificado) {
    const DWORD n = ::CertGetNameStringW(certificado, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, /*pvTypePara*/ nullptr,
                                         /*pszNameString*/ nullptr, 0);
    if (n <= 1) return {};
    std::wstring s(n, L'\0');
    const DWORD escritos = ::CertGetNameStringW(certificado, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, s.data(), n);
    s.resize(escritos > 0 ? escritos - 1 : 0);
    // Shown, never compared: a NUL inside it is shown as what it is.
    for (wchar_t& c : s)
        if (c == L'\0') c = 0x2400;  // SYMBOL FOR NULL
    return s;
}

// One lookup of the revocation lists, shared by the thread that makes it and the one that
// waits for it: the last of the two to let go frees it.
struct ConsultaRevogacao {
    PCCERT_CONTEXT certificado = nullptr;  // a copy, with its store: it outlives the caller's
    HCERTSTORE loja = nullptr;
    DWORD erros = 0;
    bool cadeiaFeita = false;
    LONG donos = 2;

    void Soltar() {
        if (::InterlockedDecrement(&donos) != 0) return;
        if (certificado != nullptr) ::CertFreeCertificateContext(certificado);
        if (loja != nullptr) ::CertCloseStore(loja, 0);
        delete this;
    }
};

DWORD WINAPI ConsultarRevogacao(void* parametro) {
    auto* consulta = static_cast<ConsultaRevogacao*>(parametro);
    CERT_CHAIN_PARA parametros{};
    parametros.cbSize = sizeof parametros;
    parametros.dwUrlRetrievalTimeout = kEsperaRevogacaoMs;
    PCCERT_CHAIN_CONTEXT cadeia = nullptr;
    // The root is left out: no list of its own can speak for it; the store's trust does.
    // The limit is for all lists together, not for each.
    if (::CertGetCertificateChain(/*hChainEngine*/ nullptr, consulta->certificado, /*pTime*/ nullptr, consulta->loja,
                                  &parametros,
                                  CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT |
                                      CERT_CHAIN_REVOCATION_ACCUMULATIVE_TIMEOUT,
                                  /*pvReserved*/ nullptr, &cadeia)) {
        consulta->erros = cadeia->TrustStatus.dwErrorStatus;
        consulta->cadeiaFeita = true;
        ::CertFreeCertificateChain(cadeia);
    }
    consulta->Soltar();
    return 0;
}

// The revocation lists of the chain that vouches for the signer: built again with them
// looked up, since some implementations of WinVerifyTrust (wine's among them) never look,
// whatever they are asked. The signature's own certificates help build it. The lookup runs
// on a thread of its own and is waited for kEsperaRevogacaoMs and a little more: the limit
// given to the system is not kept by every implementation (wine's waits as long as a server
// trickles), and a lookup still running then is left to end by itself, unknown.
void ConferirRevogacao(PCCERT_CONTEXT certificado, VereditoAssinatura& veredito) {
    veredito.revogacao = Revogacao::Desconhecida;
    auto* consulta = new ConsultaRevogacao;
    consulta->certificado = ::CertDuplicateCertificateContext(certificado);
    consulta->loja = certificado->hCertStore != nullptr ? ::CertDuplicateStore(certificado->hCertStore) : nullptr;
    HANDLE linha = ::CreateThread(/*lpThreadAttributes*/ nullptr, 0, ConsultarRevogacao, consulta, 0, nullptr);
    if (linha == nullptr) {
        consulta->Soltar();  // the thread's share
        consulta->Soltar();
        return;
    }
    const bool terminou = ::WaitForSingleObject(linha, kEsperaRevogacaoMs + 2000) == WAIT_OBJECT_0;
    ::CloseHandle(linha);
    if (terminou && consulta->cadeiaFeita) {
        constexpr DWORD kBitsRevogacao =
            CERT_TRUST_IS_REVOKED | CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
        veredito.errosRevogacao = consulta->erros & kBitsRevogacao;
        veredito.revogacao = veredito.errosRevogacao & CERT_TRUST_IS_REVOKED ? Revogacao::Revogado
                             : veredito.errosRevogacao != 0                 ? Revogacao::Desconhecida
                                                                            : Revogacao::Valida;
    }
    consulta->Soltar();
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
    const std::wstring sBits = L" (cadeia " + Hexadecimal(errosRevogacao) + L")";
    switch (revogacao) {
        case Revogacao::NaoConsultada:
            break;
        case Revogacao::Valida:
            s += L", revogação: consultada, nenhum certificado revogado";
            break;
        case Revogacao::Revogado:
            s += L", revogação: certificado revogado" + sBits;
            break;
        case Revogacao::Desconhecida:
            s += L", revogação: não foi possível consultar (lista inacessível, sem resposta ou não indicada); aceito" +
                 sBits;
            break;
    }
    return s;
}

std::wstring VereditoAssinatura::Motivo() const {
    if (confiavel) return {};
    if (revogacao == Revogacao::Revogado)
        return L"o certificado do assinante foi revogado pela autoridade que o emitiu";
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
    NomesComuns nomesComuns;
    PCCERT_CONTEXT certificadoAssinante = nullptr;
    if (assinante != nullptr) {
        // The leaf of the chain built for the signer that made the verified signature: its
        // own certificate, whatever else the signature carries.
        if (CRYPT_PROVIDER_CERT* certificado = ::WTHelperGetProvCertFromChain(assinante, 0);
            certificado != nullptr && certificado->pCert != nullptr) {
            certificadoAssinante = certificado->pCert;
            veredito.sAssinante = NomeDoCertificado(certificado->pCert);
            nomesComuns = LerNomesComuns(certificado->pCert);
        }
        if (assinante->pChainContext != nullptr) {
            veredito.errosDaCadeia = assinante->pChainContext->TrustStatus.dwErrorStatus & kFalhas;
        }
    }
    veredito.cadeiaValida = veredito.resultado == ERROR_SUCCESS && assinante != nullptr &&
                            assinante->pChainContext != nullptr && veredito.errosDaCadeia == 0;
    veredito.sNomeComum = nomesComuns.sNomes;
    // Exactly one common name, read whole and spelled as pinned: the CA vouched for that name.
    veredito.editorFixado =
        !nomesComuns.nulEmbutido && EditorAceito(nomesComuns.lista, kEditoresFixados);
    if (veredito.cadeiaValida && veredito.editorFixado && certificadoAssinante != nullptr)
        ConferirRevogacao(certificadoAssinante, veredito);
    veredito.confiavel = veredito.cadeiaValida && veredito.editorFixado &&
                         veredito.revogacao != Revogacao::Revogado && veredito.revogacao != Revogacao::NaoConsultada;

    dados.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);
    return veredito;
}

}  // namespace plataforma
