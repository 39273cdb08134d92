// The downloaded installer from its check to its start, the one check that the updater, the
// doctor and the publisher's tool all make: the file held so that no one can change, move or
// delete it, the length announced, its signature checked through that hold (the pinned
// publisher only, not revoked), its certificate table holding the signature only, its version
// resource read from the same bytes and compared with the version offered. Window-free: the
// caller shows the boxes or prints the report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sistema/Assinatura.h"
#include "platform/sistema/Handle.h"
#include "platform/transferencia/Baixar.h"
#include "update/uDesfechos.h"
#include "update/uRegras.h"
#include "update/uTabelaCertificados.h"

namespace uInstalador {

enum class Recusa {
    Nenhuma,                // accepted: it may be started
    NaoRetido,              // not held, or not the length announced: a failed download
    SemAssinatura,          // no valid signature that a trusted root vouches for
    OutroEditor,            // a valid signature, by a publisher that is not pinned
    Revogado,               // the pinned publisher's certificate, revoked
    BytesForaDaAssinatura,  // the certificate table holds more than the signature
    OutraVersao,            // its version resource disagrees with the version offered
    OutroInstalador,        // its SHA-256 is not the one the signed version file names
};

struct Conferencia {
    Recusa recusa = Recusa::NaoRetido;
    plataforma::VereditoAssinatura assinatura;
    uTabelaCertificados::Tabela tabela;
    uRegras::VersaoDoInstalador versao;
    uRegras::ConcordanciaVersao concordancia = uRegras::ConcordanciaVersao::SemRecurso;
    std::wstring sNaoRetido;            // why it could not be held (NaoRetido)
    unsigned long codigoNaoRetido = 0;  // the system's code of that, when the cause is local
    // Any other refusal: its end of the check (uDesfechos) and the error box's text.
    uDesfechos::Desfecho desfecho = uDesfechos::Desfecho::InstaladorNaoRetido;
    std::wstring sErro;
    std::wstring sRecusa;         // why, in a few words for the log's last line
    std::wstring sLogAssinatura;  // the lines for the support log
    std::wstring sLogTabela;      // (empty when not reached)
    std::wstring sLogVersao;
    std::wstring sLogHash;  // the SHA-256 against the signed version file's

    bool Aceito() const noexcept { return recusa == Recusa::Nenhuma; }
    // The support log's lines of the checks that were reached, in order.
    std::vector<std::wstring> LinhasDoLog() const;
};

// A finished download (download.arquivo still open for writing) held from now on for
// reading only, in segurado, and checked: its length against the one announced, then as
// Conferir. Keep segurado until the shell has started the installer. Slow (it reads the
// whole file, and may look up revocation lists): call it off the UI thread.
// With esperado (the SHA-256 a signed version file names), the installer must be exactly
// that file: its SHA-256 is read in the same pass as the signature's image digest.
Conferencia ConferirDownload(plataforma::ResultadoDownload& download, const std::wstring& sCaminho,
                             const std::wstring& sVersao, plataforma::HandleArquivo& segurado,
                             const plataforma::Digesto256* esperado = nullptr,
                             plataforma::DigestoEmCurso* digestos = nullptr);

// The signature, the certificate table and the version of the file at sCaminho, read
// through segurado, a handle that holds it for reading only (plataforma::AbrirSoParaLeitura).
// A signer outside its dates is told with the clock's box (uRelogio), which also shows
// sDataDoServidor, the Date of the answer that brought the file, when it disagrees.
Conferencia Conferir(const std::wstring& sCaminho, HANDLE segurado, const std::wstring& sVersao,
                     std::wstring_view sDataDoServidor = {}, const plataforma::Digesto256* esperado = nullptr,
                     plataforma::DigestoEmCurso* digestos = nullptr);

// The certificate table read through the handle: the signature must be all it holds.
// Throws Falha when the file's size cannot be read.
uTabelaCertificados::Tabela LerTabela(HANDLE hArquivo);

// The version resource read through the handle, from the bytes it holds.
uRegras::VersaoDoInstalador LerVersao(HANDLE hArquivo);

// The log line of a version comparison.
std::wstring DescreverConcordancia(uRegras::ConcordanciaVersao c, const std::wstring& sVersao,
                                   const uRegras::VersaoDoInstalador& versao);

// Deletes the file segurado holds, at sCaminho (never another that took its name); true
// only when it is gone afterwards.
bool Apagar(plataforma::HandleArquivo segurado, const std::wstring& sCaminho);

}  // namespace uInstalador
