// The bind-status callback. No exception leaves a COM method: whatever goes wrong inside
// one stops the transfer instead.
#include "platform/RetornoDownload.h"

namespace plataforma {

namespace {

// Marks the transfer's thread as inside a callback, where the binding must not be aborted
// from under urlmon.
class EmCallback {
public:
    explicit EmCallback(bool& marca) : marca_(marca), anterior_(marca) { marca_ = true; }
    ~EmCallback() { marca_ = anterior_; }
    EmCallback(const EmCallback&) = delete;
    EmCallback& operator=(const EmCallback&) = delete;

private:
    bool& marca_;
    bool anterior_;
};

}  // namespace

RetornoDownload::RetornoDownload(Progresso progresso, std::uint64_t limiteBytes)
    : progresso_(std::move(progresso)), limiteBytes_(limiteBytes), ultimaAtividade_(::GetTickCount64()) {}

STDMETHODIMP RetornoDownload::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IBindStatusCallback)) {
        *ppv = static_cast<IBindStatusCallback*>(this);
    } else if (IsEqualIID(riid, IID_IHttpNegotiate)) {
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

void RetornoDownload::Interromper(Interrupcao motivo) noexcept {
    Interrupcao nenhuma = Interrupcao::Nenhuma;
    motivo_.compare_exchange_strong(nenhuma, motivo);
}

void RetornoDownload::AbortarBinding() noexcept {
    // Inside a callback the callback's own E_ABORT stops the transfer.
    if (emCallback_ || !binding_) return;
    // Our own reference: the abort ends the binding, which releases it through us.
    ComPtr<IBinding> binding = CopiarCom(binding_.get());
    binding->Abort();
}

STDMETHODIMP RetornoDownload::OnStartBinding(DWORD /*dwReserved*/, IBinding* binding) {
    const EmCallback marca(emCallback_);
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
    const EmCallback marca(emCallback_);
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
        if (limiteBytes_ > 0 && (progresso > limiteBytes_ || maximo > limiteBytes_)) {
            Interromper(Interrupcao::GrandeDemais);
        }
        break;
    case BINDSTATUS_CACHEFILENAMEAVAILABLE:
        // urlmon keeps a copy here whatever it is asked; it goes once the transfer ends.
        if (sTexto != nullptr) sArquivoNoCache_ = sTexto;
        break;
    default:
        break;
    }
    if (Motivo() != Interrupcao::Nenhuma) return E_ABORT;
    if (progresso_ && !progresso_(progresso, maximo, status, sTexto != nullptr ? sTexto : L"")) {
        Interromper(Interrupcao::Cancelada);
        return E_ABORT;
    }
    return Motivo() != Interrupcao::Nenhuma ? E_ABORT : S_OK;
}

STDMETHODIMP RetornoDownload::OnStopBinding(HRESULT /*hresult*/, LPCWSTR /*szError*/) {
    binding_.reset();
    return S_OK;
}

STDMETHODIMP RetornoDownload::GetBindInfo(DWORD* grfBINDF, BINDINFO* /*pbindinfo*/) {
    // Always ask the server, and keep no copy (wine keeps one anyway: see ExecuteTarget).
    if (grfBINDF != nullptr) *grfBINDF |= BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE;
    return S_OK;
}

STDMETHODIMP RetornoDownload::OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) {
    Atividade();
    return S_OK;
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
                                         LPCWSTR /*szRequestHeaders*/,
                                         LPWSTR* pszAdditionalRequestHeaders) {
    const EmCallback marca(emCallback_);
    if (pszAdditionalRequestHeaders != nullptr) *pszAdditionalRequestHeaders = nullptr;
    try {
        Atividade();
        respondeu_ = true;
        statusHttp_ = codigo;
        cabecalhos_ = LerCabecalhos(sCabecalhosResposta != nullptr ? sCabecalhosResposta : L"");
        if (limiteBytes_ > 0 && cabecalhos_.contentLength > 0 &&
            static_cast<std::uint64_t>(cabecalhos_.contentLength) > limiteBytes_) {
            Interromper(Interrupcao::GrandeDemais);
        }
    } catch (...) {
        Interromper(Interrupcao::Cancelada);
    }
    return S_OK;
}

}  // namespace plataforma
