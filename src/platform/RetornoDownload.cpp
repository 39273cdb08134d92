// The bind-status callback. No exception leaves a COM method: whatever goes wrong inside
// one stops the transfer instead.
#include "platform/RetornoDownload.h"

#include <algorithm>

namespace plataforma {

RetornoDownload::RetornoDownload(Progresso progresso, std::wstring sArquivo, std::uint64_t limiteBytes)
    : progresso_(std::move(progresso)),
      sArquivo_(std::move(sArquivo)),
      limiteBytes_(limiteBytes),
      ultimaAtividade_(::GetTickCount64()) {}

bool RetornoDownload::CriarArquivo() noexcept {
    const Trava::Escopo trava(travaArquivo_);
    // Shared for deletion: a failed transfer's file is deleted even if a stuck transfer
    // thread still holds it.
    arquivo_.reset(::CreateFileW(sArquivo_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 /*lpSecurityAttributes*/ nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 /*hTemplateFile*/ nullptr));
    if (!arquivo_) erroDeGravacao_ = ::GetLastError();
    return static_cast<bool>(arquivo_);
}

void RetornoDownload::FecharArquivo() noexcept {
    const Trava::Escopo trava(travaArquivo_);
    arquivo_.reset();
}

void RetornoDownload::Gravar(IStream* origem) {
    if (bloco_.empty()) bloco_.resize(64 * 1024);
    for (;;) {
        ULONG lidos = 0;
        const HRESULT hr = origem->Read(bloco_.data(), static_cast<ULONG>(bloco_.size()), &lidos);
        if (lidos > 0) {
            if (!GravarBloco(lidos)) return;
            AvisarGravados();
        }
        // E_PENDING: the rest comes with a later notification; S_FALSE: the end.
        if (hr != S_OK || lidos == 0 || Motivo() != Interrupcao::Nenhuma) return;
    }
}

bool RetornoDownload::GravarBloco(ULONG lidos) {
    const Trava::Escopo trava(travaArquivo_);
    if (!arquivo_) {
        Interromper(Interrupcao::Cancelada);  // the waiting thread has let go
        return false;
    }
    Atividade();
    DWORD escritos = 0;
    if (!::WriteFile(arquivo_.get(), bloco_.data(), lidos, &escritos, /*lpOverlapped*/ nullptr) ||
        escritos != lidos) {
        erroDeGravacao_ = ::GetLastError();
        Interromper(Interrupcao::FalhaAoGravar);
        return false;
    }
    gravados_ += lidos;
    if (limiteBytes_ > 0 && gravados_ > limiteBytes_) {
        Interromper(Interrupcao::GrandeDemais);
        return false;
    }
    return true;
}

STDMETHODIMP RetornoDownload::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IBindStatusCallback)) {
        *ppv = static_cast<IBindStatusCallback*>(this);
    } else if (IsEqualIID(riid, __uuidof(IHttpNegotiate))) {
        *ppv = static_cast<IHttpNegotiate*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) RetornoDownload::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&refs_));
}

STDMETHODIMP_(ULONG) RetornoDownload::Release() {
    const LONG restantes = ::InterlockedDecrement(&refs_);
    if (restantes == 0) delete this;
    return static_cast<ULONG>(restantes);
}

void RetornoDownload::Atividade() noexcept {
    ultimaAtividade_ = ::GetTickCount64();
}

std::uint64_t RetornoDownload::TotalEsperado(std::uint64_t maximo) const noexcept {
    // An encoded body's length is not that of the data written.
    if (cabecalhos_.contentLength >= 0 && !cabecalhos_.codificado) {
        return static_cast<std::uint64_t>(cabecalhos_.contentLength);
    }
    return maximo;
}

void RetornoDownload::Interromper(Interrupcao motivo) noexcept {
    Interrupcao nenhuma = Interrupcao::Nenhuma;
    motivo_.compare_exchange_strong(nenhuma, motivo);
}

void RetornoDownload::AbortarBinding() noexcept {
    if (!binding_) return;  // not started yet: OnStartBinding refuses it
    // Our own reference: the abort ends the binding, which releases it through us.
    ComPtr<IBinding> binding = CopiarCom(binding_.get());
    binding->Abort();
}

STDMETHODIMP RetornoDownload::OnStartBinding(DWORD /*dwReserved*/, IBinding* binding) {
    Atividade();
    binding_ = CopiarCom(binding);
    return Motivo() != Interrupcao::Nenhuma ? E_ABORT : S_OK;
}

STDMETHODIMP RetornoDownload::GetPriority(LONG* /*pnPriority*/) {
    return E_NOTIMPL;
}

STDMETHODIMP RetornoDownload::OnLowResource(DWORD /*reserved*/) {
    return S_OK;
}

STDMETHODIMP RetornoDownload::OnProgress(ULONG progresso, ULONG maximo, ULONG status, LPCWSTR sTexto) {
    try {
        return Avaliar(progresso, maximo, status, sTexto);
    } catch (...) {
        Interromper(Interrupcao::Cancelada);
        return E_ABORT;
    }
}

