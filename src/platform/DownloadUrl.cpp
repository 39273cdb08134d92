// URLDownloadToFileW with our bind-status callback. The call itself reports success for
// an HTTP error page and for a body cut short (seen under wine), so both are checked here
// from what the callback saw, and a failed download leaves no file behind.
#include "platform/DownloadUrl.h"

#include <exception>
#include <string>
#include <thread>

#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Erros.h"
#include "platform/Handle.h"

namespace plataforma {

namespace {

// Content-Length and Content-Encoding from the raw response headers.
struct Cabecalhos {
    long long contentLength = -1;
    bool codificado = false;
};

Cabecalhos LerCabecalhos(const wchar_t* sCabecalhos) {
    Cabecalhos resultado;
    if (sCabecalhos == nullptr) return resultado;
    const std::wstring s(sCabecalhos);
    size_t inicio = 0;
    while (inicio < s.size()) {
        size_t fim = s.find(L"\r\n", inicio);
        if (fim == std::wstring::npos) fim = s.size();
        const std::wstring linha = s.substr(inicio, fim - inicio);
        const size_t doisPontos = linha.find(L':');
        if (doisPontos != std::wstring::npos) {
            std::wstring nome = linha.substr(0, doisPontos);
            for (auto& c : nome) c = static_cast<wchar_t>(::towlower(c));
            std::wstring valor = linha.substr(doisPontos + 1);
            while (!valor.empty() && valor.front() == L' ') valor.erase(0, 1);
            if (nome == L"content-length") {
                try {
                    resultado.contentLength = std::stoll(valor);
                } catch (const std::exception&) {
                    resultado.contentLength = -1;
                }
            } else if (nome == L"content-encoding" && valor != L"identity") {
                resultado.codificado = true;
            }
        }
        inicio = fim + 2;
    }
    return resultado;
}

class RetornoDownload final : public IBindStatusCallback, public IHttpNegotiate {
public:
    RetornoDownload(const TProgressoDownload& progresso, ControleDownload* controle)
        : progresso_(progresso), controle_(controle) {}

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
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
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG restantes = ::InterlockedDecrement(&refs_);
        if (restantes == 0) delete this;
        return static_cast<ULONG>(restantes);
    }

    // IBindStatusCallback
    STDMETHODIMP OnStartBinding(DWORD /*dwReserved*/, IBinding* binding) override {
        if (controle_ != nullptr && binding != nullptr) controle_->DefinirBinding(binding);
        return S_OK;
    }
    STDMETHODIMP GetPriority(LONG* /*pnPriority*/) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD /*reserved*/) override { return S_OK; }
    STDMETHODIMP OnProgress(ULONG progresso, ULONG maximo, ULONG status, LPCWSTR sTexto) override {
        if (status == BINDSTATUS_BEGINDOWNLOADDATA || status == BINDSTATUS_DOWNLOADINGDATA ||
            status == BINDSTATUS_ENDDOWNLOADDATA) {
            progresso_recebido_ = progresso;
            maximo_ = maximo;
        }
        if (controle_ != nullptr && controle_->Abortado()) {
            cancelado_ = true;
            return E_ABORT;
        }
        if (!progresso_) return S_OK;
        try {
            if (!progresso_(progresso, maximo, status, sTexto != nullptr ? sTexto : L"")) {
                cancelado_ = true;
                return E_ABORT;
            }
        } catch (...) {
            // An exception must not cross into urlmon: keep it for the caller, and count
            // the transfer as failed even where urlmon ignores the abort.
            erro_ = std::current_exception();
            cancelado_ = true;
            return E_ABORT;
        }
        return S_OK;
    }
    STDMETHODIMP OnStopBinding(HRESULT /*hresult*/, LPCWSTR /*szError*/) override {
        if (controle_ != nullptr) controle_->LiberarBinding();
        return S_OK;
    }
    STDMETHODIMP GetBindInfo(DWORD* grfBINDF, BINDINFO* /*pbindinfo*/) override {
        // Always ask the server, never a cached copy.
        if (grfBINDF != nullptr) *grfBINDF |= BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE;
        return S_OK;
    }
    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    // IHttpNegotiate
    STDMETHODIMP BeginningTransaction(LPCWSTR /*szURL*/, LPCWSTR /*szHeaders*/, DWORD /*dwReserved*/,
                                      LPWSTR* pszAdditionalHeaders) override {
        if (pszAdditionalHeaders != nullptr) *pszAdditionalHeaders = nullptr;
        return S_OK;
    }
    STDMETHODIMP OnResponse(DWORD codigo, LPCWSTR sCabecalhosResposta, LPCWSTR /*szRequestHeaders*/,
                            LPWSTR* pszAdditionalRequestHeaders) override {
        if (pszAdditionalRequestHeaders != nullptr) *pszAdditionalRequestHeaders = nullptr;
        statusHttp_ = codigo;
        cabecalhos_ = LerCabecalhos(sCabecalhosResposta);
        return S_OK;
    }

