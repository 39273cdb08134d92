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

#include <optional>
#include <string_view>
#include <vector>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Der.h"
#include "platform/sistema/Editores.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"
#include "platform/sistema/Pe.h"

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
                               CRYPT_DECODE_ALLOC_FLAG, /*pDecodePara*/ nullptr, decodificado.put(),
                               &tamanho)) {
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
    const DWORD n =
        ::CertGetNameStringW(certificado, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, /*pvTypePara*/ nullptr,
                             /*pszNameString*/ nullptr, 0);
    if (n <= 1) return {};
    std::wstring s(n, L'\0');
    const DWORD escritos =
        ::CertGetNameStringW(certificado, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, s.data(), n);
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
    if (::CertGetCertificateChain(
            /*hChainEngine*/ nullptr, consulta->certificado, /*pTime*/ nullptr, consulta->loja, &parametros,
            CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT | CERT_CHAIN_REVOCATION_ACCUMULATIVE_TIMEOUT,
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
    consulta->loja =
        certificado->hCertStore != nullptr ? ::CertDuplicateStore(certificado->hCertStore) : nullptr;
    HANDLE linha =
        ::CreateThread(/*lpThreadAttributes*/ nullptr, 0, ConsultarRevogacao, consulta, 0, nullptr);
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
                             : veredito.errosRevogacao != 0                  ? Revogacao::Desconhecida
                                                                             : Revogacao::Valida;
    }
    consulta->Soltar();
}

void FecharLoja(HCERTSTORE loja) {
    ::CertCloseStore(loja, 0);
}
using LojaCertificados = Recurso<HCERTSTORE, &FecharLoja>;
using MensagemCms = Recurso<HCRYPTMSG, &::CryptMsgClose>;
using ContextoCertificado = Recurso<PCCERT_CONTEXT, &::CertFreeCertificateContext>;

constexpr std::int64_t kSegundos1601a1970 = 11644473600;

FILETIME ComoFiletime(std::int64_t segundos) {
    const auto n = static_cast<std::uint64_t>(segundos + kSegundos1601a1970) * 10000000u;
    FILETIME f;
    f.dwLowDateTime = static_cast<DWORD>(n);
    f.dwHighDateTime = static_cast<DWORD>(n >> 32);
    return f;
}

bool MesmoCertificado(PCCERT_CONTEXT c, std::string_view der) {
    return c != nullptr && c->cbCertEncoded == der.size() &&
           std::string_view(reinterpret_cast<const char*>(c->pbCertEncoded), c->cbCertEncoded) == der;
}

// The signature value of the message's one signer, verified by the system with the
// certificate we found for it (certificado, whole): the certificate's context in
// certificadoAchado, with the message's certificates in loja. The system's error code when it
// says no (ERROR_NOT_FOUND: the certificate is not among the message's); 0 when it verifies.
DWORD VerificarValor(std::string_view der, std::string_view conteudo, bool destacada,
                     std::string_view certificado, LojaCertificados& loja,
                     ContextoCertificado& certificadoAchado) {
    constexpr DWORD kCodificacao = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
    MensagemCms mensagem(::CryptMsgOpenToDecode(kCodificacao, destacada ? CMSG_DETACHED_FLAG : 0, 0, 0,
                                                /*pRecipientInfo*/ nullptr, /*pStreamInfo*/ nullptr));
    if (!mensagem) return ::GetLastError();
    const auto bytes = [](std::string_view b) { return reinterpret_cast<const BYTE*>(b.data()); };
    if (!::CryptMsgUpdate(mensagem.get(), bytes(der), static_cast<DWORD>(der.size()), TRUE))
        return ::GetLastError();
    if (destacada &&
        !::CryptMsgUpdate(mensagem.get(), bytes(conteudo), static_cast<DWORD>(conteudo.size()), TRUE))
        return ::GetLastError();
    loja.reset(::CertOpenStore(CERT_STORE_PROV_MSG, kCodificacao, 0, 0, mensagem.get()));
    if (!loja) return ::GetLastError();
    PCCERT_CONTEXT c = nullptr;
    while ((c = ::CertEnumCertificatesInStore(loja.get(), c)) != nullptr) {
        if (MesmoCertificado(c, certificado)) {
            certificadoAchado.reset(::CertDuplicateCertificateContext(c));
            ::CertFreeCertificateContext(c);
            break;
        }
    }
    if (!certificadoAchado) return ERROR_NOT_FOUND;
    if (!::CryptMsgControl(mensagem.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE, certificadoAchado->pCertInfo))
        return ::GetLastError();
    return ERROR_SUCCESS;
}

// Faults of a chain itself; revocation is looked up apart, so its bits are not faults.
constexpr DWORD kFalhasDaCadeia = CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_REVOKED |
                                  CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_CYCLIC |
                                  CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_EXPLICIT_DISTRUST |
                                  CERT_TRUST_IS_NOT_VALID_FOR_USAGE;

// The faults of the certificate's chain built at tempo for this use (its dates included).
DWORD FalhasDaCadeia(PCCERT_CONTEXT certificado, HCERTSTORE loja, std::int64_t tempo, const char* uso) {
    CERT_CHAIN_PARA parametros{};
    parametros.cbSize = sizeof parametros;
    LPSTR usos[] = {const_cast<LPSTR>(uso)};
    parametros.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parametros.RequestedUsage.Usage.cUsageIdentifier = 1;
    parametros.RequestedUsage.Usage.rgpszUsageIdentifier = usos;
    FILETIME quando = ComoFiletime(tempo);
    PCCERT_CHAIN_CONTEXT cadeia = nullptr;
    if (!::CertGetCertificateChain(/*hChainEngine*/ nullptr, certificado, &quando, loja, &parametros, 0,
                                   /*pvReserved*/ nullptr, &cadeia))
        return CERT_TRUST_IS_PARTIAL_CHAIN;
    const DWORD erros = cadeia->TrustStatus.dwErrorStatus & (kFalhasDaCadeia | CERT_TRUST_IS_NOT_TIME_VALID);
    ::CertFreeCertificateChain(cadeia);
    return erros;
}

std::wstring Largo(const std::string& s) {
    return Utf8ParaTexto(s);
}

std::wstring TempoLegivel(std::int64_t t) {
    return Largo(cms::DescreverTempo(t));
}

// The table of the file's certificates (the PE's security directory): its first value, the
// signature, read through the handle. Bounded: real ones are a few kilobytes.
bool LerAssinaturaDoArquivo(const pe::Leitor& ler, const pe::Imagem& imagem, std::string& der) {
    constexpr std::uint32_t kMaiorTabela = 4u << 20;
    const pe::Diretorio tabela = imagem.Dir(pe::kDiretorioSeguranca);
    if (tabela.tamanho <= 8 || tabela.tamanho > kMaiorTabela) return false;
    std::string bytes(tabela.tamanho - 8, '\0');
    if (!ler(tabela.endereco + 8ull, bytes.data(), bytes.size())) return false;
    der::Leitor l(bytes);
    const der::Valor v = l.Proximo();
    if (l.Falhou()) return false;
    der.assign(v.inteiro);
    return true;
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
                                        /*lpSecurityAttributes*/ nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL,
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
    if (propria.feito) s += L", conferência própria: " + propria.Descrever();
    if (temDigesto)
        s += digestosNaEscrita ? L", resumos calculados durante o download" : L", resumos lidos do arquivo";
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
            s +=
                L", revogação: não foi possível consultar (lista inacessível, sem resposta ou não indicada); aceito" +
                sBits;
            break;
    }
    return s;
}

