// The downloaded installer from its check to its start: held so that no one can change,
// move or delete it, its signature checked through that hold (the pinned publisher only, not
// revoked), its certificate table holding the signature only, its version resource read
// from the same bytes and compared with the version offered.
// Window-free: the caller shows the boxes and writes the log.
#pragma once

#include <string>
#include <vector>

#include "platform/Assinatura.h"
#include "platform/Handle.h"
#include "update/uRegras.h"
#include "update/uTabelaCertificados.h"

namespace uInstalador {

struct Conferencia {
    bool aceito = false;
    plataforma::VereditoAssinatura assinatura;
    uTabelaCertificados::Tabela tabela;
    uRegras::VersaoDoInstalador versao;
    uRegras::ConcordanciaVersao concordancia = uRegras::ConcordanciaVersao::SemRecurso;
    std::wstring sErro;                // the error box's text when refused
    std::wstring sRecusa;              // why, in a few words for the log's last line
    std::wstring sLogAssinatura;       // the lines for the support log
    std::wstring sLogTabela;           // (empty when not reached)
    std::wstring sLogVersao;

    // The support log's lines of the checks that were reached, in order.
    std::vector<std::wstring> LinhasDoLog() const;
};

// Checks the installer at sCaminho against the version offered (sVersao), through
// segurado: a handle the caller already holds on it (opened for reading, sharing reading
// only), or, when it holds none, one opened here and left in segurado. Keep it until the
// shell has started the installer. Slow (it reads the whole file): call it off the UI thread.
// Throws Falha when the file cannot be held.
Conferencia Conferir(const std::wstring& sCaminho, const std::wstring& sVersao,
                     plataforma::HandleArquivo& segurado);

// The certificate table read through the handle: the signature must be all it holds.
// Throws Falha when the file's size cannot be read.
uTabelaCertificados::Tabela LerTabela(HANDLE hArquivo);

// The version resource read through the handle, from the bytes it holds.
uRegras::VersaoDoInstalador LerVersao(HANDLE hArquivo);

// The log line of a version comparison.
std::wstring DescreverConcordancia(uRegras::ConcordanciaVersao c, const std::wstring& sVersao,
                                   const uRegras::VersaoDoInstalador& versao);

// Deletes the file; true only when it is gone afterwards.
bool Apagar(const std::wstring& sCaminho);

}  // namespace uInstalador
