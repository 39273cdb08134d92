// The bind-status callback. No exception leaves a COM method: whatever goes wrong inside
// one stops the transfer instead.
#include "platform/transferencia/RetornoDownload.h"

#include <algorithm>
#include <string_view>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/DigestoEmCurso.h"
#include "platform/sistema/Numeros.h"

namespace plataforma {

namespace {

// Headers to add to a request, in the memory urlmon frees.
LPWSTR CopiaParaUrlmon(const std::wstring& s) {
    auto* r = static_cast<LPWSTR>(::CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    if (r != nullptr) ::CopyMemory(r, s.c_str(), (s.size() + 1) * sizeof(wchar_t));
    return r;
}

}  // namespace

RetornoDownload::RetornoDownload(Progresso progresso, std::shared_ptr<PortaDoArquivo> porta,
                                 PedidoDaTentativa pedido, std::uint64_t limiteBytes,
                                 std::uint64_t limiteSemTamanho, std::wstring sPasta,
                                 std::uint64_t margemLivre)
    : progresso_(std::move(progresso)),
      porta_(std::move(porta)),
      pedido_(std::move(pedido)),
      https_(Esquema(pedido_.sURL) == EsquemaWeb::Https),
      limiteBytes_(limiteBytes),
      limiteSemTamanho_(limiteSemTamanho),
      margemLivre_(margemLivre),
      sPasta_(std::move(sPasta)),
      ultimaAtividade_(::GetTickCount64()) {
    base_ = pedido_.inicio;
    Publicar();
}

void RetornoDownload::Publicar() noexcept {
    noDiscoVisto_ = NoDisco();
    // Without urlmon's total: a body of no announced length has none.
    totalVisto_ = TotalEsperado(0);
}

void RetornoDownload::Gravar(IStream* origem) {
    if (bloco_.empty()) bloco_.resize(64 * 1024);
    for (;;) {
        ULONG lidos = 0;
        const HRESULT hr = origem->Read(bloco_.data(), static_cast<ULONG>(bloco_.size()), &lidos);
        if (lidos > 0) {
            chegados_ += lidos;
            if (!GravarBloco(lidos)) return;
            AvisarGravados();
        }
        // E_PENDING: the rest comes with a later notification; S_FALSE: the end.
        if (hr != S_OK || lidos == 0 || Motivo() != Interrupcao::Nenhuma) return;
    }
}

bool RetornoDownload::GravarBloco(ULONG lidos) {
    Atividade();
    // A resume writes nothing before its answer has been seen to continue the file.
    if (!avaliada_ && pedido_.inicio > 0) {
        Interromper(Interrupcao::ContinuacaoRecusada);
        return false;
    }
    if (continuacao_ == Continuacao::Ignorar) return true;  // an error page: read, not kept
    if (!espacoConferido_) {
        espacoConferido_ = true;
        // A length announced past the caller's limit is refused before its first byte.
        if (limiteBytes_ > 0 && cabecalhos_.contentLength > 0 && !cabecalhos_.codificado &&
            base_ + static_cast<std::uint64_t>(cabecalhos_.contentLength) > limiteBytes_) {
            Interromper(Interrupcao::GrandeDemais);
            return false;
        }
        if (!CabeNoDisco()) {
            Interromper(Interrupcao::FalhaAoGravar);
            return false;
        }
    }
    // Never more than the limit on disk: the block is cut at it.
    ULONG aGravar = lidos;
    bool grandeDemais = false;
    const std::uint64_t limite = LimiteNoDisco();
    if (limite > 0 && NoDisco() + lidos > limite) {
        aGravar = static_cast<ULONG>(limite > NoDisco() ? limite - NoDisco() : 0);
        grandeDemais = true;
    }
    bool gravou = true;
    const bool aberta = porta_->Usar([&](HANDLE arquivo) {
        DWORD escritos = 0;
        if (aGravar == 0) return;
        if (!::WriteFile(arquivo, bloco_.data(), aGravar, &escritos, /*lpOverlapped*/ nullptr)) {
            erroDeGravacao_ = ::GetLastError();
            gravou = false;
        } else if (escritos != aGravar) {
            // Less taken than given, without an error (wine, when the drive fills up).
            erroDeGravacao_ = ERROR_DISK_FULL;
            gravou = false;
        } else if (digestos_ != nullptr) {
            // While the port is open: once it closes, the digests' owner may be gone.
            digestos_->Acrescentar(NoDisco(), bloco_.data(), aGravar);
        }
    });
    if (!aberta) {
        Interromper(Interrupcao::Cancelada);  // the waiting thread has let go
        return false;
    }
    if (!gravou) {
        Interromper(Interrupcao::FalhaAoGravar);
        return false;
    }
    gravados_ += aGravar;
    Publicar();
    if (grandeDemais) {
        // Past the length the answer announced, unless the caller's limit came first.
        const bool anunciado =
            limite != limiteBytes_ && cabecalhos_.contentLength >= 0 && !cabecalhos_.codificado;
        Interromper(anunciado ? Interrupcao::AlemDoAnunciado : Interrupcao::GrandeDemais);
        return false;
    }
    return true;
}

bool RetornoDownload::CabeNoDisco() noexcept {
    if (cabecalhos_.contentLength <= 0 || cabecalhos_.codificado || sPasta_.empty()) return true;
    const auto necessarios = static_cast<std::uint64_t>(cabecalhos_.contentLength);
    if (limiteBytes_ > 0 && necessarios > limiteBytes_) return true;  // the limit refuses it
    std::uint64_t livres = 0;
    try {
        livres = plataforma::EspacoLivre(sPasta_);
    } catch (...) {
        return true;
    }
    if (livres >= necessarios + margemLivre_) return true;
    erroDeGravacao_ = ERROR_DISK_FULL;
    espacoNecessario_ = necessarios + margemLivre_;
    espacoLivre_ = livres;
    return false;
}

STDMETHODIMP RetornoDownload::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IBindStatusCallback)) {
        *ppv = static_cast<IBindStatusCallback*>(this);
    } else if (IsEqualIID(riid, __uuidof(IHttpNegotiate))) {
        *ppv = static_cast<IHttpNegotiate*>(this);
    } else if (IsEqualIID(riid, __uuidof(IServiceProvider))) {
        *ppv = static_cast<IServiceProvider*>(this);
    } else if (IsEqualIID(riid, __uuidof(IHttpSecurity)) || IsEqualIID(riid, __uuidof(IWindowForBindingUI))) {
        *ppv = static_cast<IHttpSecurity*>(this);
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
    // A resume is told against the whole from its start: the bar stands still until the
    // answer says otherwise.
    if (!avaliada_ && pedido_.inicio > 0) return pedido_.total;
    // An encoded body's length is not that of the data written.
    if (cabecalhos_.contentLength >= 0 && !cabecalhos_.codificado) {
        return static_cast<std::uint64_t>(cabecalhos_.contentLength) +
               (continuacao_ == Continuacao::Acrescentar ? base_ : 0);
    }
    return maximo + (continuacao_ == Continuacao::Acrescentar ? base_ : 0);
}

