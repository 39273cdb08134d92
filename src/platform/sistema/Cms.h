// A CMS (PKCS#7) SignedData decoded from its DER, and the comparisons we make ourselves
// before any system verdict counts: the signed digest against the digest of what is signed
// (for Authenticode also the image digest inside SpcIndirectDataContent), no MD5 or SHA-1,
// one signer whose certificate is inside, code signing among its uses, its validity at a
// time, and nothing unsigned but a timestamp, a countersignature or a nested signature.
// Portable: the cryptographic signature and the chain are the platform's (Assinatura).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sistema/Sha256.h"

namespace cms {

namespace oid {
inline constexpr std::string_view kDados = "1.2.840.113549.1.7.1";
inline constexpr std::string_view kAssinados = "1.2.840.113549.1.7.2";
inline constexpr std::string_view kSpcIndireto = "1.3.6.1.4.1.311.2.1.4";
inline constexpr std::string_view kSpcImagemPe = "1.3.6.1.4.1.311.2.1.15";
inline constexpr std::string_view kTstInfo = "1.2.840.113549.1.9.16.1.4";
inline constexpr std::string_view kTipoDeConteudo = "1.2.840.113549.1.9.3";
inline constexpr std::string_view kDigestoDaMensagem = "1.2.840.113549.1.9.4";
inline constexpr std::string_view kContraAssinatura = "1.2.840.113549.1.9.6";
inline constexpr std::string_view kCarimboRfc3161 = "1.3.6.1.4.1.311.3.3.1";
inline constexpr std::string_view kAninhada = "1.3.6.1.4.1.311.2.4.1";
inline constexpr std::string_view kAssinaturaDeCodigo = "1.3.6.1.5.5.7.3.3";
inline constexpr std::string_view kCarimboDeTempo = "1.3.6.1.5.5.7.3.8";
inline constexpr std::string_view kSha256 = "2.16.840.1.101.3.4.2.1";
}  // namespace oid

struct Atributo {
    std::string oid;
    std::vector<std::string_view> valores;  // each value whole (tag and length included)
};

struct Certificado {
    std::string_view der;              // the whole certificate
    std::string_view emissor;          // the issuer's Name, whole
    std::string_view serie;            // the serial number's content
    std::int64_t inicio = 0, fim = 0;  // notBefore, notAfter (seconds since 1970, UTC)
    bool temUsos = false;              // an extended key usage extension
    std::vector<std::string> usos;
};

struct Assinante {
    std::string_view emissor, serie;  // IssuerAndSerialNumber of its certificate
    std::string algoritmoDigesto;
    std::string algoritmoAssinatura;
    bool temAssinados = false;
    std::vector<Atributo> assinados, naoAssinados;
    std::string_view assinatura;  // the signature value's octets
};

struct Mensagem {
    std::string tipoConteudo;
    bool destacada = true;           // no content inside
    std::string_view conteudo;       // what messageDigest covers: an OCTET STRING's octets, or
                                     // for another type the content of its value (tag and length left out)
    std::string_view valorConteudo;  // the content value whole (Authenticode's SpcIndirectDataContent)
    std::vector<Certificado> certificados;
    std::vector<Assinante> assinantes;
};

// The ContentInfo of a SignedData, strictly DER, nothing after it. False when it is not one.
bool Decodificar(std::string_view der, Mensagem& m);
bool DecodificarCertificado(std::string_view der, Certificado& c);

enum class Falha {
    Nenhuma,
    Ilegivel,               // not a SignedData as DER writes it
    TipoDeConteudo,         // another content type than expected, or content where none belongs
    NaoUmAssinante,         // none, or more than one signer
    AlgoritmoFraco,         // MD5 or SHA-1, in the digest or the signature
    AlgoritmoDesconhecido,  // a digest other than SHA-256
    SemAtributosAssinados,  // no signed attributes, or no content type or message digest among them
    DigestoDiverge,         // the signed messageDigest is not the digest of the content
    ImagemDiverge,          // the image digest in SpcIndirectDataContent is not the file's
    SemCertificado,         // the signer's certificate is not in the message
    SemUsoDeCodigo,         // its certificate is not for code signing
    ForaDaValidade,         // its certificate was not valid at the time judged
    AtributoNaoAssinado,    // an unsigned attribute that is not a timestamp, a countersignature or a nested
                            // signature
    CarimboInvalido,        // a timestamp that does not time this signature
};

struct Carimbo {
    std::string_view der;  // the timestamp token (a SignedData of its own)
    std::int64_t tempo = 0;
};

struct Julgamento {
    Falha falha = Falha::Ilegivel;
    std::string sDetalhe;                     // what was found (an attribute's OID, the times)
    std::string_view certificado;             // the signer's certificate, whole
    std::vector<Carimbo> carimbos;            // RFC 3161 timestamps found valid so far
    std::vector<std::string_view> aninhadas;  // nested signatures, to be judged whole
    bool Aceito() const { return falha == Falha::Nenhuma; }
};

// What is signed: a detached content (its SHA-256 given), or an Authenticode image (the
// file's image digest given, SpcIndirectDataContent inside).
struct Alvo {
    const plataforma::Digesto256* destacado = nullptr;
    const plataforma::Digesto256* imagem = nullptr;
    bool aninhadasPermitidas = true;  // false inside a nested signature
};

// The comparisons of the message against what it signs, the signer's certificate and the
// unsigned attributes; the validity is judged separately (DentroDaValidade), at the time of a
// timestamp the platform found valid, or now.
Julgamento Julgar(const Mensagem& m, const Alvo& alvo);

// A timestamp token's own comparisons: its TSTInfo signed by its one signer (SHA-256),
// imprinting the SHA-256 of the signature value given, by a certificate for timestamping;
// its time in tempo and its signer's certificate in certificado.
bool JulgarCarimbo(std::string_view der, std::string_view assinaturaCarimbada, std::int64_t& tempo,
                   std::string_view& certificado);

bool DentroDaValidade(const Certificado& c, std::int64_t tempo);

// The signingTime its one signer put among its signed attributes (unverified: a claim of the
// signer, for reports only); false when there is none.
bool TempoDeAssinatura(std::string_view der, std::int64_t& tempo);

// A detached SignedData (id-data) of content whose SHA-256 is digesto, by the certificate
// (whole DER) whose key assinar holds: signed attributes content type, signing time (agora)
// and message digest; SHA-256 with RSA (PKCS#1 v1.5). assinar gets the SHA-256 of the signed
// attributes' DER and returns the signature value, most significant byte first (empty: it
// failed, and so does this). Empty when the certificate cannot be read.
std::string CodificarDestacada(std::string_view certificado, const plataforma::Digesto256& digesto,
                               std::int64_t agora,
                               const std::function<std::string(const plataforma::Digesto256&)>& assinar);

// A few words on a verdict for the support log.
std::string Descrever(Falha f);
// "2027-02-03 12:00:00 UTC"
std::string DescreverTempo(std::int64_t segundos);

}  // namespace cms