    ULONG StatusHttp() const noexcept { return statusHttp_; }
    const Cabecalhos& CabecalhosResposta() const noexcept { return cabecalhos_; }
    ULONG Progresso() const noexcept { return progresso_recebido_; }
    ULONG Maximo() const noexcept { return maximo_; }
    bool Cancelado() const noexcept { return cancelado_; }
    const std::exception_ptr& ErroPendente() const noexcept { return erro_; }

private:
    ~RetornoDownload() = default;

    LONG refs_ = 1;
    TProgressoDownload progresso_;
    ControleDownload* controle_;
    ULONG statusHttp_ = 0;
    Cabecalhos cabecalhos_;
    ULONG progresso_recebido_ = 0;
    ULONG maximo_ = 0;
    bool cancelado_ = false;
    std::exception_ptr erro_;
};

std::wstring Hex(HRESULT hr) {
    wchar_t s[16];
    swprintf(s, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return s;
}

}  // namespace

void ControleDownload::DefinirBinding(IBinding* binding) {
    const std::lock_guard<std::mutex> trava(mutex_);
    binding->AddRef();
    binding_.reset(binding);
}

void ControleDownload::LiberarBinding() {
    const std::lock_guard<std::mutex> trava(mutex_);
    binding_.reset();
}

void ControleDownload::Abortar(bool imediato) {
    abortado_ = true;
    if (!imediato) return;
    ComPtr<IBinding> binding;
    {
        const std::lock_guard<std::mutex> trava(mutex_);
        if (!binding_) return;
        binding_->AddRef();
        binding.reset(binding_.get());
    }
    // Outside the lock: the abort may stop the binding, which releases it through us.
    binding->Abort();
}

ResultadoDownload BaixarUrl(const std::wstring& sURL, const std::wstring& sArquivo,
                            const TProgressoDownload& progresso, ControleDownload* controle) {
    ComPtr<RetornoDownload> retorno(new RetornoDownload(progresso, controle));
    ResultadoDownload resultado;
    resultado.hr = ::URLDownloadToFileW(/*pCaller*/ nullptr, sURL.c_str(), sArquivo.c_str(),
                                        /*dwReserved*/ 0, retorno.get());
    resultado.statusHttp = retorno->StatusHttp();

    if (retorno->Cancelado() || resultado.hr == E_ABORT) {
        resultado.sMotivo = L"o download foi cancelado";
    } else if (FAILED(resultado.hr)) {
        const std::wstring sSistema = TextoDoSistema(static_cast<DWORD>(resultado.hr));
        resultado.sMotivo = (sSistema.empty() ? L"falha na transfer\u00eancia" : sSistema) +
                            L" (c\u00f3digo " + Hex(resultado.hr) + L")";
    } else if (resultado.statusHttp >= 400) {
        resultado.sMotivo =
            L"o servidor respondeu com o c\u00f3digo HTTP " + std::to_wstring(resultado.statusHttp);
    } else if (retorno->Maximo() > 0 && retorno->Progresso() < retorno->Maximo()) {
        resultado.sMotivo = L"a transfer\u00eancia terminou antes do fim do arquivo (" +
                            std::to_wstring(retorno->Progresso()) + L" de " +
                            std::to_wstring(retorno->Maximo()) + L" bytes)";
    } else if (const Cabecalhos& c = retorno->CabecalhosResposta();
               c.contentLength >= 0 && !c.codificado && TamanhoArquivo(sArquivo) != c.contentLength) {
        resultado.sMotivo = L"o arquivo recebido n\u00e3o tem o tamanho anunciado pelo servidor";
    }

    if (resultado.Failed()) ApagarArquivo(sArquivo);  // no error page, no partial file
    if (retorno->ErroPendente()) std::rethrow_exception(retorno->ErroPendente());
    return resultado;
}

namespace {

constexpr wchar_t ClasseNotificacao[] = L"ZVRUpdate.Notificacao";
constexpr UINT WM_PROGRESSO = WM_APP + 1;

struct Notificacao {
    ULONG progresso;
    ULONG maximo;
    ULONG status;
    const std::wstring* sTexto;
    bool continuar;
};

}  // namespace

