// The bind-status callback of one try of an asynchronous transfer, and the sink of its
// data: it writes what arrives straight into the destination file, so nothing is held in
// memory and the internet cache needs no file of its own. On a resume it asks for the rest
// only, and writes an answer only where it continues the bytes on disk. urlmon calls it on
// the transfer's thread; the thread that waits for the transfer reads the few atomics below
// while it runs (for the time limits and the abort), and the rest once the try has ended.
#pragma once

#include <windows.h>
#include <urlmon.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/sistema/Handle.h"
#include "platform/transferencia/RespostaHttp.h"
#include "platform/sistema/Thread.h"

namespace plataforma {

class DigestoEmCurso;

// The way of one try into the destination file, which the transfer holds open across its
// tries. Once closed, that try never touches the file again, even from a thread that was
// let go inside urlmon.
class PortaDoArquivo {
public:
    explicit PortaDoArquivo(HANDLE arquivo) noexcept : arquivo_(arquivo) {}
    // Runs acao(handle) under the lock unless closed; false when closed.
    template <typename Acao>
    bool Usar(Acao acao) {
        const Trava::Escopo trava(trava_);
        if (fechada_) return false;
        acao(arquivo_);
        return true;
    }
    void Fechar() noexcept {
        const Trava::Escopo trava(trava_);
        fechada_ = true;
    }

private:
    Trava trava_;
    HANDLE arquivo_;
    bool fechada_ = false;
};

// What one try asks for: the address, and the rest of the resource from inicio on (0: the
// whole of it), which is total bytes long and carries the validator sValidador.
struct PedidoDaTentativa {
    std::wstring sURL;
    std::uint64_t inicio = 0;
    std::uint64_t total = 0;
    std::wstring sValidador;
};

class RetornoDownload final : public IBindStatusCallback,
                              public IHttpNegotiate,
                              public IServiceProvider,
                              public IHttpSecurity {
public:
    // urlmon's progress and expected total (32-bit, as urlmon reports them), stage and its
    // text, then the bytes written so far and the whole file's announced length (0: none
    // announced) in full 64 bits; false
    // stops the transfer.
    using Progresso =
        std::function<bool(ULONG, ULONG, ULONG, const std::wstring&, std::uint64_t, std::uint64_t)>;

    // limiteBytes: the most on disk, 0: none; limiteSemTamanho: the most on disk when the
    // answer announces no length, 0: none but limiteBytes. sPasta: the destination's folder,
    // whose drive must have room for a length announced, and margemLivre bytes more.
    RetornoDownload(Progresso progresso, std::shared_ptr<PortaDoArquivo> porta, PedidoDaTentativa pedido,
                    std::uint64_t limiteBytes, std::uint64_t limiteSemTamanho, std::wstring sPasta,
                    std::uint64_t margemLivre = 0);

    // Every block written is given to digestos too (at its offset), when not null, while the
    // file's port is open (so never after the waiting thread has let go).
    void Digestos(DigestoEmCurso* digestos) noexcept { digestos_ = digestos; }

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

    // IServiceProvider: urlmon asks it for IHttpSecurity.
    STDMETHODIMP QueryService(REFGUID servico, REFIID riid, void** ppv) override;

    // IHttpSecurity: a server's certificate refused. The problem (wininet's code: its dates,
    // its name, its authority) is kept for the verdict; urlmon's own handling goes on, with
    // no window to offer the certificate to the user, so the transfer fails as before.
    STDMETHODIMP GetWindow(REFGUID motivo, HWND* phwnd) override;
    STDMETHODIMP OnSecurityProblem(DWORD problema) override;

    // Any thread: asks the transfer to stop; the first reason given is the one kept. The
    // callbacks refuse to go on from now; the binding itself is aborted by AbortarBinding.
    void Interromper(Interrupcao motivo) noexcept;
    Interrupcao Motivo() const noexcept { return motivo_.load(); }

    // The transfer's thread, outside the callbacks: aborts the binding now, so that a
    // server that sends nothing more is given up at once.
    void AbortarBinding() noexcept;

    // The transfer's thread: whether urlmon has ended the binding, with what result.
    bool Parou() const noexcept { return parou_; }
    HRESULT ResultadoFinal() const noexcept { return hrFinal_; }
    // This try is done with the destination file: from the transfer's thread at its end,
    // or from the waiting thread when that one lets go.
    void FecharArquivo() noexcept { porta_->Fechar(); }

    // While the transfer runs: whether the server has answered, and when it last did
    // anything (GetTickCount64).
    bool Respondeu() const noexcept { return respondeu_.load(); }
    ULONGLONG UltimaAtividade() const noexcept { return ultimaAtividade_.load(); }
    // The body bytes read so far, kept or not (for the rate floor).
    std::uint64_t Chegados() const noexcept { return chegados_.load(); }
    // The bytes of the file on disk now, and the whole file's length as announced (0:
    // unknown), for the progress told while nothing else is.
    std::uint64_t NoDiscoAgora() const noexcept { return noDiscoVisto_.load(); }
    std::uint64_t TotalAgora() const noexcept { return totalVisto_.load(); }

    // Once the transfer has ended.
    ULONG StatusHttp() const noexcept { return statusHttp_; }
    const CabecalhosHttp& Cabecalhos() const noexcept { return cabecalhos_; }
    std::uint64_t Recebidos() const noexcept { return recebidos_; }
    // The length this try announced, in full; urlmon's total when it announced none.
    std::uint64_t Anunciados() const noexcept;
    std::uint64_t Gravados() const noexcept { return gravados_; }
    // How the answer was taken into the file, and the redirects the server asked for.
    Continuacao ComoGravou() const noexcept { return continuacao_; }
    const std::wstring& Redirecionamentos() const noexcept { return sRedirecionamentos_; }
    // The certificate problem urlmon told of (ERROR_INTERNET_SEC_...); 0: none.
    DWORD ProblemaDeCertificado() const noexcept { return problemaDeCertificado_; }
    // Why the file could not be created or written, if it could not.
    DWORD ErroDeGravacao() const noexcept { return erroDeGravacao_; }
    // When the drive had too little room for the length announced: that length, and the
    // bytes that were free; 0 otherwise.
    std::uint64_t EspacoNecessario() const noexcept { return espacoNecessario_; }
    std::uint64_t EspacoLivre() const noexcept { return espacoLivre_; }

private:
    ~RetornoDownload() = default;
    void Atividade() noexcept;
    // The whole resource's size as the answer announced it, which urlmon's 32-bit total
    // cannot hold past 4 GiB (and wine caps at 2 GiB); urlmon's total when there is none
    // usable. And the bytes of it on disk.
    std::uint64_t TotalEsperado(std::uint64_t maximo) const noexcept;
    std::uint64_t NoDisco() const noexcept { return base_ + gravados_; }
    // NoDisco and the length announced, for the waiting thread.
    void Publicar() noexcept;
    // The most this try may have on disk: the length its answer announced (after what it
    // continues), within limiteBytes_; limiteSemTamanho_ too when it announced none. 0: none.
    std::uint64_t LimiteNoDisco() const noexcept;
    // A redirect: logged, and refused when it leaves HTTPS or the web.
    HRESULT Redirecionado(LPCWSTR sDestino);
    // Tells the progress handler of the bytes written when they make a new percentage.
    void AvisarGravados();
    HRESULT Avaliar(ULONG progresso, ULONG maximo, ULONG status, LPCWSTR sTexto);
    // Reads what the stream has into the file, a block at a time; GravarBloco is false once
    // the transfer must stop.
    void Gravar(IStream* origem);
    bool GravarBloco(ULONG lidos);
    // Before this answer's first byte is written: whether its announced length fits on the
    // drive (true when none was announced, or the room cannot be read: the writes will tell).
    bool CabeNoDisco() noexcept;

    LONG refs_ = 1;
    Progresso progresso_;
    std::shared_ptr<PortaDoArquivo> porta_;
    PedidoDaTentativa pedido_;
    bool https_;
    std::uint64_t limiteBytes_;
    std::uint64_t limiteSemTamanho_;
    std::uint64_t margemLivre_;
    DigestoEmCurso* digestos_ = nullptr;
    std::wstring sPasta_;
    std::atomic<std::uint64_t> chegados_{0};
    std::atomic<std::uint64_t> noDiscoVisto_{0};
    std::atomic<std::uint64_t> totalVisto_{0};
    std::atomic<Interrupcao> motivo_{Interrupcao::Nenhuma};
    std::atomic<bool> respondeu_{false};
    std::atomic<ULONGLONG> ultimaAtividade_;

    // The transfer's thread only.
    ComPtr<IBinding> binding_;
    bool parou_ = false;
    HRESULT hrFinal_ = E_FAIL;
    std::string bloco_;      // for reading the data
    bool avaliada_ = false;  // the answer was looked at: continuacao_ holds
    Continuacao continuacao_ = Continuacao::DoZero;
    std::uint64_t base_ = 0;      // the bytes on disk before this try's first
    std::uint64_t gravados_ = 0;  // by this try
    std::wstring sRedirecionamentos_;
    DWORD problemaDeCertificado_ = 0;
    DWORD erroDeGravacao_ = ERROR_SUCCESS;
    bool espacoConferido_ = false;
    std::uint64_t espacoNecessario_ = 0;
    std::uint64_t espacoLivre_ = 0;
    ULONG statusHttp_ = 0;
    CabecalhosHttp cabecalhos_;
    std::uint64_t recebidos_ = 0;
    ULONG anunciados_ = 0;  // urlmon's total, 32 bits
    int percentualAvisado_ = -1;
};

}  // namespace plataforma
