// The one way the program transfers anything: a URL into a file, with its limits and
// progress, ending in an outcome (done, failed with its description, stopped) instead of an
// exception, and never leaving a file behind unless the transfer was done.
#pragma once

#include <string>

#include "platform/transferencia/DownloadUrl.h"
#include "platform/transferencia/LimitesDownload.h"
#include "platform/transferencia/RespostaHttp.h"

namespace plataforma {

// A stop request for the transfer under way, from a handler on the thread that runs Baixar
// (a Cancel button): the transfer is aborted at once, without waiting for its next progress.
class Parada {
public:
    Parada() = default;
    Parada(const Parada&) = delete;
    Parada& operator=(const Parada&) = delete;

    void Pedir() noexcept;
    bool Pedida() const noexcept { return pedida_; }

    // The transfer that Pedir aborts, for as long as it runs (Baixar lends it); nullptr: none.
    void Acompanhar(TDownLoadURL* emCurso) noexcept { emCurso_ = emCurso; }

private:
    bool pedida_ = false;
    TDownLoadURL* emCurso_ = nullptr;
};

// How an operation the user can stop ended.
enum class Desfecho {
    Concluido,  // done
    Falhou,     // failed on its own
    Cancelado,  // stopped by the caller's Parada (a Cancel)
    Encerrado,  // stopped because the application is ending (its main window closed)
};

// A transfer's outcome. Unless it is Concluido, no file is left.
struct ResultadoDownload {
    Desfecho desfecho = Desfecho::Falhou;
    Transferencia transferencia;  // what the transfer saw: its last try, after the lines of the others
    std::wstring sMotivo;         // why it is not done, in Portuguese; empty when it is
    std::wstring sRelato;         // one line for the support log: the figures and sMotivo
    // A failure the user can do something about (a network's sign-in page, a proxy's 407).
    AvisoDaRede aviso = AvisoDaRede::Nenhum;
    // When Concluido: the file, still held as the transfer held it (reading and writing,
    // shared for reading only), so that no one changed it since; close it to let it go.
    HandleArquivo arquivo;
    bool Concluido() const noexcept { return desfecho == Desfecho::Concluido; }
};

// Downloads sURL into sDestino (an old file there is replaced) while this thread goes on
// handling its messages. progresso, when given, hears of the bytes written as they come;
// parada, when given, can stop the transfer. A stop asked for by the time the transfer ends
// wins over its success: nothing is kept that the user stopped. Raises nothing the
// transfer meets.
// A failure that may pass is tried limites.tentativas times in all; andamento, when given,
// hears what the transfer is doing (connecting, receiving, waiting before another try).
ResultadoDownload Baixar(const std::wstring& sURL, const std::wstring& sDestino,
                         const LimitesDownload& limites, const TDownloadProgressEvent& progresso = {},
                         Parada* parada = nullptr, const EventoAndamento& andamento = {});

}  // namespace plataforma