std::uint64_t RetornoDownload::Anunciados() const noexcept {
    if (cabecalhos_.contentLength >= 0 && !cabecalhos_.codificado) {
        return static_cast<std::uint64_t>(cabecalhos_.contentLength);
    }
    return anunciados_;
}

std::uint64_t RetornoDownload::LimiteNoDisco() const noexcept {
    std::uint64_t limite = limiteBytes_;
    const auto dentro = [&limite](std::uint64_t n) { limite = limite == 0 ? n : std::min(limite, n); };
    if (cabecalhos_.contentLength >= 0 && !cabecalhos_.codificado) {
        // base_ is what this answer continues (0 when it brings the whole file).
        dentro(base_ + static_cast<std::uint64_t>(cabecalhos_.contentLength));
    } else if (limiteSemTamanho_ > 0) {
        dentro(limiteSemTamanho_);
    }
    return limite;
}

HRESULT RetornoDownload::Redirecionado(LPCWSTR sDestino) {
    // Server text, bounded in the log.
    std::wstring sAlvo = sDestino != nullptr ? sDestino : L"";
    if (sAlvo.size() > 2048) sAlvo = sAlvo.substr(0, 2048) + L"...";
    if (sRedirecionamentos_.size() < 16 * 1024) {
        if (!sRedirecionamentos_.empty()) sRedirecionamentos_ += L"; ";
        sRedirecionamentos_ += sAlvo;
    }
    const Interrupcao recusa = AvaliarRedirecionamento(https_ ? EsquemaWeb::Https : EsquemaWeb::Http, sAlvo);
    if (recusa != Interrupcao::Nenhuma) {
        Interromper(recusa);
        return E_ABORT;
    }
    return S_OK;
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
    if (status == BINDSTATUS_REDIRECTING && FAILED(Redirecionado(sTexto))) return E_ABORT;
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
    if (progresso_ && !progresso_(progresso, maximo, status, sTexto != nullptr ? sTexto : L"", NoDisco(),
                                  TotalEsperado(0))) {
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

STDMETHODIMP RetornoDownload::QueryService(REFGUID servico, REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualGUID(servico, __uuidof(IHttpSecurity))) return E_NOINTERFACE;
    return QueryInterface(riid, ppv);
}

STDMETHODIMP RetornoDownload::GetWindow(REFGUID /*motivo*/, HWND* phwnd) {
    if (phwnd == nullptr) return E_INVALIDARG;
    *phwnd = nullptr;  // no window: a refused certificate is never offered to the user to accept
    return S_FALSE;
}

STDMETHODIMP RetornoDownload::OnSecurityProblem(DWORD problema) {
    // Only noted: urlmon's own handling (no window: the transfer fails) goes on as it would.
    problemaDeCertificado_ = problema;
    return S_FALSE;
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
    const std::uint64_t noDisco = NoDisco();
    const int percentual = static_cast<int>(std::min(noDisco, total) * 100 / total);
    if (percentual == percentualAvisado_) return;
    percentualAvisado_ = percentual;
    constexpr std::uint64_t kMaiorUlong = 0xFFFFFFFF;
    if (!progresso_(static_cast<ULONG>(std::min(gravados_, kMaiorUlong)),
                    static_cast<ULONG>(std::min(total, kMaiorUlong)), BINDSTATUS_DOWNLOADINGDATA, L"",
                    noDisco, TotalEsperado(0))) {
        Interromper(Interrupcao::Cancelada);
    }
}

STDMETHODIMP RetornoDownload::OnObjectAvailable(REFIID, IUnknown*) {
    return S_OK;
}

STDMETHODIMP RetornoDownload::BeginningTransaction(LPCWSTR /*szURL*/, LPCWSTR /*szHeaders*/,
                                                   DWORD /*dwReserved*/, LPWSTR* pszAdditionalHeaders) {
    if (pszAdditionalHeaders == nullptr) return S_OK;
    *pszAdditionalHeaders = nullptr;
    if (pedido_.inicio == 0) return S_OK;
    // The rest only, and only of the resource whose beginning is on disk: a changed one
    // comes whole.
    try {
        *pszAdditionalHeaders = CopiaParaUrlmon(L"Range: bytes=" + Decimal(pedido_.inicio) +
                                                L"-\r\nIf-Range: " + pedido_.sValidador + L"\r\n");
    } catch (...) {
        Interromper(Interrupcao::Cancelada);
    }
    return *pszAdditionalHeaders != nullptr ? S_OK : E_OUTOFMEMORY;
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
        continuacao_ =
            AvaliarResposta(pedido_.inicio, pedido_.total, pedido_.sValidador, codigo, cabecalhos_);
        if (continuacao_ == Continuacao::Descartar) {
            Interromper(Interrupcao::ContinuacaoRecusada);
        } else if (continuacao_ == Continuacao::DoZero && base_ > 0) {
            // The whole resource again: what is on disk goes (the bar goes back with it).
            bool truncou = false;
            const bool aberta = porta_->Usar([&](HANDLE arquivo) {
                LARGE_INTEGER zero{};
                truncou = ::SetFilePointerEx(arquivo, zero, nullptr, FILE_BEGIN) && ::SetEndOfFile(arquivo);
                if (!truncou) erroDeGravacao_ = ::GetLastError();
            });
            if (!aberta) {
                Interromper(Interrupcao::Cancelada);
            } else if (!truncou) {
                Interromper(Interrupcao::FalhaAoGravar);
            }
            base_ = 0;
        }
        avaliada_ = true;
        Publicar();
    } catch (...) {
        Interromper(Interrupcao::Cancelada);
    }
    return S_OK;
}

}  // namespace plataforma