LRESULT CALLBACK TDownLoadURL::ProcNotificacao(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PROGRESSO) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    auto* acao = reinterpret_cast<TDownLoadURL*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto* n = reinterpret_cast<Notificacao*>(lParam);
    n->continuar = acao != nullptr && acao->Notificar(n->progresso, n->maximo, n->status, *n->sTexto);
    return 0;
}

bool TDownLoadURL::Notificar(ULONG progresso, ULONG maximo, ULONG status, const std::wstring& sTexto) {
    if (controle_.Abortado()) return false;
    bool cancel = false;
    emNotificacao_ = true;
    try {
        if (OnDownloadProgress) OnDownloadProgress(*this, progresso, maximo, status, sTexto, cancel);
    } catch (...) {
        // No exception crosses the message; ExecuteTarget raises it afterwards.
        erroDoManipulador_ = std::current_exception();
        cancel = true;
    }
    emNotificacao_ = false;
    return !cancel && !controle_.Abortado();
}

void TDownLoadURL::Abort() {
    // Inside a notification the download thread waits for our answer, which aborts it.
    controle_.Abortar(/*imediato*/ !emNotificacao_);
}

void TDownLoadURL::ExecuteTarget() {
    static const bool registrada = [] {
        WNDCLASSEXW classe{};
        classe.cbSize = sizeof classe;
        classe.lpfnWndProc = &TDownLoadURL::ProcNotificacao;
        classe.hInstance = ::GetModuleHandleW(nullptr);
        classe.lpszClassName = ClasseNotificacao;
        return ::RegisterClassExW(&classe) != 0;
    }();
    if (!registrada) LancarUltimoErro(L"registrar a classe de notifica\u00e7\u00e3o do download");

    // Progress goes from the download thread to this one through a message-only window.
    Janela notificacoes(::CreateWindowExW(0, ClasseNotificacao, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                          /*hMenu*/ nullptr, ::GetModuleHandleW(nullptr),
                                          /*lpParam*/ nullptr));
    if (!notificacoes) LancarUltimoErro(L"criar a janela de notifica\u00e7\u00e3o do download");
    ::SetWindowLongPtrW(notificacoes.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    HandleKernel terminou(::CreateEventW(/*lpEventAttributes*/ nullptr, /*bManualReset*/ TRUE,
                                         /*bInitialState*/ FALSE, /*lpName*/ nullptr));
    if (!terminou) LancarUltimoErro(L"criar o evento do download");

    ResultadoDownload resultado;
    std::exception_ptr erroDaThread;
    const HWND hwndNotificacoes = notificacoes.get();
    std::thread transferencia([&] {
        const HRESULT com = ::CoInitializeEx(/*pvReserved*/ nullptr, COINIT_APARTMENTTHREADED);
        try {
            auto progresso = [hwndNotificacoes](ULONG atual, ULONG maximo, ULONG status,
                                                const std::wstring& sTexto) {
                Notificacao n{atual, maximo, status, &sTexto, false};
                ::SendMessageW(hwndNotificacoes, WM_PROGRESSO, 0, reinterpret_cast<LPARAM>(&n));
                return n.continuar;
            };
            resultado = BaixarUrl(URL, Filename, progresso, &controle_);
        } catch (...) {
            erroDaThread = std::current_exception();
        }
        if (SUCCEEDED(com)) ::CoUninitialize();
        ::SetEvent(terminou.get());
    });

    // Handle messages (repaints, the Cancel button, the progress) until the transfer ends.
    const HANDLE espera = terminou.get();
    for (;;) {
        const DWORD r = ::MsgWaitForMultipleObjectsEx(1, &espera, INFINITE, QS_ALLINPUT,
                                                      MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) break;
        if (r == WAIT_FAILED) {
            controle_.Abortar(/*imediato*/ true);
            ::WaitForSingleObject(espera, INFINITE);
            break;
        }
        Application.ProcessMessages();
    }
    transferencia.join();

    if (erroDoManipulador_) std::rethrow_exception(erroDoManipulador_);
    if (erroDaThread) std::rethrow_exception(erroDaThread);
    if (resultado.Failed()) {
        throw Erro(L"N\u00e3o foi poss\u00edvel baixar " + URL + L": " + resultado.sMotivo);
    }
    if (resultado.hr != S_OK) {
        ApagarArquivo(Filename);
        throw Erro(L"N\u00e3o foi poss\u00edvel baixar " + URL + L" (c\u00f3digo " + Hex(resultado.hr) + L")");
    }
}

}  // namespace plataforma
