// Downloading a URL into a file: URLDownloadToFileW on a thread of its own, with our
// bind-status callback, while the calling (UI) thread goes on handling its messages and
// watches the time limits.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "platform/LimitesDownload.h"
#include "platform/RespostaHttp.h"

namespace plataforma {

class RetornoDownload;
class TDownLoadURL;

// Progress so far and expected total; StatusCode and StatusText name the stage. Setting
// Cancel aborts the transfer.
using TDownloadProgressEvent =
    std::function<void(TDownLoadURL& Sender, ULONG Progress, ULONG ProgressMax, ULONG StatusCode,
                       const std::wstring& StatusText, bool& Cancel)>;

class TDownLoadURL {
public:
    std::wstring URL;
    std::wstring Filename;
    TDownloadProgressEvent OnDownloadProgress;
    LimitesDownload Limites;

    // Downloads and returns when the transfer has ended. Raises Falha unless the whole
    // resource arrived with a good status, within the limits and without a Cancel; then no
    // file is left. Meanwhile this thread handles its messages, so windows repaint and a
    // Cancel button works; OnDownloadProgress runs here too. The end of the application
    // (Terminate, the main window closed) cancels the transfer. The internet cache's copy
    // of URL is removed before the transfer and after it, in every outcome.
    void ExecuteTarget();

    // Cancels the running transfer; from a handler on this thread.
    void Abort();

    // What the last ExecuteTarget saw, for the support log.
    const Transferencia& Resultado() const noexcept { return resultado_; }

    // In OnDownloadProgress: the bytes written so far, and those expected in all (the
    // length the server announced; 0 when unknown). Unlike Progress and ProgressMax they
    // hold the counts of files of 4 GiB and more.
    std::uint64_t BytesRecebidos() const noexcept { return bytesRecebidos_; }
    std::uint64_t BytesEsperados() const noexcept { return bytesEsperados_; }

private:
    static LRESULT CALLBACK ProcNotificacao(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    struct Notificacao;  // one progress notification, sent by the transfer's thread
    bool Notificar(const Notificacao& n) noexcept;
    void Interromper(Interrupcao motivo) noexcept;

    RetornoDownload* retorno_ = nullptr;  // while ExecuteTarget runs
    std::exception_ptr erroDoManipulador_;
    Transferencia resultado_;
    std::uint64_t bytesRecebidos_ = 0;
    std::uint64_t bytesEsperados_ = 0;
};

}  // namespace plataforma
