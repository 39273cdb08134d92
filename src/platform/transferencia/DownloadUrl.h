// Downloading a URL into a file: an asynchronous urlmon binding on a thread of its own,
// with our bind-status callback, while the calling (UI) thread goes on handling its
// messages and watches the time limits. A failure that may pass is tried again, resuming
// where it stopped when the server allows it; the file is held by this process throughout.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "platform/sistema/Handle.h"
#include "platform/transferencia/Andamento.h"
#include "platform/transferencia/LimitesDownload.h"
#include "platform/transferencia/RespostaHttp.h"

namespace plataforma {

class RetornoDownload;
class TDownLoadURL;
struct PedidoDaTentativa;

// Progress so far and expected total; StatusCode and StatusText name the stage. Setting
// Cancel aborts the transfer.
using TDownloadProgressEvent =
    std::function<void(TDownLoadURL& Sender, ULONG Progress, ULONG ProgressMax, ULONG StatusCode,
                       const std::wstring& StatusText, bool& Cancel)>;

// What the transfer is doing: told at each change of step, and a few times a second while
// it connects, receives or waits.
using EventoAndamento = std::function<void(TDownLoadURL& Sender, const Andamento& andamento)>;

class TDownLoadURL {
public:
    std::wstring URL;
    std::wstring Filename;
    TDownloadProgressEvent OnDownloadProgress;
    EventoAndamento AoAndar;
    // Its tentativas: how many tries a failure that may pass gets; its prazoMs counts from
    // ExecuteTarget's start.
    LimitesDownload Limites;

    // Downloads and returns when the transfer has ended. Raises Falha unless the whole
    // resource arrived with a good status, within the limits and without a Cancel; then no
    // file is left. Meanwhile this thread handles its messages, so windows repaint and a
    // Cancel button works; OnDownloadProgress and AoAndar run here too. The end of
    // the application (Terminate, the main window closed) cancels the transfer, also while
    // it waits to try again. The internet cache's copy of URL is removed before each try
    // and after it, in every outcome.
    //
    // Filename is created anew and held from then on without sharing write or delete: no
    // other process can change, move or delete it while it comes (a folder or file that
    // cannot be held so is a failed download). On success it stays held until
    // TomarArquivo hands it over, or this object goes.
    void ExecuteTarget();

    // Cancels the running transfer, or its wait; from a handler on this thread.
    void Abort();

    // After a successful ExecuteTarget: the downloaded file, open for reading and writing
    // and shared for reading only. Empty when there is none (nothing downloaded, or taken).
    HandleArquivo TomarArquivo() noexcept { return std::move(arquivo_); }

    // What the last ExecuteTarget saw, for the support log: its last try, with the lines of
    // the earlier ones.
    const Transferencia& Resultado() const noexcept { return resultado_; }

    // In OnDownloadProgress: the bytes on disk so far, and those expected in all (the
    // length the server announced; 0 when unknown). Unlike Progress and ProgressMax they
    // hold the counts of files of 4 GiB and more.
    std::uint64_t BytesRecebidos() const noexcept { return bytesRecebidos_; }
    std::uint64_t BytesEsperados() const noexcept { return bytesEsperados_; }
    // The same with the try and what it is doing, as AoAndar last heard it.
    const Andamento& AndamentoAtual() const noexcept { return andamento_; }

private:
    static LRESULT CALLBACK ProcNotificacao(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    struct Notificacao;  // one progress notification, sent by the transfer's thread
    bool Notificar(const Notificacao& n) noexcept;
    void Interromper(Interrupcao motivo) noexcept;
    // The steps of ExecuteTarget. A fresh start: no outcome, no progress, and Filename
    // created, held from now until it is handed over or deleted: no one else may write,
    // move or delete it meanwhile.
    // An old file there that another program holds is waited for a few seconds.
    void CriarArquivo();
    // t failed because Filename could not be written: the system's code and words.
    void AnotarFalhaAoGravar(Transferencia& t, DWORD codigo) const;
    // Try number tentativa, written where the pedido resumes; the file deleted when it raises.
    Transferencia TentarDe(HWND notificacoes, const PedidoDaTentativa& pedido, int tentativa,
                           const std::wstring& sAnteriores);
    // Between two tries: the handler told, then the wait, which a Cancel ends.
    void EsperarNovaTentativa(int proxima, const Decisao& d, const EstadoDoArquivo& estado,
                              const std::wstring& sAnteriores);
    // The handler hears of the whole file; a Cancel even now leaves no file.
    void AvisarArquivoInteiro();
    // One try, from inicio on (0: the whole resource); its figures go to t.
    void Tentar(HWND notificacoes, const PedidoDaTentativa& pedido, Transferencia& t);
    // Its wait: this thread's messages until the transfer ends, or its stop has had its
    // time; at each step the try's clock (RelogioDaTentativa) says what to do.
    void Aguardar(HANDLE terminou, RetornoDownload& retorno, ULONGLONG inicio);
    // The figures of the answer the ended try had, into t.
    void AnotarResposta(const RetornoDownload& retorno, Transferencia& t) const;
    // A wait of ms, told to AoAndar as etapa; false when it was cancelled.
    // depoisMs: what is left of the whole wait after this one (told with it).
    bool Esperar(DWORD ms, Etapa etapa, DWORD depoisMs = 0);
    // AoAndar hears that the transfer is at etapa, with esperaMs left of a wait.
    void Andar(Etapa etapa, DWORD esperaMs = 0);
    Andamento Agora(Etapa etapa, DWORD esperaMs = 0) const noexcept;
    bool Cancelado() const;
    // A failed download: its file goes, and Falha is raised.
    [[noreturn]] void Falhar();
    std::uint64_t TamanhoNoDisco() const;

    RetornoDownload* retorno_ = nullptr;  // while a try runs
    bool cancelado_ = false;
    HandleArquivo arquivo_;
    std::exception_ptr erroDoManipulador_;
    Transferencia resultado_;
    std::uint64_t bytesRecebidos_ = 0;
    std::uint64_t bytesEsperados_ = 0;
    Andamento andamento_;
    int tentativa_ = 1;
    std::uint32_t esperaEmUsoMs_ = 0;  // how long CriarArquivo waited for another program
    ULONGLONG inicioDoDownload_ = 0;   // GetTickCount64, for Limites.prazoMs
};

}  // namespace plataforma
