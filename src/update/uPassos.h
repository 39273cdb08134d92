// The steps of one check and the outcome each returns, shared by the updater and the
// publisher's doctor: settings, folders, version file (its fetch, its signature, its offer),
// installer download, installer check. What is judged here is judged over text and bytes
// only, with no Windows, so that the client's outcome over any version file is known on any
// platform; the fetches and the checks that need the system are uVerificacao's and
// uInstalador's. The client puts its question and its download window between the steps; the
// doctor prints each step's outcome.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "update/uRegras.h"

namespace uPassos {

// The steps, in the order a check takes them, and the outcome of each:
//   settings            uConfiguracoes::Ler, then HostContatado         bool
//   folders             uNoComputador::Posse: the lock, the folders  uNoComputador::Recusa
//   version file        uVerificacao::Verificar: the fetch, and Julgar  uVerificacao::Resultado
//   its signature       uVerificacao::ConferirAssinatura                AssinaturaDaVersao
//   offer               Desfecho                                        Fim (Oferta: the question)
//   installer download  the platform's Baixar, LimitesInstalador        plataforma::ResultadoDownload
//   installer check     uInstalador::ConferirDownload                   uInstalador::Conferencia

// Settings: whether the client contacts the server folder sEndereco (HOST + "/") at all.
// Only a web server is asked: a HOST that is not an http:// or https:// address with a host
// (a share, whose server would be sent the user's network credentials, a file, another
// scheme, or nothing) is not contacted.
inline bool HostContatado(std::wstring_view sEndereco) {
    return uRegras::EnderecoHttp(sEndereco);
}

// How a version file's check ends, before the question.
enum class Fim {
    Oferta,               // a version is on offer: the user is asked
    SemVersao,            // the version file names no version: the check ends without a word
    ArquivoNaoObtido,     // the version file could not be fetched
    VersaoComCaracteres,  // the version cannot name a local file
    VersaoLonga,          // the version is too long
    ProgramaLongo,        // the program's name (FILE) makes the copy's or the installer's path too long
    LocalRecusado,        // the download location is not an http:// or https:// address
    AssinaturaRecusada,   // the version file's signature is there but refused
    AssinaturaExigida,    // no signature, and this build of the client requires one
};

// What the version file's signature says (uVerificacao::ConferirAssinatura judges it).
enum class Assinatura {
    Ausente,        // no signature line
    Valida,         // signed by a pinned publisher, not expired, this program's
    Malformada,     // a signature line, but the lines after the two are not as they must be
    Invalida,       // the signature does not verify (our comparisons, the value, the chain, revoked)
    OutroEditor,    // a valid signature by someone who is not pinned
    Expirada,       // EXPIRA is past by this computer's clock
    OutroPrograma,  // ARQUIVO is not this version file's name
};

// A version file is two short lines: what lies beyond this is not one.
inline constexpr std::size_t kLimiteArquivoVersao = 64 * 1024;
// Enough of the start to tell a web page, or a version file written with a byte-order
// mark, from a version file.
inline constexpr std::size_t kInicioPagina = 512;

// The bytes of a line in text: the system's code page in the client (plataforma::DecodificarAnsi).
using Decodificador = std::wstring (*)(std::string_view);

// What a version file offers, read the client's way from its first kLimiteArquivoVersao
// bytes: the first two lines decoded by decodificar, for the installer stem sRadical.
uRegras::OfertaVersao OfertaDosBytes(std::string_view bytes, std::wstring_view sRadical,
                                     Decodificador decodificar);

// A version file that came whole, as the client reads it.
struct Leitura {
    Fim fim = Fim::SemVersao;
    std::string inicio;            // its first kInicioPagina bytes, for a closer look
    bool paginaHtml = false;       // what came looks like a web page (by sTipo, or by its start)
    uRegras::OfertaVersao oferta;  // what it offers
};

// The version file's bytes (its Content-Type sTipo) judged for the program sArquivo and the
// updates folder sDirAtualizacoes: the offer, or why the client refuses it (SemVersao,
// VersaoComCaracteres, VersaoLonga, ProgramaLongo, LocalRecusado). The server's text names a
// file here: it must not be able to steer the path.
Leitura Julgar(std::string_view bytes, std::wstring_view sTipo, std::wstring_view sArquivo,
               std::wstring_view sDirAtualizacoes, Decodificador decodificar);

// The end of the version file's step as the client tells it, in its order: the program's
// name too long and a fetch that failed first, then the signature (before anything the file
// says is believed; exigirAssinatura: this build refuses a file without one), then the
// offer's own refusal. Fim::Oferta: the question is asked.
Fim Desfecho(Fim fimDaLeitura, Assinatura assinatura, bool exigirAssinatura);

}  // namespace uPassos
