// The transfer's thread and the waiting thread. urlmon's binding belongs to the transfer's
// thread, so it is aborted there: the waiting thread sends that thread's message-only
// window a request, which urlmon's own wait loop delivers. Progress goes the other way,
// sent to a message-only window of the waiting thread.
#include "platform/DownloadUrl.h"

#include <urlmon.h>

#include <thread>

#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/CacheInternet.h"
#include "platform/ClasseJanela.h"
#include "platform/Erros.h"
#include "platform/Handle.h"
#include "platform/RetornoDownload.h"

namespace plataforma {

namespace {

constexpr wchar_t ClasseNotificacao[] = L"ZVRUpdate.Notificacao";
constexpr wchar_t ClasseAbortos[] = L"ZVRUpdate.Abortos";
constexpr UINT WM_PROGRESSO = WM_APP + 1;
constexpr UINT WM_ABORTAR = WM_APP + 2;
constexpr UINT WM_ACORDAR = WM_APP + 3;
// How often the waiting thread looks at the clock, and repeats an abort request that
// urlmon may have let pass.
constexpr DWORD kPassoMs = 100;
constexpr DWORD kRepetirAbortoMs = 1000;

struct Notificacao {
    ULONG progresso;
    ULONG maximo;
    ULONG status;
    const std::wstring* sTexto;
    bool continuar;
};

// What the two threads share for one transfer.
struct Trabalho {
    std::wstring sURL;
    std::wstring sArquivo;
    RetornoDownload* retorno = nullptr;
    HANDLE terminou = nullptr;
    HRESULT hr = E_FAIL;
    std::exception_ptr erro;

    std::mutex mutex;
    HWND hwndAbortos = nullptr;  // the transfer thread's window, while urlmon runs

    void DefinirJanelaAbortos(HWND hwnd) {
        const std::lock_guard<std::mutex> trava(mutex);
        hwndAbortos = hwnd;
    }

