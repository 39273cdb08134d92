// What a transfer amounts to: the response headers that matter, the verdict on each try
// with its reason in Portuguese, and what to do next (resume, start again, wait and try
// again, give up); when the wait of a try stops it. Portable: no Windows here, so the
// rules are tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/transferencia/LimitesDownload.h"

namespace plataforma {

// The scheme a web address starts with, case aside ("HTTPS://x" is Https); the one rule of
// what counts as http:// or https:// wherever an address is judged.
enum class EsquemaWeb { Nenhum, Http, Https };
EsquemaWeb Esquema(std::wstring_view sUrl);

// What a transfer's error code means, for someone who can act on it (a refused certificate,
// a server not found); empty when the system's own text says all there is.
std::wstring ExplicarFalha(std::int32_t hr);

struct CabecalhosHttp {
    long long contentLength = -1;     // -1: not announced
    bool codificado = false;          // a Content-Encoding other than identity
    std::wstring sTipo;               // Content-Type, as sent
    std::wstring sEtag;               // ETag, as sent
    std::wstring sUltimaModificacao;  // Last-Modified, as sent
    std::wstring sData;               // Date, as sent
    bool semIntervalos = false;       // Accept-Ranges: none
    bool aceitaIntervalos = false;    // Accept-Ranges: bytes
    // Content-Range: bytes inicio-fim/total; -1 where absent or unreadable ("*" included).
    long long intervaloInicio = -1;
    long long intervaloFim = -1;
    long long intervaloTotal = -1;
    long long esperarSegundos = -1;  // Retry-After in seconds; -1: none, or a date
};

// The headers above from the raw response headers (CR LF separated, names in any case).
CabecalhosHttp LerCabecalhos(std::wstring_view sCabecalhos);

// What If-Range may carry: a strong ETag; with no entity tag at all, a strong Last-Modified
// (the answer's Date a second or more after it). Empty when there is none: a weak ETag is
// never stood in for by a date.
std::wstring Validador(const CabecalhosHttp& c);

// An HTTP date (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT") in seconds since 1970; -1
// for anything else.
long long SegundosDeDataHttp(std::wstring_view s);

// Why a try was stopped before its end, when it was.
enum class Interrupcao {
    Nenhuma,
    Cancelada,               // by the user, or the program is ending
    SemResposta,             // no answer from the server within the connection limit
    SemDados,                // no data within the limit once the answer had come
    GrandeDemais,            // more than the caller accepts
    FalhaAoGravar,           // the file could not be written
    ContinuacaoRecusada,     // the answer to a resume does not continue the file on disk
    RedirecionadoSemHttps,   // an https:// transfer was sent to another scheme
    RedirecionadoForaDaWeb,  // sent to something other than an http:// or https:// address
    AlemDoAnunciado,         // the body went past the length its answer announced
    Lenta,                   // under the rate floor for a whole window (see LimitesDownload.h)
    ForaDoPrazo,             // the whole transfer passed its deadline
};

// The one rule of what is a web page where a file was expected. By the type the answer
// declares (its Content-Type: text/html or application/xhtml..., case aside), and by the
// first bytes of what came: the markup's start, after a byte-order mark and blank space.
// The transfer knows only the type; a reader of what was written can look at both.
bool TipoHtml(std::wstring_view sTipo);
bool InicioHtml(std::string_view inicio);
bool RespostaHtml(std::wstring_view sTipo, std::string_view inicio);

// Whether a failure may pass, so that a try is tried again: a stop on a time limit, or a
// resume that did not fit (PodePassar); HTTP 5xx, 408 and 429 (StatusPassageiro); a
// connection that could not be made, was reset or timed out, a server not found
// (FalhaPassageira). A cancel, a certificate, any other 4xx cannot get better.
bool PodePassar(Interrupcao interrupcao);
bool StatusPassageiro(std::uint32_t statusHttp);
bool FalhaPassageira(std::int32_t hr);

// What a redirect to sAlvo does to a transfer that began with origem: nothing (Nenhuma),
// or the stop it calls for. Only http:// and https://, and an https:// one stays there.
Interrupcao AvaliarRedirecionamento(EsquemaWeb origem, std::wstring_view sAlvo);

// How the answer of a try is taken into the destination file.
enum class Continuacao {
    DoZero,       // the whole resource: the file starts again from its first byte
    Acrescentar,  // the rest of the resource, after the bytes on disk
    Ignorar,      // an error answer: nothing of it is written, the file stays as it is
    Descartar,    // a resume answered with something else: this try ends, the next starts from zero
};

// The answer to a try that asked for the bytes from inicio on (0: the whole resource, no
// Range) of a resource of total bytes, with sValidador in If-Range, as the earlier answer
// announced them. A 206 is appended only when it carries that same validator (its own
// strong ETag, or with no entity tag its Last-Modified), starts at inicio, ends at the
// total, and its Content-Length is that of its range; a 206 to no Range is never the file.
Continuacao AvaliarResposta(std::uint64_t inicio, std::uint64_t total, std::wstring_view sValidador,
                            std::uint32_t statusHttp, const CabecalhosHttp& c);

// One try of a transfer, as the support log tells it.
struct Transferencia {
    std::int32_t hr = 0;           // the download call's HRESULT
    std::wstring sTextoDoSistema;  // the system's words for hr, if any
    Interrupcao interrupcao = Interrupcao::Nenhuma;
    std::uint32_t statusHttp = 0;   // 0: no answer
    std::uint64_t recebidos = 0;    // bytes of this try, as reported by the transfer
    std::uint64_t anunciados = 0;   // bytes this try announced; 0: unknown
    long long tamanhoArquivo = -1;  // the file written; -1: none or unknown
    CabecalhosHttp cabecalhos;
    // The limit that applied, for the reason text: the connection's or the stall's; with
    // Lenta, the window of the rate floor; with ForaDoPrazo, the deadline.
    std::uint32_t limiteSegundos = 0;
    std::uint64_t limiteBytes = 0;  // 0: none
    std::uint32_t duracaoMs = 0;
    // With FalhaAoGravar: the system's words and error code (a cause on this computer, told
    // to the user as such); and, when the drive had too little room for the length the
    // answer announced, the bytes it needed and those free.
    std::wstring sErroDeGravacao;
    std::uint32_t codigoDeGravacao = 0;
    std::uint64_t espacoNecessario = 0;
    std::uint64_t espacoLivre = 0;
    // How long the destination was waited for while another program held it.
    std::uint32_t esperaArquivoEmUsoMs = 0;
    std::wstring sRedirecionamentos;  // the targets the server sent it to, in order, "; " between
    // The server's certificate problem urlmon told of (wininet's ERROR_INTERNET_SEC_...); 0: none.
    std::uint32_t problemaDeCertificado = 0;
    // The resume: the byte this try asked to start from (0: the whole resource), and how
    // its answer was taken.
    std::uint64_t inicio = 0;
    Continuacao continuacao = Continuacao::DoZero;
    // Which try this is, of how many at most; and the lines of the earlier ones.
    int tentativa = 1;
    int tentativas = 1;
    std::wstring sTentativasAnteriores;
};

// Empty when the try brought the whole resource with a good status; otherwise why not, in
// Portuguese (for the support log and the error raised).
std::wstring MotivoDaFalha(const Transferencia& t);

// The length the file must have after this try, as the server announced it (a resumed
// try's rest after the bytes it continued); -1 when it announced none usable.
long long TamanhoEsperado(const Transferencia& t);

// The failures that someone can do something about, told apart from the others: the user
// (a sign-in page, a proxy's password) or support (the server's password or refusal).
enum class AvisoDaRede {
    Nenhum,
    PaginaDaRede,       // a web page where a file was expected: a network that wants a sign-in
    ProxyComSenha,      // the network's proxy asks for credentials (407)
    ServidorPedeSenha,  // the server asks for a user and password, or refused those sent (401)
    AcessoRecusado,     // the server refuses access (403)
    RelogioErrado,      // the server's certificate is not valid at this computer's date and time
};

// wininet's code for a server certificate outside its dates, at this computer's clock.
inline constexpr std::uint32_t kCertificadoForaDaData = 12037;  // ERROR_INTERNET_SEC_CERT_DATE_INVALID
AvisoDaRede Aviso(const Transferencia& t);

// What follows a try.
struct Decisao {
    enum class Passo { Concluir, TentarDeNovo, Desistir };
    Passo passo = Passo::Desistir;
    std::uint32_t esperaMs = 0;   // before the next try
    std::uint64_t retomarDe = 0;  // the next try asks from this byte on; 0: the whole resource
};

// What the destination holds after a try: the bytes on disk, and the validator and total
// of the answer they came from (empty, 0: the resource cannot be resumed).
struct EstadoDoArquivo {
    std::uint64_t noDisco = 0;
    std::wstring sValidador;
    std::uint64_t total = 0;
};

// The growing waits between tries: 1 s, 2 s, 4 s...; a Retry-After up to this is honoured.
inline constexpr std::uint32_t kEsperaInicialMs = 1000;
inline constexpr std::uint32_t kMaiorEsperaMs = 30000;

// After try number t.tentativa of t.tentativas: done, given up, or tried again (after how
// long, and from which byte). A failure that may pass is tried again: no connection, a
// reset or a body cut short, a time limit, HTTP 5xx, 408 and 429, and a resume that did
// not fit. What cannot get better is not: any other 4xx, a certificate, a cancel.
Decisao Decidir(const Transferencia& t, const EstadoDoArquivo& arquivo);

// How often the wait of a try tells AoAndar how it is doing, when nothing else happens.
inline constexpr std::uint32_t kAndamentoMs = 250;
// A stop urlmon has not carried out within this is given up: the wait goes on without the
// transfer's thread. (wine's abort reads a body of known length to its end before it
// returns, however large.)
inline constexpr std::uint32_t kEsperaDoAbortoMs = 3000;

// The rate floor (LimitesDownload.h), judged a window at a time from the answer on: each
// window must bring its share.
class PisoDeTaxa {
public:
    explicit PisoDeTaxa(std::uint64_t janelaMs) : janelaMs_(janelaMs) {}
    // False when the window that has just closed brought less than the floor; agora in ms,
    // chegados the bytes come so far.
    bool Acompanhar(std::uint64_t agora, std::uint64_t chegados);

private:
    std::uint64_t janelaMs_;
    bool comecou_ = false;
    std::uint64_t desde_ = 0;
    std::uint64_t antes_ = 0;
};

// What the wait of a try sees at one look at the clock (GetTickCount64's ms).
struct VistaDaTentativa {
    std::uint64_t agora = 0;
    bool parando = false;     // a stop was asked of the transfer: its reason is set
    bool terminando = false;  // the program is ending
    bool respondeu = false;   // the server has answered
    // When data last came, by the transfer thread's own reading of the clock, which can
    // come after agora; and the bytes come so far.
    std::uint64_t ultimaAtividade = 0;
    std::uint64_t chegados = 0;
};

// What the wait does after a look: go on waiting, let the transfer's thread go (its stop
// has had its time), stop the transfer for a reason, or tell AoAndar where it is.
struct PassoDaEspera {
    enum class Acao { Seguir, Largar, Parar, Andar };
    Acao acao = Acao::Seguir;
    Interrupcao motivo = Interrupcao::Nenhuma;  // with Parar
};

// The clock of one try's wait, from the try's start (inicio) and the whole download's
// (inicioDoDownload), under limites. Each look, in this order: a stop under way is given
// kEsperaDoAbortoMs; the program's end cancels; then the deadline; before the answer, the
// connection limit; after it, the stall limit, then the rate floor; and every kAndamentoMs
// of none of these, AoAndar hears.
class RelogioDaTentativa {
public:
    RelogioDaTentativa(const LimitesDownload& limites, std::uint64_t inicioDoDownload, std::uint64_t inicio)
        : limites_(limites),
          inicioDoDownload_(inicioDoDownload),
          inicio_(inicio),
          piso_(JanelaDoPisoMs(limites)) {}
    PassoDaEspera Olhar(const VistaDaTentativa& v);

private:
    LimitesDownload limites_;
    std::uint64_t inicioDoDownload_;
    std::uint64_t inicio_;
    PisoDeTaxa piso_;
    bool parando_ = false;
    std::uint64_t paradaEm_ = 0;
    std::uint64_t andou_ = 0;  // when AoAndar last heard from this wait; 0: not yet
};

// The limit a stop reached, in seconds (rounded up), for the reason text: the connection's,
// the rate floor's window, the deadline, or else the stall's.
std::uint32_t SegundosDoLimite(Interrupcao interrupcao, const LimitesDownload& limites);

// One line for the support log: status, bytes received of announced, time, the resume and
// the redirects, and the reason of a failure, after the lines of the earlier tries. sErro,
// the error the download raised, is the reason when the transfer's own figures do not say
// why it failed (it failed before or around the transfer).
std::wstring DescreverTransferencia(const Transferencia& t, std::wstring_view sErro = {});

// The same for a try that is followed by another, with the wait and where the next one
// starts; the lines of the earlier tries of the next one.
std::wstring DescreverNovaTentativa(const Transferencia& t, const Decisao& d);

}  // namespace plataforma
