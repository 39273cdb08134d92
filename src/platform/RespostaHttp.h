// What a finished transfer amounts to: the response headers that matter, and the verdict
// on the whole transfer with its reason in Portuguese. Portable: no Windows here, so the
// rules are tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plataforma {

struct CabecalhosHttp {
    long long contentLength = -1;  // -1: not announced
    bool codificado = false;       // a Content-Encoding other than identity
    std::wstring sTipo;            // Content-Type, as sent
};

// The headers above from the raw response headers (CR LF separated, names in any case).
CabecalhosHttp LerCabecalhos(std::wstring_view sCabecalhos);

// Why a transfer was stopped before its end, when it was.
enum class Interrupcao {
    Nenhuma,
    Cancelada,      // by the user, or the program is ending
    SemResposta,    // no answer from the server within the connection limit
    SemDados,       // no data within the limit once the answer had come
    GrandeDemais,   // more than the caller accepts
    FalhaAoGravar,  // the file could not be written
};

struct Transferencia {
    std::int32_t hr = 0;           // the download call's HRESULT
    std::wstring sTextoDoSistema;  // the system's words for hr, if any
    Interrupcao interrupcao = Interrupcao::Nenhuma;
    std::uint32_t statusHttp = 0;   // 0: no answer
    std::uint64_t recebidos = 0;    // bytes, as reported by the transfer
    std::uint64_t anunciados = 0;   // 0: unknown
    long long tamanhoArquivo = -1;  // the file written; -1: none or unknown
    CabecalhosHttp cabecalhos;
    std::uint32_t limiteSegundos = 0;  // the limit that applied, for the reason text
    std::uint64_t limiteBytes = 0;     // 0: none
    std::uint32_t duracaoMs = 0;
    std::wstring sErroDeGravacao;  // the system's words, with FalhaAoGravar
};

// Empty when the transfer brought the whole resource with a good status; otherwise why
// not, in Portuguese (for the support log and the error raised).
std::wstring MotivoDaFalha(const Transferencia& t);

// One line for the support log: status, bytes received of announced, time, and the
// reason of a failure. sErro, the error the download raised, is the reason when the
// transfer's own figures do not say why it failed (it failed before or around the transfer).
std::wstring DescreverTransferencia(const Transferencia& t, std::wstring_view sErro = {});

}  // namespace plataforma
