// Downloading a URL into a file with URLDownloadToFileW and a bind-status callback,
// so that the HTTP status, the size announced and the progress are all known.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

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

// The download call itself: deletes nothing before, removes the file after a failure.
// Exceptions of the progress handler abort the transfer and are rethrown here.
ResultadoDownload BaixarUrl(const std::wstring& sURL, const std::wstring& sArquivo,
                            const std::function<bool(ULONG, ULONG, ULONG, const std::wstring&)>& progresso);

class TDownLoadURL {
public:
    std::wstring URL;
    std::wstring Filename;
    TDownloadProgressEvent OnDownloadProgress;

    // Runs the download on the calling thread and returns when it has ended. Raises Erro
    // unless the call returned exactly S_OK with a complete body and a good status.
    void ExecuteTarget();
};

}  // namespace plataforma
