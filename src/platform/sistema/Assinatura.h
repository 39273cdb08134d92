// Authenticode: is a downloaded file signed by the publisher this program trusts?
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/sistema/Handle.h"

namespace plataforma {

// What the revocation lists of the signer's chain said.
enum class Revogacao {
    NaoConsultada,  // not looked up: the signature was refused before
    Valida,         // every certificate of the chain (bar its root) was looked up, none revoked
    Revogado,       // one of them is revoked
    Desconhecida,   // a list could not be had (offline, unreachable, none named) or not read
};

struct VereditoAssinatura {
    bool confiavel = false;           // the signature is valid, chains to a trusted root, its signer is pinned and not revoked
    bool cadeiaValida = false;        // the signature is valid and chains to a trusted root, whoever signed
    bool editorFixado = false;        // the signer's common name is pinned (EditorAceito, ZVR_EDITORES)
    long resultado = 0;               // WinVerifyTrust's answer
    unsigned long errosDaCadeia = 0;  // the faults found in the signer's certificate chain
    std::wstring sAssinante;          // the signer's name, when a signature was read
    std::wstring sNomeComum;          // the subject common name of the certificate that signed
    Revogacao revogacao = Revogacao::NaoConsultada;
    unsigned long errosRevogacao = 0;  // the revocation bits of the chain built for it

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
// (EditorAceito against the names fixed at build time, ZVR_EDITORES), and no certificate of its chain (bar the root) is revoked. Checked
// without any window. The revocation lists are looked up only for a signature that passed
// everything else, with a bounded wait (kEsperaRevogacaoMs for all lists, and a little more
// for the lookup itself, which is left behind if it runs on): a list that cannot be had
// leaves the signature trusted (Revogacao::Desconhecida, for the log); a revoked one refuses
// it. Call it off the UI thread. With hArquivo, the file is read
// through that handle (opened for reading), so the bytes checked are the bytes held;
// sArquivo then only names it.
inline constexpr unsigned long kEsperaRevogacaoMs = 15000;
VereditoAssinatura VerificarAssinatura(const std::wstring& sArquivo, HANDLE hArquivo = nullptr);

// Opens the file for reading and lets others only read it until the handle is closed: while
// it is held, no one can write, rename or delete the file, so the bytes checked through it
// are the bytes that stay. Throws Falha when the file cannot be opened so (one that another
// process is writing, for instance).
HandleArquivo AbrirSoParaLeitura(const std::wstring& sArquivo);

}  // namespace plataforma
