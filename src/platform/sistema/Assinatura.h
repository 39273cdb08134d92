// Authenticode: is a downloaded file signed by the publisher this program trusts?
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/sistema/Handle.h"

namespace plataforma {

struct VereditoAssinatura {
    bool confiavel = false;           // the signature is valid, chains to a trusted root and its signer is pinned
    bool cadeiaValida = false;        // the signature is valid and chains to a trusted root, whoever signed
    bool editorFixado = false;        // the signer's common name is pinned (EditorAceito, ZVR_EDITORES)
    long resultado = 0;               // WinVerifyTrust's answer
    unsigned long errosDaCadeia = 0;  // the faults found in the signer's certificate chain
    std::wstring sAssinante;          // the signer's name, when a signature was read
    std::wstring sNomeComum;          // the subject common name of the certificate that signed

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
// (EditorAceito against the names fixed at build time, ZVR_EDITORES). Checked without any window and without revocation lookups (the
// updater must not hang on a network it may not have). With hArquivo, the file is read
// through that handle (opened for reading), so the bytes checked are the bytes held;
// sArquivo then only names it.
VereditoAssinatura VerificarAssinatura(const std::wstring& sArquivo, HANDLE hArquivo = nullptr);

// Opens the file for reading and lets others only read it until the handle is closed: while
// it is held, no one can write, rename or delete the file, so the bytes checked through it
// are the bytes that stay. Throws Falha when the file cannot be opened so (one that another
// process is writing, for instance).
HandleArquivo AbrirSoParaLeitura(const std::wstring& sArquivo);

// Reads n bytes at offset through a file handle opened for reading; false when they are
// not all there. Thread-safe on one handle (each read names its offset).
bool LerNaPosicao(HANDLE hArquivo, unsigned long long offset, void* destino, size_t n);

}  // namespace plataforma
