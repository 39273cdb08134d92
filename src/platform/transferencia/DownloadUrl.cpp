// The transfer's thread and the waiting thread. The binding is asynchronous and belongs to
// the transfer's thread, which pumps its messages and aborts it there when asked; the
// waiting thread only asks. Progress goes the other way, sent to a message-only window of
// the waiting thread.
#include "platform/transferencia/DownloadUrl.h"

#include <urlmon.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/sistema/AoSair.h"
#include "platform/sistema/Arquivos.h"
#include "platform/transferencia/CacheInternet.h"
#include "platform/sistema/ClasseJanela.h"
#include "platform/sistema/Enderecos.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Handle.h"
#include "platform/transferencia/RetornoDownload.h"
#include "platform/sistema/Thread.h"
#include "platform/sistema/LacoMensagens.h"

namespace plataforma {

namespace {

constexpr wchar_t ClasseNotificacao[] = L"ZVRUpdate.Notificacao";
constexpr UINT WM_PROGRESSO = WM_APP + 1;
// How often each thread looks at the clock and at a stop request.
constexpr DWORD kPassoMs = 100;

// What the two threads share for one transfer. Shared ownership: a transfer thread stuck
// in urlmon is let go, and must still find all of it.
struct Trabalho {
    std::wstring sURL;
    ComPtr<RetornoDownload> retorno;
    HandleKernel terminou;
    HRESULT hr = E_FAIL;
    std::exception_ptr erro;
};

// The transfer thread's own loop: urlmon's notifications arrive as its messages.
void EsperarOBinding(RetornoDownload& retorno) {
    ULONGLONG abortadoEm = 0;
    ULONGLONG ultimoAborto = 0;
    while (!retorno.Parou()) {
        ::MsgWaitForMultipleObjectsEx(0, nullptr, kPassoMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (!retorno.Parou() && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (retorno.Parou() || retorno.Motivo() == Interrupcao::Nenhuma) continue;
        const ULONGLONG agora = ::GetTickCount64();
        if (abortadoEm == 0) abortadoEm = agora;
        if (agora - abortadoEm >= kEsperaDoAbortoMs) return;
        if (agora - ultimoAborto >= 1000) {
            retorno.AbortarBinding();
            ultimoAborto = agora;
        }
    }
}

// The transfer's thread. Nothing may leave it by an exception. The internet cache's copy
// of the URL is removed here too, before and after: wininet can take a while over its
// index, and the waiting thread has windows to answer.
void Transferir(Trabalho& trabalho) noexcept {
    const HRESULT com = ::CoInitializeEx(/*pvReserved*/ nullptr, COINIT_APARTMENTTHREADED);
    RetornoDownload& retorno = *trabalho.retorno.get();
    // Always the server's answer, never a copy from an earlier transfer.
    RemoverDoCache(trabalho.sURL);
    try {
        ComPtr<IMoniker> moniker;
        VerificarHr(
            ::CreateURLMonikerEx(/*pMkCtx*/ nullptr, trabalho.sURL.c_str(), moniker.put(), URL_MK_UNIFORM),
            L"interpretar o endereço " + trabalho.sURL);
        ComPtr<IBindCtx> contexto;
        VerificarHr(::CreateAsyncBindCtx(0, &retorno, /*penumfmtetc*/ nullptr, contexto.put()),
                    L"preparar o download");
        ComPtr<IStream> dados;
        trabalho.hr = moniker->BindToStorage(contexto.get(), /*pmkToLeft*/ nullptr, IID_IStream,
                                             reinterpret_cast<void**>(dados.put()));
        if (SUCCEEDED(trabalho.hr)) {
            EsperarOBinding(retorno);
            trabalho.hr = retorno.Parou() ? retorno.ResultadoFinal() : E_ABORT;
        }
        ::RevokeBindStatusCallback(contexto.get(), &retorno);
    } catch (...) {
        trabalho.erro = std::current_exception();
    }
    retorno.FecharArquivo();
    // Nothing received stays anywhere but where the caller wanted it.
    RemoverDoCache(trabalho.sURL);
    if (SUCCEEDED(com)) ::CoUninitialize();
    ::SetEvent(trabalho.terminou.get());
}

// The transfer's thread, joined on every way out of ExecuteTarget. On an early one the
// transfer is stopped first, and the progress it sends is answered until it has ended;
// a thread that urlmon keeps from ending even then is let go.
class ThreadDaTransferencia {
public:
    explicit ThreadDaTransferencia(std::shared_ptr<Trabalho> trabalho)
        : trabalho_(trabalho), thread_(IniciarThread([trabalho] { Transferir(*trabalho); })) {}
    ~ThreadDaTransferencia() {
        const HANDLE terminou = trabalho_->terminou.get();
        // A stop already asked for has had its time in the waiting loop.
        const bool jaParando = trabalho_->retorno->Motivo() != Interrupcao::Nenhuma;
        DWORD r = ::WaitForSingleObject(terminou, 0);
        if (r != WAIT_OBJECT_0) trabalho_->retorno->Interromper(Interrupcao::Cancelada);
        const ULONGLONG inicio = ::GetTickCount64();
        while (r != WAIT_OBJECT_0 && r != WAIT_FAILED && !jaParando &&
               ::GetTickCount64() - inicio < kEsperaDoAbortoMs) {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            r = ::MsgWaitForMultipleObjects(1, &terminou, FALSE, kPassoMs, QS_SENDMESSAGE);
        }
        if (r == WAIT_OBJECT_0) {
            ::WaitForSingleObject(thread_.get(), INFINITE);
        } else {
            // The thread is let go; whatever urlmon still hands it, it never writes again.
            trabalho_->retorno->FecharArquivo();
        }
    }
    ThreadDaTransferencia(const ThreadDaTransferencia&) = delete;
    ThreadDaTransferencia& operator=(const ThreadDaTransferencia&) = delete;

private:
    std::shared_ptr<Trabalho> trabalho_;
    HandleKernel thread_;
};

// A file another program holds for a moment is tried again this often, for this long.
constexpr DWORD kPassoArquivoEmUsoMs = 250;
constexpr DWORD kEsperaArquivoEmUsoMs = 8000;

bool EmUsoPorOutro(DWORD codigo) {
    return codigo == ERROR_SHARING_VIOLATION || codigo == ERROR_LOCK_VIOLATION;
}

std::wstring PastaDe(const std::wstring& sArquivo) {
    const size_t barra = sArquivo.find_last_of(L"\\/");
    return barra == std::wstring::npos ? std::wstring() : sArquivo.substr(0, barra + 1);
}

// What one try's threads share: the event of its end, and urlmon's callback, which writes
// into the held file where the pedido resumes and tells its progress.
std::shared_ptr<Trabalho> NovoTrabalho(RetornoDownload::Progresso progresso, HANDLE arquivo,
                                       const PedidoDaTentativa& pedido, const LimitesDownload& limites,
                                       const std::wstring& sURL, const std::wstring& sArquivo) {
    const auto trabalho = std::make_shared<Trabalho>();
    trabalho->terminou.reset(::CreateEventW(/*lpEventAttributes*/ nullptr, /*bManualReset*/ TRUE,
                                            /*bInitialState*/ FALSE, /*lpName*/ nullptr));
    if (!trabalho->terminou) LancarUltimoErro(L"criar o evento do download");
    trabalho->retorno.reset(
        new RetornoDownload(std::move(progresso), std::make_shared<PortaDoArquivo>(arquivo), pedido,
                            limites.bytes, limites.bytesSemTamanho, PastaDe(sArquivo), limites.margemLivre));
    trabalho->retorno->Digestos(limites.digestos);
    // Asked for as the web expects it; shown and logged as it was given.
    trabalho->sURL = EnderecoParaPedir(sURL);
    return trabalho;
}

// What the wait of a try sees of it now. The answer before its activity, as the transfer's
// thread marks them.
VistaDaTentativa Vista(const RetornoDownload& retorno) {
    VistaDaTentativa v;
    v.agora = ::GetTickCount64();
    v.parando = retorno.Motivo() != Interrupcao::Nenhuma;
    v.terminando = Laco().Terminated();
    v.respondeu = retorno.Respondeu();
    v.ultimaAtividade = retorno.UltimaAtividade();
    v.chegados = retorno.Chegados();
    return v;
}

}  // namespace

struct TDownLoadURL::Notificacao {
    ULONG progresso;
    ULONG maximo;
    ULONG status;
    const std::wstring* sTexto;
    std::uint64_t bytes;
    std::uint64_t total;
    bool continuar;
};

LRESULT CALLBACK TDownLoadURL::ProcNotificacao(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PROGRESSO) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    auto* acao = reinterpret_cast<TDownLoadURL*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto* n = reinterpret_cast<Notificacao*>(lParam);
    n->continuar = acao != nullptr && acao->Notificar(*n);
    return 0;
}

bool TDownLoadURL::Notificar(const Notificacao& n) noexcept {
    if (retorno_ == nullptr || retorno_->Motivo() != Interrupcao::Nenhuma) return false;
    bytesRecebidos_ = n.bytes;
    bytesEsperados_ = n.total;
    andamento_ = Agora(retorno_->Respondeu() ? Etapa::Recebendo : Etapa::Conectando);
    bool cancel = false;
    try {
        if (OnDownloadProgress) OnDownloadProgress(*this, n.progresso, n.maximo, n.status, *n.sTexto, cancel);
    } catch (...) {
        // No exception crosses the message; ExecuteTarget raises it afterwards.
        erroDoManipulador_ = std::current_exception();
        cancel = true;
    }
    if (cancel) Interromper(Interrupcao::Cancelada);
    return retorno_->Motivo() == Interrupcao::Nenhuma;
}

void TDownLoadURL::Interromper(Interrupcao motivo) noexcept {
    if (motivo == Interrupcao::Cancelada) cancelado_ = true;
    if (retorno_ != nullptr) retorno_->Interromper(motivo);
}

Andamento TDownLoadURL::Agora(Etapa etapa, DWORD esperaMs) const noexcept {
    return {etapa, bytesRecebidos_, bytesEsperados_, tentativa_, std::max(1, Limites.tentativas), esperaMs};
}

void TDownLoadURL::Andar(Etapa etapa, DWORD esperaMs) {
    andamento_ = Agora(etapa, esperaMs);
    if (!AoAndar) return;
    try {
        AoAndar(*this, andamento_);
    } catch (...) {
        // As from OnDownloadProgress: the transfer stops, and ExecuteTarget raises it.
        erroDoManipulador_ = std::current_exception();
        Interromper(Interrupcao::Cancelada);
    }
}

void TDownLoadURL::Abort() {
    // The waiting loop passes the request on to the transfer's thread.
    Interromper(Interrupcao::Cancelada);
}

bool TDownLoadURL::Cancelado() const {
    return cancelado_ || Laco().Terminated();
}

std::uint64_t TDownLoadURL::TamanhoNoDisco() const {
    LARGE_INTEGER tamanho{};
    if (!arquivo_ || !::GetFileSizeEx(arquivo_.get(), &tamanho)) return 0;
    return static_cast<std::uint64_t>(tamanho.QuadPart);
}

void TDownLoadURL::Falhar() {
    // No error page, no partial file. Emptied through the handle first: what cannot be
    // deleted afterwards (someone opened it in between) is at least nothing.
    if (arquivo_) {
        LARGE_INTEGER zero{};
        ::SetFilePointerEx(arquivo_.get(), zero, nullptr, FILE_BEGIN);
        ::SetEndOfFile(arquivo_.get());
        ApagarEste(std::move(arquivo_), Filename);
    }
    if (erroDoManipulador_) std::rethrow_exception(erroDoManipulador_);
    throw Falha(L"Não foi possível baixar " + URL + L": " + MotivoDaFalha(resultado_));
}

bool TDownLoadURL::Esperar(DWORD ms, Etapa etapa, DWORD depoisMs) {
    const ULONGLONG inicio = ::GetTickCount64();
    ULONGLONG contado = 0;
    for (bool primeira = true;; primeira = false) {
        if (Cancelado()) return false;
        const ULONGLONG passou = ::GetTickCount64() - inicio;
        if (passou >= ms) return true;
        if (primeira || passou - contado >= kAndamentoMs) {
            contado = passou;
            Andar(etapa, static_cast<DWORD>(ms - passou) + depoisMs);
            if (Cancelado()) return false;
        }
        const DWORD r = ::MsgWaitForMultipleObjectsEx(
            0, nullptr, static_cast<DWORD>(std::min<ULONGLONG>(kPassoMs, ms - passou)), QS_ALLINPUT,
            MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) Laco().ProcessMessages();
    }
}

void TDownLoadURL::Tentar(HWND hwndNotificacoes, const PedidoDaTentativa& pedido, Transferencia& t) {
    const auto trabalho = NovoTrabalho(
        [hwndNotificacoes](ULONG atual, ULONG maximo, ULONG status, const std::wstring& sTexto,
                           std::uint64_t bytes, std::uint64_t total) {
            Notificacao n{atual, maximo, status, &sTexto, bytes, total, false};
            ::SendMessageW(hwndNotificacoes, WM_PROGRESSO, 0, reinterpret_cast<LPARAM>(&n));
            return n.continuar;
        },
        arquivo_.get(), pedido, Limites, URL, Filename);
    RetornoDownload& retorno = *trabalho->retorno.get();
    const ULONGLONG inicio = ::GetTickCount64();
    retorno_ = &retorno;
    if (Cancelado()) retorno.Interromper(Interrupcao::Cancelada);
    {
        // The thread is joined (or let go) first, then retorno_ forgotten, on every way out.
        const AoSair esquecer([this] { retorno_ = nullptr; });
        const ThreadDaTransferencia thread(trabalho);
        Aguardar(trabalho->terminou.get(), retorno, inicio);
    }

    t.duracaoMs = static_cast<std::uint32_t>(::GetTickCount64() - inicio);
    t.interrupcao = retorno.Motivo();
    t.limiteSegundos = SegundosDoLimite(t.interrupcao, Limites);
    t.limiteBytes = Limites.bytes;
    t.tamanhoArquivo = static_cast<long long>(TamanhoNoDisco());
    if (::WaitForSingleObject(trabalho->terminou.get(), 0) != WAIT_OBJECT_0) {
        // The thread was let go: only its stop reason may be read.
        t.hr = E_ABORT;
        RemoverDoCache(trabalho->sURL);
        return;
    }
    t.hr = trabalho->hr;
    AnotarResposta(retorno, t);
    if (trabalho->erro) std::rethrow_exception(trabalho->erro);
}

void TDownLoadURL::Aguardar(HANDLE terminou, RetornoDownload& retorno, ULONGLONG inicio) {
    RelogioDaTentativa relogio(Limites, inicioDoDownload_, inicio);
    // Messages (repaints, the Cancel button, the progress) until the transfer ends; between
    // them, the clock.
    for (;;) {
        const DWORD r =
            ::MsgWaitForMultipleObjectsEx(1, &terminou, kPassoMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) return;
        if (r == WAIT_FAILED) LancarUltimoErro(L"esperar o download");
        if (r == WAIT_OBJECT_0 + 1) Laco().ProcessMessages();

        const PassoDaEspera passo = relogio.Olhar(Vista(retorno));
        switch (passo.acao) {
            case PassoDaEspera::Acao::Largar:
                return;
            case PassoDaEspera::Acao::Parar:
                retorno.Interromper(passo.motivo);
                break;
            case PassoDaEspera::Acao::Andar:
                // Between urlmon's progress (which may not come for a while), the bytes on
                // disk as they are; only once the server has answered.
                bytesRecebidos_ = retorno.NoDiscoAgora();
                bytesEsperados_ = retorno.TotalAgora();
                Andar(Etapa::Recebendo);
                break;
            case PassoDaEspera::Acao::Seguir:
                break;
        }
    }
}

void TDownLoadURL::AnotarResposta(const RetornoDownload& retorno, Transferencia& t) const {
    if (FAILED(t.hr)) t.sTextoDoSistema = TextoDoSistema(static_cast<DWORD>(t.hr));
    t.statusHttp = retorno.StatusHttp();
    t.recebidos = std::max(retorno.Recebidos(), retorno.Gravados());
    t.anunciados = retorno.Anunciados();
    t.cabecalhos = retorno.Cabecalhos();
    // A body that announced no length was held to the limit for that, when it is the lower.
    if ((t.cabecalhos.contentLength < 0 || t.cabecalhos.codificado) && Limites.bytesSemTamanho > 0 &&
        (t.limiteBytes == 0 || Limites.bytesSemTamanho < t.limiteBytes)) {
        t.limiteBytes = Limites.bytesSemTamanho;
    }
    t.continuacao = retorno.ComoGravou();
    t.sRedirecionamentos = retorno.Redirecionamentos();
    t.problemaDeCertificado = retorno.ProblemaDeCertificado();
    if (t.interrupcao == Interrupcao::FalhaAoGravar) {
        AnotarFalhaAoGravar(t, retorno.ErroDeGravacao());
        t.espacoNecessario = retorno.EspacoNecessario();
        t.espacoLivre = retorno.EspacoLivre();
    }
}

void TDownLoadURL::CriarArquivo() {
    resultado_ = Transferencia{};
    erroDoManipulador_ = nullptr;
    bytesRecebidos_ = 0;
    bytesEsperados_ = 0;
    tentativa_ = 1;
    cancelado_ = false;
    esperaEmUsoMs_ = 0;
    resultado_.tentativas = std::max(1, Limites.tentativas);
    const ULONGLONG inicio = ::GetTickCount64();
    for (;;) {
        DWORD codigo = ERROR_SUCCESS;
        arquivo_ = CriarArquivoNovo(Filename, codigo);
        if (arquivo_) return;
        esperaEmUsoMs_ = static_cast<std::uint32_t>(::GetTickCount64() - inicio);
        // An old file another program holds for a moment (a scanner, a backup) is waited
        // out, the window answering and a Cancel acting at once.
        if (!EmUsoPorOutro(codigo) || esperaEmUsoMs_ >= kEsperaArquivoEmUsoMs) {
            resultado_.esperaArquivoEmUsoMs = esperaEmUsoMs_;
            AnotarFalhaAoGravar(resultado_, codigo);
            Falhar();
        }
        const DWORD depois =
            kEsperaArquivoEmUsoMs - std::min(kEsperaArquivoEmUsoMs, esperaEmUsoMs_ + kPassoArquivoEmUsoMs);
        if (!Esperar(kPassoArquivoEmUsoMs, Etapa::ArquivoEmUso, depois)) {
            resultado_.interrupcao = Interrupcao::Cancelada;
            Falhar();
        }
    }
}

void TDownLoadURL::AnotarFalhaAoGravar(Transferencia& t, DWORD codigo) const {
    t.interrupcao = Interrupcao::FalhaAoGravar;
    t.codigoDeGravacao = codigo;
    t.sErroDeGravacao = TextoDoSistema(codigo) + L" (" + Filename + L")";
}

Transferencia TDownLoadURL::TentarDe(HWND notificacoes, const PedidoDaTentativa& pedido, int tentativa,
                                     const std::wstring& sAnteriores) {
    // Where this try writes: after what it resumes, or over everything from the start.
    LARGE_INTEGER posicao{};
    posicao.QuadPart = static_cast<LONGLONG>(pedido.inicio);
    if (!::SetFilePointerEx(arquivo_.get(), posicao, nullptr, FILE_BEGIN) ||
        (pedido.inicio == 0 && !::SetEndOfFile(arquivo_.get()))) {
        AnotarFalhaAoGravar(resultado_, ::GetLastError());
        Falhar();
    }
    Transferencia t;
    t.tentativa = tentativa_ = tentativa;
    t.tentativas = resultado_.tentativas;
    t.sTentativasAnteriores = sAnteriores;
    t.inicio = pedido.inicio;
    if (tentativa == 1) t.esperaArquivoEmUsoMs = esperaEmUsoMs_;
    try {
        Tentar(notificacoes, pedido, t);
    } catch (...) {
        resultado_ = t;
        ApagarEste(std::move(arquivo_), Filename);
        throw;
    }
    resultado_ = t;
    if (erroDoManipulador_) Falhar();
    return t;
}

void TDownLoadURL::EsperarNovaTentativa(int proxima, const Decisao& d, const EstadoDoArquivo& estado,
                                        const std::wstring& sAnteriores) {
    // The handler hears of exactly what is on disk while it waits.
    bytesRecebidos_ = estado.noDisco;
    if (estado.total > 0) bytesEsperados_ = estado.total;
    const int tentativas = resultado_.tentativas;
    tentativa_ = proxima;
    if (!Esperar(d.esperaMs, Etapa::EsperandoNovaTentativa)) {
        // Cancelled while waiting: told as the next try, which never began.
        Transferencia c;
        c.tentativa = proxima;
        c.tentativas = tentativas;
        c.sTentativasAnteriores = sAnteriores;
        c.interrupcao = Interrupcao::Cancelada;
        resultado_ = c;
        Falhar();
    }
}

void TDownLoadURL::AvisarArquivoInteiro() {
    // The last data may have come after urlmon's last progress: the handler hears of the
    // whole file once it is known to be whole.
    const std::uint64_t tamanho = TamanhoNoDisco();
    bytesRecebidos_ = tamanho;
    bytesEsperados_ = tamanho;
    Andar(Etapa::Concluida);
    bool cancel = false;
    try {
        const ULONG t32 = static_cast<ULONG>(std::min<std::uint64_t>(tamanho, ULONG_MAX));
        if (OnDownloadProgress) OnDownloadProgress(*this, t32, t32, BINDSTATUS_ENDDOWNLOADDATA, L"", cancel);
    } catch (...) {
        erroDoManipulador_ = std::current_exception();
        cancel = true;
    }
    if (cancel || Cancelado()) {
        // A Cancel or a handler's error even now: no file is left, as for any other.
        resultado_.interrupcao = Interrupcao::Cancelada;
        Falhar();
    }
}

void TDownLoadURL::ExecuteTarget() {
    arquivo_.reset();
    const Janela notificacoes =
        CriarJanelaDeMensagens(ClasseNotificacao, &TDownLoadURL::ProcNotificacao, this);
    inicioDoDownload_ = ::GetTickCount64();
    CriarArquivo();
    PedidoDaTentativa pedido{URL, 0, 0, L""};
    EstadoDoArquivo estado;
    std::wstring sAnteriores;
    for (int tentativa = 1;; ++tentativa) {
        const Transferencia t = TentarDe(notificacoes.get(), pedido, tentativa, sAnteriores);
        // What the file holds now, and whether the answer it came from can be resumed.
        estado.noDisco = TamanhoNoDisco();
        if (t.continuacao == Continuacao::DoZero && t.statusHttp >= 200 && t.statusHttp < 300) {
            estado.sValidador = t.cabecalhos.semIntervalos ? std::wstring() : Validador(t.cabecalhos);
            estado.total = t.cabecalhos.contentLength >= 0 && !t.cabecalhos.codificado
                               ? static_cast<std::uint64_t>(t.cabecalhos.contentLength)
                               : 0;
        }
        const Decisao d = Decidir(t, estado);
        if (d.passo == Decisao::Passo::Concluir) break;
        if (d.passo == Decisao::Passo::Desistir || Cancelado()) Falhar();
        sAnteriores = DescreverNovaTentativa(t, d);
        EsperarNovaTentativa(tentativa + 1, d, estado, sAnteriores);
        pedido.inicio = d.retomarDe;
        pedido.total = estado.total;
        pedido.sValidador = estado.sValidador;
    }
    AvisarArquivoInteiro();
}

}  // namespace plataforma
