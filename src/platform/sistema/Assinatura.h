// Authenticode: is a downloaded file signed by the publisher this program trusts?
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sistema/Cms.h"
#include "platform/sistema/DigestoEmCurso.h"
#include "platform/sistema/Handle.h"

namespace plataforma {

// What the revocation lists of the signer's chain said.
enum class Revogacao {
    NaoConsultada,  // not looked up: the signature was refused before
    Valida,         // every certificate of the chain (bar its root) was looked up, none revoked
    Revogado,       // one of them is revoked
    Desconhecida,   // a list could not be had (offline, unreachable, none named) or not read
};

// Our own judgement of a CMS signature, beside the system's verdict (which may be weaker:
// wine's compares no signed digest and judges the signer's dates at its own signing time).
struct JuizoProprio {
    bool feito = false;
    cms::Falha falha = cms::Falha::Ilegivel;  // our comparisons (cms::Julgar)
    bool sistemaConfere = false;  // the system verified the signature value by that signer's certificate
    bool naoCoberto = false;      // refused for something the signature does not cover (an unsigned
                                  // attribute, a nested signature that does not pass as the publisher's)
    std::wstring sDetalhe;
    std::int64_t tempo = 0;   // when the signer's validity was judged (seconds since 1970, UTC)
    bool carimbado = false;   // that time is a valid timestamp's, not now
    unsigned aninhadas = 0;   // nested signatures, each passed whole
    std::string certificado;  // the signer's certificate (DER) our comparisons found, once they passed

    bool Aceito() const { return feito && falha == cms::Falha::Nenhuma && sistemaConfere; }
    std::wstring Descrever() const;
    std::wstring Motivo() const;  // why not, in Portuguese, for messages
};

struct VereditoAssinatura {
    bool confiavel =
        false;  // the signature is valid, chains to a trusted root, its signer is pinned and not revoked
    bool cadeiaValida = false;        // the signature is valid and chains to a trusted root, whoever signed
    bool editorFixado = false;        // the signer's common name is pinned (EditorAceito, ZVR_EDITORES)
    long resultado = 0;               // WinVerifyTrust's answer
    unsigned long errosDaCadeia = 0;  // the faults found in the signer's certificate chain
    std::wstring sAssinante;          // the signer's name, when a signature was read
    std::wstring sNomeComum;          // the subject common name of the certificate that signed
    Revogacao revogacao = Revogacao::NaoConsultada;
    unsigned long errosRevogacao = 0;  // the revocation bits of the chain built for it
    JuizoProprio propria;              // our own comparisons of the signature
    bool temDigesto = false;           // the image digest was had, from the writing or the file
    bool temSha256 = false;            // the file's SHA-256 (asked for), had in the same pass
    bool digestosNaEscrita = false;    // the digests came from the writing, not from reading the file
    plataforma::Digesto256 sha256{};

    // One line for the support log.
    std::wstring Descrever() const;

    // Why the file is not trusted, in Portuguese; empty when it is.
    std::wstring Motivo() const;
};

// The names fixed at build time as one text for messages: "ZVR Sistemas" or "A", "B".
std::wstring DescreverEditoresFixados();

// Trusted when the file carries a valid Authenticode signature whose certificate chain
// ends in a root this machine trusts, and the certificate that made that signature (not
// any other certificate the signature carries) has one subject common name, a pinned one
// (EditorAceito against the names fixed at build time, ZVR_EDITORES), and no certificate of its chain (bar
// the root) is revoked. Checked without any window. The revocation lists are looked up only for a signature
// that passed everything else, with a bounded wait (kEsperaRevogacaoMs for all lists, and a little more for
// the lookup itself, which is left behind if it runs on): a list that cannot be had leaves the signature
// trusted (Revogacao::Desconhecida, for the log); a revoked one refuses it. Call it off the UI thread. With
// hArquivo, the file is read through that handle (opened for reading), so the bytes checked are the bytes
// held; sArquivo then only names it.
inline constexpr unsigned long kEsperaRevogacaoMs = 15000;
// digestos: the file's digests as computed while it was written (DigestoEmCurso); used
// instead of reading it again when they cover exactly the bytes held. comSha256: the file's
// SHA-256 is wanted too (temSha256, sha256); without it none is computed.
VereditoAssinatura VerificarAssinatura(const std::wstring& sArquivo, HANDLE hArquivo = nullptr,
                                       DigestoEmCurso* digestos = nullptr, bool comSha256 = false);

// The judgement of one signer's certificate, whatever signature it made: exactly one subject
// common name read whole, pinned (EditorAceito, ZVR_EDITORES), its chain built at tempo (for
// code signing, with loja's certificates) ending in a trusted root, and, when all that
// holds, its revocation lists (as VerificarAssinatura). Fills the signer's fields of v.
void JulgarAssinante(PCCERT_CONTEXT certificado, HCERTSTORE loja, std::int64_t tempo, VereditoAssinatura& v);

// A CMS signature judged whole by our own code: cms::Julgar's comparisons against alvo, the
// signature value verified by the system with the signer's certificate, each timestamp
// likewise (by a chain for timestamping, at its time), the signer's validity at the
// timestamp's time or now, then JulgarAssinante at that time into assinante; nested
// signatures must pass all of it as a pinned publisher too. conteudo: the signed bytes of a
// detached signature (their digest is alvo.destacado).
JuizoProprio JulgarCms(std::string_view der, const cms::Alvo& alvo, std::string_view conteudo,
                       VereditoAssinatura& assinante);

// A detached CMS signature of conteudo (a signed version file's lines), judged by JulgarCms;
// trusted as VerificarAssinatura's verdict is: our comparisons, the signature value, a chain
// to a trusted root at the time judged, a pinned signer, not revoked.
VereditoAssinatura VerificarAssinaturaDestacada(std::string_view der, std::string_view conteudo);

// Seconds since 1970 (UTC) by this computer's clock.
std::int64_t Agora();

// Opens the file for reading and lets others only read it until the handle is closed: while
// it is held, no one can write, rename or delete the file, so the bytes checked through it
// are the bytes that stay. Throws Falha when the file cannot be opened so (one that another
// process is writing, for instance).
HandleArquivo AbrirSoParaLeitura(const std::wstring& sArquivo);

}  // namespace plataforma