HRESULT RetornoDownload::Avaliar(ULONG progresso, ULONG maximo, ULONG status, LPCWSTR sTexto) {
    Atividade();
    switch (status) {
        case BINDSTATUS_BEGINDOWNLOADDATA:
        case BINDSTATUS_DOWNLOADINGDATA:
        case BINDSTATUS_ENDDOWNLOADDATA:
            respondeu_ = true;
            recebidos_ = progresso;
            anunciados_ = maximo;
            break;
        default:
            break;
    }
    if (Motivo() != Interrupcao::Nenhuma) return E_ABORT;
    if (progresso_ && !progresso_(progresso, maximo, status, sTexto != nullptr ? sTexto : L"", gravados_,
                                  TotalEsperado(maximo))) {
        Interromper(Interrupcao::Cancelada);
        return E_ABORT;
    }
    return Motivo() != Interrupcao::Nenhuma ? E_ABORT : S_OK;
}

STDMETHODIMP RetornoDownload::OnStopBinding(HRESULT hresult, LPCWSTR /*szError*/) {
    parou_ = true;
    hrFinal_ = hresult;
    binding_.reset();
    return S_OK;
}

STDMETHODIMP RetornoDownload::GetBindInfo(DWORD* grfBINDF, BINDINFO* pbindinfo) {
    // Asynchronous and pulled by us: urlmon then needs no file of its own. Always ask the
    // server, and keep no copy.
    if (grfBINDF != nullptr) {
        *grfBINDF = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA | BINDF_GETNEWESTVERSION |
                    BINDF_NOWRITECACHE | BINDF_PRAGMA_NO_CACHE;
    }
    if (pbindinfo != nullptr && pbindinfo->cbSize >= sizeof(BINDINFO)) {
        const DWORD tamanho = pbindinfo->cbSize;
        ::ZeroMemory(pbindinfo, tamanho);
        pbindinfo->cbSize = tamanho;
        pbindinfo->dwBindVerb = BINDVERB_GET;
    }
    return S_OK;
}

STDMETHODIMP RetornoDownload::OnDataAvailable(DWORD /*grfBSCF*/, DWORD /*dwSize*/, FORMATETC* /*pformatetc*/,
                                              STGMEDIUM* pstgmed) {
    Atividade();
    if (Motivo() != Interrupcao::Nenhuma) return S_OK;
    if (pstgmed == nullptr || pstgmed->tymed != TYMED_ISTREAM || pstgmed->pstm == nullptr) return S_OK;
    try {
        Gravar(pstgmed->pstm);
    } catch (...) {
        Interromper(Interrupcao::Cancelada);
    }
    // A stop asked here is carried out by the transfer's thread, outside the callback.
    return S_OK;
}

void RetornoDownload::AvisarGravados() {
    // urlmon's own progress can lag far behind the data (wine sends almost none on a fast
    // link), so the bytes written are told too; but only when the percentage they make of
    // the whole changes, which is at most a hundred times a transfer. Never under the file's
    // lock: the waiting thread may be blocked on it, and could not answer.
    if (Motivo() != Interrupcao::Nenhuma || !progresso_) return;
    const std::uint64_t total = TotalEsperado(anunciados_);
    if (total == 0) return;
    const int percentual = static_cast<int>(std::min(gravados_, total) * 100 / total);
    if (percentual == percentualAvisado_) return;
    percentualAvisado_ = percentual;
    constexpr std::uint64_t kMaiorUlong = 0xFFFFFFFF;
    if (!progresso_(static_cast<ULONG>(std::min(gravados_, kMaiorUlong)),
                    static_cast<ULONG>(std::min(total, kMaiorUlong)), BINDSTATUS_DOWNLOADINGDATA, L"",
                    gravados_, total)) {
        Interromper(Interrupcao::Cancelada);
    }
}

STDMETHODIMP RetornoDownload::OnObjectAvailable(REFIID, IUnknown*) {
    return S_OK;
}

STDMETHODIMP RetornoDownload::BeginningTransaction(LPCWSTR /*szURL*/, LPCWSTR /*szHeaders*/,
                                                   DWORD /*dwReserved*/, LPWSTR* pszAdditionalHeaders) {
    if (pszAdditionalHeaders != nullptr) *pszAdditionalHeaders = nullptr;
    return S_OK;
}

STDMETHODIMP RetornoDownload::OnResponse(DWORD codigo, LPCWSTR sCabecalhosResposta,
                                         LPCWSTR /*szRequestHeaders*/, LPWSTR* pszAdditionalRequestHeaders) {
    if (pszAdditionalRequestHeaders != nullptr) *pszAdditionalRequestHeaders = nullptr;
    try {
        Atividade();
        respondeu_ = true;
        statusHttp_ = codigo;
        // A size announced beyond the limit is not acted on here: wine's abort hangs while
        // the answer is still being set up. The data written passes the limit soon enough.
        cabecalhos_ = LerCabecalhos(sCabecalhosResposta != nullptr ? sCabecalhosResposta : L"");
    } catch (...) {
        Interromper(Interrupcao::Cancelada);
    }
    return S_OK;
}

}  // namespace plataforma
