// The bind-status callback of one transfer. urlmon calls it on the transfer's thread; the
// thread that waits for the transfer reads the few atomics below while it runs (for the
// time limits and the abort), and the rest once the transfer has ended.
#pragma once

#include <windows.h>
#include <urlmon.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Handle.h"
#include "platform/RespostaHttp.h"

namespace plataforma {

class RetornoDownload final : public IBindStatusCallback, public IHttpNegotiate {
public:
    // Progress so far, expected total, stage and its text; false stops the transfer.
    using Progresso = std::function<bool(ULONG, ULONG, ULONG, const std::wstring&)>;

    RetornoDownload(Progresso progresso, std::uint64_t limiteBytes);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IBindStatusCallback
    STDMETHODIMP OnStartBinding(DWORD dwReserved, IBinding* binding) override;
    STDMETHODIMP GetPriority(LONG* pnPriority) override;
    STDMETHODIMP OnLowResource(DWORD reserved) override;
    STDMETHODIMP OnProgress(ULONG progresso, ULONG maximo, ULONG status, LPCWSTR sTexto) override;
    STDMETHODIMP OnStopBinding(HRESULT hresult, LPCWSTR szError) override;
    STDMETHODIMP GetBindInfo(DWORD* grfBINDF, BINDINFO* pbindinfo) override;
    STDMETHODIMP OnDataAvailable(DWORD grfBSCF, DWORD dwSize, FORMATETC* pformatetc,
                                 STGMEDIUM* pstgmed) override;
    STDMETHODIMP OnObjectAvailable(REFIID riid, IUnknown* punk) override;

    // IHttpNegotiate
    STDMETHODIMP BeginningTransaction(LPCWSTR szURL, LPCWSTR szHeaders, DWORD dwReserved,
                                      LPWSTR* pszAdditionalHeaders) override;
    STDMETHODIMP OnResponse(DWORD codigo, LPCWSTR sCabecalhosResposta, LPCWSTR szRequestHeaders,
                            LPWSTR* pszAdditionalRequestHeaders) override;

    // Any thread: asks the transfer to stop; the first reason given is the one kept. The
    // callbacks refuse to go on from now; the binding itself is aborted by AbortarBinding.
    void Interromper(Interrupcao motivo) noexcept;
    Interrupcao Motivo() const noexcept { return motivo_.load(); }

    // The transfer's thread, outside the callbacks: aborts the binding now, so that a
    // server that sends nothing more is given up at once.
    void AbortarBinding() noexcept;

    // While the transfer runs: whether the server has answered, and when it last did
    // anything (GetTickCount64).
    bool Respondeu() const noexcept { return respondeu_.load(); }
    ULONGLONG UltimaAtividade() const noexcept { return ultimaAtividade_.load(); }

    // Once the transfer has ended.
    ULONG StatusHttp() const noexcept { return statusHttp_; }
    const CabecalhosHttp& Cabecalhos() const noexcept { return cabecalhos_; }
    ULONG Recebidos() const noexcept { return recebidos_; }
    ULONG Anunciados() const noexcept { return anunciados_; }
    const std::wstring& ArquivoNoCache() const noexcept { return sArquivoNoCache_; }

private:
    ~RetornoDownload() = default;
    void Atividade() noexcept;
    HRESULT Avaliar(ULONG progresso, ULONG maximo, ULONG status, LPCWSTR sTexto);

    LONG refs_ = 1;
    Progresso progresso_;
    std::uint64_t limiteBytes_;
    std::atomic<Interrupcao> motivo_{Interrupcao::Nenhuma};
    std::atomic<bool> respondeu_{false};
    std::atomic<ULONGLONG> ultimaAtividade_;

    // The transfer's thread only.
    ComPtr<IBinding> binding_;
    bool emCallback_ = false;
    ULONG statusHttp_ = 0;
    CabecalhosHttp cabecalhos_;
    ULONG recebidos_ = 0;
    ULONG anunciados_ = 0;
    std::wstring sArquivoNoCache_;
};

}  // namespace plataforma