std::wstring VereditoAssinatura::Motivo() const {
    if (confiavel) return {};
    if (propria.feito && !propria.Aceito()) return propria.Motivo();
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

std::int64_t Agora() {
    FILETIME f;
    ::GetSystemTimeAsFileTime(&f);
    const std::uint64_t n = (std::uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime;
    return static_cast<std::int64_t>(n / 10000000u) - kSegundos1601a1970;
}

namespace {

// The signer's names, and whether its common name is pinned: exactly one, read whole and
// spelled as pinned (the CA vouched for that name).
void Nomear(PCCERT_CONTEXT certificado, VereditoAssinatura& v) {
    v.sAssinante = NomeDoCertificado(certificado);
    const NomesComuns nomes = LerNomesComuns(certificado);
    v.sNomeComum = nomes.sNomes;
    v.editorFixado = !nomes.nulEmbutido && EditorAceito(nomes.lista, kEditoresFixados);
}

}  // namespace

void JulgarAssinante(PCCERT_CONTEXT certificado, HCERTSTORE loja, std::int64_t tempo, VereditoAssinatura& v) {
    Nomear(certificado, v);
    v.errosDaCadeia |= FalhasDaCadeia(certificado, loja, tempo, szOID_PKIX_KP_CODE_SIGNING);
    v.cadeiaValida = v.errosDaCadeia == 0;
    if (v.cadeiaValida && v.editorFixado) ConferirRevogacao(certificado, v);
}

JuizoProprio JulgarCms(std::string_view der, const cms::Alvo& alvo, std::string_view conteudo,
                       VereditoAssinatura& assinante) {
    JuizoProprio juizo;
    juizo.feito = true;
    cms::Mensagem m;
    if (!cms::Decodificar(der, m)) return juizo;
    const cms::Julgamento j = cms::Julgar(m, alvo);
    juizo.falha = j.falha;
    juizo.sDetalhe = Largo(j.sDetalhe);
    if (!j.Aceito()) {
        juizo.naoCoberto =
            j.falha == cms::Falha::AtributoNaoAssinado || j.falha == cms::Falha::CarimboInvalido;
        return juizo;
    }
    juizo.certificado = std::string(j.certificado);
    LojaCertificados loja;
    ContextoCertificado certificado;
    if (const DWORD erro =
            VerificarValor(der, conteudo, alvo.destacado != nullptr, j.certificado, loja, certificado);
        erro != ERROR_SUCCESS) {
        juizo.sDetalhe = L"o valor da assinatura não confere com o certificado do assinante (código " +
                         Hexadecimal(erro) + L")";
        return juizo;
    }
    // A timestamp counts once the system verified it too, by a chain for timestamping at its
    // own time; one that does not is refused, as Windows refuses it.
    juizo.tempo = Agora();
    for (const cms::Carimbo& carimbo : j.carimbos) {
        cms::Mensagem token;
        std::int64_t tempo = 0;
        std::string_view tsa;
        LojaCertificados lojaTsa;
        ContextoCertificado certificadoTsa;
        if (!cms::Decodificar(carimbo.der, token) || token.assinantes.size() != 1 ||
            !cms::JulgarCarimbo(carimbo.der, m.assinantes[0].assinatura, tempo, tsa) ||
            VerificarValor(carimbo.der, {}, false, tsa, lojaTsa, certificadoTsa) != ERROR_SUCCESS ||
            FalhasDaCadeia(certificadoTsa.get(), lojaTsa.get(), tempo, szOID_PKIX_KP_TIMESTAMP_SIGNING) !=
                0) {
            juizo.falha = cms::Falha::CarimboInvalido;
            juizo.sDetalhe = L"o carimbo de tempo não foi verificado por uma autoridade confiável";
            return juizo;
        }
        if (!juizo.carimbado) {
            juizo.tempo = tempo;
            juizo.carimbado = true;
        }
    }
    juizo.sistemaConfere = true;
    cms::Certificado dados;
    if (!cms::DecodificarCertificado(j.certificado, dados) || !cms::DentroDaValidade(dados, juizo.tempo)) {
        juizo.falha = cms::Falha::ForaDaValidade;
        juizo.sDetalhe =
            L"válido de " + TempoLegivel(dados.inicio) + L" a " + TempoLegivel(dados.fim) + L", julgado em " +
            TempoLegivel(juizo.tempo) +
            (juizo.carimbado ? L" (carimbo de tempo)" : L" (relógio deste computador, sem carimbo de tempo)");
        return juizo;
    }
    JulgarAssinante(certificado.get(), loja.get(), juizo.tempo, assinante);
    // Each nested signature passes all of this as a pinned publisher, or the file is refused
    // as holding what its signature does not cover.
    for (std::string_view aninhada : j.aninhadas) {
        cms::Alvo interno = alvo;
        interno.aninhadasPermitidas = false;
        VereditoAssinatura outro;
        const JuizoProprio juizoInterno = JulgarCms(aninhada, interno, conteudo, outro);
        const bool revogado = outro.revogacao == Revogacao::Revogado;
        if (!juizoInterno.Aceito() || !outro.cadeiaValida || !outro.editorFixado || revogado) {
            juizo.falha = cms::Falha::AtributoNaoAssinado;
            juizo.naoCoberto = true;
            juizo.sDetalhe = L"assinatura aninhada recusada: " +
                             (!juizoInterno.Aceito() ? juizoInterno.Descrever()
                              : revogado             ? std::wstring(L"certificado revogado")
                                                     : L"assinante \"" + outro.sNomeComum + L"\", cadeia " +
                                               Hexadecimal(outro.errosDaCadeia));
            return juizo;
        }
        ++juizo.aninhadas;
    }
    return juizo;
}

std::wstring JuizoProprio::Descrever() const {
    if (!feito) return L"não feita";
    if (!Aceito()) {
        std::wstring s = L"recusada: " + Largo(cms::Descrever(falha));
        if (!sDetalhe.empty()) s += L" (" + sDetalhe + L")";
        return s;
    }
    std::wstring s = L"conferida (resumos, algoritmos, uso para assinatura de código, validade em " +
                     TempoLegivel(tempo) + (carimbado ? L", carimbo de tempo" : L", sem carimbo de tempo");
    if (aninhadas > 0) s += L", " + Decimal(aninhadas) + L" assinatura(s) aninhada(s) conferida(s)";
    return s + L")";
}

std::wstring JuizoProprio::Motivo() const {
    switch (falha) {
        case cms::Falha::DigestoDiverge:
        case cms::Falha::ImagemDiverge:
            return L"a assinatura não confere com o conteúdo: o arquivo foi alterado depois de assinado";
        case cms::Falha::AlgoritmoFraco:
            return L"a assinatura usa um algoritmo fraco (MD5 ou SHA-1)";
        case cms::Falha::ForaDaValidade:
            return L"o certificado do assinante não era válido na data da assinatura (" + sDetalhe + L")";
        case cms::Falha::SemUsoDeCodigo:
            return L"o certificado do assinante não é de assinatura de código";
        case cms::Falha::AtributoNaoAssinado:
        case cms::Falha::CarimboInvalido:
            return L"a assinatura contém dados que ela não cobre (" + sDetalhe + L")";
        default:
            break;
    }
    return L"a assinatura não passou na conferência própria: " + Descrever();
}

VereditoAssinatura VerificarAssinaturaDestacada(std::string_view der, std::string_view conteudo) {
    VereditoAssinatura v;
    const Digesto256 digesto = Sha256::De(conteudo);
    cms::Alvo alvo;
    alvo.destacado = &digesto;
    v.propria = JulgarCms(der, alvo, conteudo, v);
    v.cadeiaValida = v.propria.Aceito() && v.errosDaCadeia == 0;
    v.confiavel = v.cadeiaValida && v.editorFixado && v.revogacao != Revogacao::Revogado &&
                  v.revogacao != Revogacao::NaoConsultada;
    return v;
}

namespace {

// The image digest and, with comSha256, the file's SHA-256: from the writing when it has
// what is wanted, else read from the file.
bool Resumir(const pe::Leitor& ler, const pe::Imagem& imagem, std::uint64_t tamanho, DigestoEmCurso* digestos,
             bool comSha256, Digesto256& digesto, VereditoAssinatura& v) {
    if (digestos != nullptr) {
        std::optional<Digesto256> inteiro;
        if (digestos->Concluir(tamanho, imagem, digesto, inteiro) && (inteiro || !comSha256)) {
            v.digestosNaEscrita = true;
            if (comSha256) v.sha256 = *inteiro;
            v.temSha256 = comSha256;
            return true;
        }
    }
    if (!pe::DigestoAutenticode(ler, imagem, tamanho, digesto, comSha256 ? &v.sha256 : nullptr)) return false;
    v.temSha256 = comSha256;
    return true;
}

}  // namespace

VereditoAssinatura VerificarAssinatura(const std::wstring& sArquivo, HANDLE hArquivo,
                                       DigestoEmCurso* digestos, bool comSha256) {
    HandleArquivo aberto;
    if (hArquivo == nullptr) {
        aberto.reset(::CreateFileW(sArquivo.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                   /*lpSecurityAttributes*/ nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                   /*hTemplateFile*/ nullptr));
        hArquivo = aberto ? aberto.get() : nullptr;
    }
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

    CRYPT_PROVIDER_DATA* provedor =
        dados.hWVTStateData != nullptr ? ::WTHelperProvDataFromStateData(dados.hWVTStateData) : nullptr;
    CRYPT_PROVIDER_SGNR* assinante = provedor != nullptr
                                         ? ::WTHelperGetProvSignerFromChain(provedor, /*idxSigner*/ 0,
                                                                            /*fCounterSigner*/ FALSE,
                                                                            /*idxCounterSigner*/ 0)
                                         : nullptr;
    PCCERT_CONTEXT certificadoAssinante = nullptr;
    DWORD errosDoSistema = 0;
    if (assinante != nullptr) {
        // The leaf of the chain built for the signer that made the verified signature: its
        // own certificate, whatever else the signature carries.
        if (CRYPT_PROVIDER_CERT* certificado = ::WTHelperGetProvCertFromChain(assinante, 0);
            certificado != nullptr && certificado->pCert != nullptr) {
            certificadoAssinante = certificado->pCert;
        }
        if (assinante->pChainContext != nullptr)
            errosDoSistema = assinante->pChainContext->TrustStatus.dwErrorStatus & kFalhasDaCadeia;
    }
    const bool sistemaAceita =
        veredito.resultado == ERROR_SUCCESS && assinante != nullptr && assinante->pChainContext != nullptr;
    if (sistemaAceita && certificadoAssinante != nullptr && hArquivo != nullptr) {
        // Our own comparisons, on the bytes held: the signature of the certificate table,
        // against the file's image digest, by the very certificate the system found.
        const pe::Leitor ler = [hArquivo](std::uint64_t offset, void* destino, std::size_t n) {
            return LerNaPosicao(hArquivo, offset, destino, n);
        };
        LARGE_INTEGER tamanho{};
        pe::Imagem imagem;
        std::string der;
        plataforma::Digesto256 digesto;
        veredito.propria.feito = true;
        if (::GetFileSizeEx(hArquivo, &tamanho) && pe::Ler(ler, imagem) &&
            LerAssinaturaDoArquivo(ler, imagem, der) &&
            Resumir(ler, imagem, static_cast<std::uint64_t>(tamanho.QuadPart), digestos, comSha256, digesto,
                    veredito)) {
            veredito.temDigesto = true;
            cms::Alvo alvo;
            alvo.imagem = &digesto;
            veredito.errosDaCadeia = errosDoSistema;
            veredito.propria = JulgarCms(der, alvo, {}, veredito);
            if (veredito.propria.Aceito() &&
                !MesmoCertificado(certificadoAssinante, veredito.propria.certificado)) {
                veredito.propria.falha = cms::Falha::SemCertificado;
                veredito.propria.sDetalhe = L"o sistema achou outro certificado de assinante";
            }
        }
    }
    if (!veredito.propria.Aceito() && certificadoAssinante != nullptr) {
        // Named for the log and the boxes all the same; never trusted.
        Nomear(certificadoAssinante, veredito);
        veredito.errosDaCadeia = errosDoSistema;
        veredito.revogacao = Revogacao::NaoConsultada;
    }
    veredito.cadeiaValida = sistemaAceita && veredito.propria.Aceito() && veredito.errosDaCadeia == 0;
    veredito.confiavel = veredito.cadeiaValida && veredito.editorFixado &&
                         veredito.revogacao != Revogacao::Revogado &&
                         veredito.revogacao != Revogacao::NaoConsultada;

    dados.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);
    return veredito;
}

}  // namespace plataforma
