// Downloading a URL into a file with URLDownloadToFileW and a bind-status callback,
// so that the HTTP status, the size announced and the progress are all known.
#pragma once

#include <windows.h>
#include <urlmon.h>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

#include "platform/Handle.h"

namespace plataforma {

class TDownLoadURL;

// Progress so far and expected total; StatusCode and StatusText name the stage. Setting
// Cancel aborts the transfer.
using TDownloadProgressEvent =
    std::function<void(TDownLoadURL& Sender, ULONG Progress, ULONG ProgressMax, ULONG StatusCode,
                       const std::wstring& StatusText, bool& Cancel)>;

// What a finished download call reported. Failed() covers the call's own failure, an
// HTTP status of 400 or above and a body cut short; after a failure no file is left.
struct ResultadoDownload {
    HRESULT hr = S_OK;
    ULONG statusHttp = 0;
    std::wstring sMotivo;  // why it failed, in Portuguese; empty on success
    bool Failed() const noexcept { return !sMotivo.empty(); }
};

// Lets another thread abort a download that is running: the binding urlmon hands to the
// callback at its start can be aborted even while no progress notification comes.
class ControleDownload {
public:
    void DefinirBinding(IBinding* binding);
    void LiberarBinding();
    bool Abortado() const noexcept { return abortado_; }
    // Marks the download as aborted; with imediato, also aborts the binding now.
    void Abortar(bool imediato);

private:
    std::mutex mutex_;
    ComPtr<IBinding> binding_;
    std::atomic<bool> abortado_{false};
};

// Progress so far, expected total, stage and its text; false aborts the transfer.
using TProgressoDownload = std::function<bool(ULONG, ULONG, ULONG, const std::wstring&)>;

// The download call itself, on the calling thread: deletes nothing before, removes the
// file after a failure. Exceptions of the progress handler abort the transfer and are
// rethrown here.
ResultadoDownload BaixarUrl(const std::wstring& sURL, const std::wstring& sArquivo,
                            const TProgressoDownload& progresso, ControleDownload* controle = nullptr);

class TDownLoadURL {
public:
    std::wstring URL;
    std::wstring Filename;
    TDownloadProgressEvent OnDownloadProgress;

    // Downloads and returns when the transfer has ended. Raises Erro unless the call
    // returned exactly S_OK with a complete body and a good status. The transfer runs on a
    // thread of its own while this (UI) thread goes on handling messages, so the window
    // repaints and a Cancel button works even when the server stalls; OnDownloadProgress
    // still runs here, on the calling thread.
    void ExecuteTarget();

    // Aborts the running transfer, from a handler on the UI thread.
    void Abort();

private:
    static LRESULT CALLBACK ProcNotificacao(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool Notificar(ULONG progresso, ULONG maximo, ULONG status, const std::wstring& sTexto);

    ControleDownload controle_;
    bool emNotificacao_ = false;
    std::exception_ptr erroDoManipulador_;
};

}  // namespace plataforma