    // From the waiting thread: the abort is carried out on the transfer's thread.
    void PedirAborto() noexcept {
        const std::lock_guard<std::mutex> trava(mutex);
        if (hwndAbortos == nullptr) return;
        ::SendNotifyMessageW(hwndAbortos, WM_ABORTAR, 0, 0);
        // urlmon waits for posted messages only; this one wakes it to take the request.
        ::PostMessageW(hwndAbortos, WM_ACORDAR, 0, 0);
    }
};

LRESULT CALLBACK ProcAbortos(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ABORTAR) {
        auto* retorno = reinterpret_cast<RetornoDownload*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (retorno != nullptr) retorno->AbortarBinding();
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The transfer's thread. Nothing may leave it by an exception.
void Transferir(Trabalho& trabalho) noexcept {
    const HRESULT com = ::CoInitializeEx(/*pvReserved*/ nullptr, COINIT_APARTMENTTHREADED);
    try {
        const Janela abortos = CriarJanelaDeMensagens(ClasseAbortos, ProcAbortos, trabalho.retorno);
        trabalho.DefinirJanelaAbortos(abortos.get());
        trabalho.hr = ::URLDownloadToFileW(/*pCaller*/ nullptr, trabalho.sURL.c_str(),
                                           trabalho.sArquivo.c_str(), /*dwReserved*/ 0,
                                           trabalho.retorno);
        trabalho.DefinirJanelaAbortos(nullptr);
    } catch (...) {
        trabalho.DefinirJanelaAbortos(nullptr);
        trabalho.erro = std::current_exception();
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    ::SetEvent(trabalho.terminou);
}

// Joins the transfer's thread on every way out of ExecuteTarget. On an early one the
// transfer is stopped first, and the progress it sends is answered until it has ended.
class ThreadDaTransferencia {
public:
    explicit ThreadDaTransferencia(Trabalho& trabalho)
        : trabalho_(trabalho), thread_([&trabalho] { Transferir(trabalho); }) {}
    ~ThreadDaTransferencia() {
        while (::WaitForSingleObject(trabalho_.terminou, 0) == WAIT_TIMEOUT) {
            trabalho_.retorno->Interromper(Interrupcao::Cancelada);
            trabalho_.PedirAborto();
            const DWORD r = ::MsgWaitForMultipleObjects(1, &trabalho_.terminou, FALSE, kRepetirAbortoMs,
                                                        QS_SENDMESSAGE);
            if (r == WAIT_FAILED) break;
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        thread_.join();
    }
    ThreadDaTransferencia(const ThreadDaTransferencia&) = delete;
    ThreadDaTransferencia& operator=(const ThreadDaTransferencia&) = delete;

private:
    Trabalho& trabalho_;
    std::thread thread_;
};

std::uint32_t Segundos(DWORD ms) {
    return (ms + 999) / 1000;
}

}  // namespace

LRESULT CALLBACK TDownLoadURL::ProcNotificacao(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PROGRESSO) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    auto* acao = reinterpret_cast<TDownLoadURL*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto* n = reinterpret_cast<Notificacao*>(lParam);
    n->continuar = acao != nullptr && acao->Notificar(n->progresso, n->maximo, n->status, *n->sTexto);
    return 0;
}

bool TDownLoadURL::Notificar(ULONG progresso, ULONG maximo, ULONG status, const std::wstring& sTexto) noexcept {
    if (retorno_ == nullptr || retorno_->Motivo() != Interrupcao::Nenhuma) return false;
    bool cancel = false;
    try {
        if (OnDownloadProgress) OnDownloadProgress(*this, progresso, maximo, status, sTexto, cancel);
    } catch (...) {
        // No exception crosses the message; ExecuteTarget raises it afterwards.
        erroDoManipulador_ = std::current_exception();
        cancel = true;
    }
    if (cancel) Interromper(Interrupcao::Cancelada);
    return retorno_->Motivo() == Interrupcao::Nenhuma;
}

void TDownLoadURL::Interromper(Interrupcao motivo) noexcept {
    if (retorno_ != nullptr) retorno_->Interromper(motivo);
}

void TDownLoadURL::Abort() {
    // The waiting loop passes the request on to the transfer's thread.
    Interromper(Interrupcao::Cancelada);
}

void TDownLoadURL::ExecuteTarget() {
    resultado_ = Transferencia{};
    erroDoManipulador_ = nullptr;

    const Janela notificacoes = CriarJanelaDeMensagens(ClasseNotificacao, &TDownLoadURL::ProcNotificacao, this);
    const HandleKernel terminou(::CreateEventW(/*lpEventAttributes*/ nullptr, /*bManualReset*/ TRUE,
                                               /*bInitialState*/ FALSE, /*lpName*/ nullptr));
    if (!terminou) LancarUltimoErro(L"criar o evento do download");

    const HWND hwndNotificacoes = notificacoes.get();
    const ComPtr<RetornoDownload> retorno(new RetornoDownload(
        [hwndNotificacoes](ULONG atual, ULONG maximo, ULONG status, const std::wstring& sTexto) {
            Notificacao n{atual, maximo, status, &sTexto, false};
            ::SendMessageW(hwndNotificacoes, WM_PROGRESSO, 0, reinterpret_cast<LPARAM>(&n));
            return n.continuar;
        },
        Limites.bytes));

    Trabalho trabalho;
    trabalho.sURL = URL;
    trabalho.sArquivo = Filename;
    trabalho.retorno = retorno.get();
    trabalho.terminou = terminou.get();

    const ULONGLONG inicio = ::GetTickCount64();
    retorno_ = retorno.get();
    try {
        const ThreadDaTransferencia thread(trabalho);
        // Messages (repaints, the Cancel button, the progress) until the transfer ends;
        // between them, the clock.
        ULONGLONG ultimoPedido = 0;
        for (;;) {
            const DWORD r = ::MsgWaitForMultipleObjectsEx(1, &trabalho.terminou, kPassoMs, QS_ALLINPUT,
                                                          MWMO_INPUTAVAILABLE);
            if (r == WAIT_OBJECT_0) break;
            if (r == WAIT_FAILED) LancarUltimoErro(L"esperar o download");
            if (r == WAIT_OBJECT_0 + 1) Application.ProcessMessages();

            const ULONGLONG agora = ::GetTickCount64();
            if (Application.Terminated()) {
                retorno->Interromper(Interrupcao::Cancelada);
            } else if (!retorno->Respondeu()) {
                if (agora - inicio >= Limites.conexaoMs) retorno->Interromper(Interrupcao::SemResposta);
            } else if (agora - retorno->UltimaAtividade() >= Limites.semDadosMs) {
                retorno->Interromper(Interrupcao::SemDados);
            }
            if (retorno->Motivo() != Interrupcao::Nenhuma && agora - ultimoPedido >= kRepetirAbortoMs) {
                trabalho.PedirAborto();
                ultimoPedido = agora;
            }
        }
    } catch (...) {
        retorno_ = nullptr;
        ApagarArquivo(Filename);
        throw;
    }
    retorno_ = nullptr;

    Transferencia& t = resultado_;
    t.hr = trabalho.hr;
    if (FAILED(t.hr)) t.sTextoDoSistema = TextoDoSistema(static_cast<DWORD>(t.hr));
    t.interrupcao = retorno->Motivo();
    t.statusHttp = retorno->StatusHttp();
    t.recebidos = retorno->Recebidos();
    t.anunciados = retorno->Anunciados();
    t.tamanhoArquivo = TamanhoArquivo(Filename);
    t.cabecalhos = retorno->Cabecalhos();
    t.limiteSegundos = Segundos(t.interrupcao == Interrupcao::SemResposta ? Limites.conexaoMs : Limites.semDadosMs);
    t.limiteBytes = Limites.bytes;
    t.duracaoMs = static_cast<std::uint32_t>(::GetTickCount64() - inicio);
    const std::wstring sMotivo = MotivoDaFalha(t);

    if (!sMotivo.empty()) ApagarArquivo(Filename);  // no error page, no partial file
    // wine keeps a copy in the cache whatever the binding asks; nothing received stays
    // anywhere but where the caller wanted it.
    RemoverDoCache(URL);
    if (!retorno->ArquivoNoCache().empty()) ApagarArquivo(retorno->ArquivoNoCache());

    if (trabalho.erro) std::rethrow_exception(trabalho.erro);
    if (erroDoManipulador_) std::rethrow_exception(erroDoManipulador_);
    if (!sMotivo.empty()) throw Erro(L"N\u00e3o foi poss\u00edvel baixar " + URL + L": " + sMotivo);
}

}  // namespace plataforma
