// Every end of a check, one row each: each refusal, each cause on this computer, each state
// of the network, each way the user stops and each way the program ends. A row says what the
// user is shown (the box, its icon and its text from uTextos), what the support log says, and
// how the doctor tells it ("o cliente ..."). The client tells an outcome through one function
// of uUpdate; the doctor words its findings with OutroCliente. Portable: no Windows here.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "update/uPassos.h"
#include "update/uTextos.h"

namespace uDesfechos {

enum class Desfecho : unsigned char {
    // The holds on this computer and the settings.
    OutraCopia,  // another copy holds the computer's lock (nothing was written: no log line)
    BaseComEnlace,
    AtualizacoesComEnlace,
    AtualizacoesInutil,
    SemConfiguracao,
    ProgramaLongo,
    // The version file.
    HostRecusado,
    VersaoNaoObtida,
    VersaoSemAssinatura,  // where the build requires one
    VersaoAssinaturaInvalida,
    VersaoDeOutroEditor,
    VersaoExpirada,
    VersaoDeOutroPrograma,
    SemVersao,
    VersaoComCaracteres,
    VersaoLonga,
    LocalRecusado,
    // The question.
    RespondeuNao,
    OutraCopiaDepoisDaPergunta,
    // The state of the network, for either transfer.
    PaginaDaRede,
    ProxyPedeSenha,
    RelogioDaRede,
    ServidorPedeSenha,
    ServidorRecusouSenha,
    ServidorRecusouAcesso,
    // A failure on this computer, from the system's code (uCausasLocais).
    DiscoCheio,
    ArquivoEmUso,
    AcessoNegado,
    CaminhoInutil,
    GravacaoFalhou,
    // The installer.
    InstaladorNaoBaixado,
    InstaladorNaoRetido,
    InstaladorNaoConferido,
    InstaladorSemAssinatura,
    InstaladorForaDaValidade,
    InstaladorDeOutroEditor,
    InstaladorRevogado,
    InstaladorComBytesFora,
    InstaladorDeOutraVersao,
    InstaladorNaoEOAssinado,
    InstaladorForaDoLugar,
    SemPastaDeInicio,
    InstaladorNaoIniciado,
    InstaladorIniciado,
    // The user stops.
    Cancelado,
    JanelaFechada,
};

// Whether a table has one entry per outcome (its member desfecho), in the order of Desfecho.
template <class T, std::size_t N>
constexpr bool UmPorDesfecho(const T (&tabela)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(tabela[i].desfecho) != i) return false;
    return N == static_cast<std::size_t>(Desfecho::JanelaFechada) + 1;
}

// What kind of end it is; its box follows from it (Caixa).
enum class Natureza : unsigned char {
    Recusa,      // the check refused what the server sent, or its setting
    CausaLocal,  // a failure on this computer, never told as the network's
    Rede,        // the network or the server
    Aviso,       // something that passes: another copy, the clock, an installer kept
    Parada,      // the user stopped
    Fim,         // the check is over without a box
};

enum class Caixa : unsigned char { Nenhuma, Informacao, Erro };

// The rule, stated once: a refusal and a cause on this computer get the error icon, the
// network and what passes the information icon, the user's stops and the plain ends none.
constexpr Caixa CaixaDe(Natureza natureza) {
    switch (natureza) {
        case Natureza::Recusa:
        case Natureza::CausaLocal:
            return Caixa::Erro;
        case Natureza::Rede:
        case Natureza::Aviso:
            return Caixa::Informacao;
        case Natureza::Parada:
        case Natureza::Fim:
            break;
    }
    return Caixa::Nenhuma;
}

struct Linha {
    Desfecho desfecho;
    Natureza natureza;
    const wchar_t* sTexto;     // the box's text (uTextos), its values as '%'; nullptr: no box
    const wchar_t* sVariante;  // the same end told another way (uTextos picks), or nullptr
    const wchar_t* sLog;       // the support log's line, its values as '%'; nullptr: the step's own lines
};

// Every row, in the order of Desfecho.
std::span<const Linha> Linhas();
const Linha& De(Desfecho desfecho);
inline Caixa CaixaDe(Desfecho desfecho) {
    return CaixaDe(De(desfecho).natureza);
}

// The row a version file's step ends on (uPassos::Desfecho), the signature's state naming
// which refusal it was: the client tells it, the doctor words it. None for Fim::Oferta: the
// question follows.
std::optional<Desfecho> DoPasso(uPassos::Fim fim, uPassos::Assinatura assinatura);

// The box's text and the log's line with their values.
std::wstring Texto(Desfecho desfecho, std::initializer_list<uTextos::Parte> valores = {});
std::wstring Log(Desfecho desfecho, std::initializer_list<uTextos::Parte> valores = {});

// How the doctor says what a client would do ("o cliente apagaria o instalador sem
// executá-lo"); in a file of its own, which only the publisher's tool links.
const wchar_t* OutroCliente(Desfecho desfecho);

}  // namespace uDesfechos
