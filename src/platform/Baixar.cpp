// Baixar: one transfer, its outcome told rather than thrown.
#include "platform/Baixar.h"

#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Erros.h"

namespace plataforma {

// Lends the running transfer to the Parada for the length of one Baixar.
class TransferenciaEmCurso {
public:
    TransferenciaEmCurso(Parada* parada, TDownLoadURL& download) : parada_(parada) {
        if (parada_ != nullptr) parada_->emCurso_ = &download;
    }
    ~TransferenciaEmCurso() {
        if (parada_ != nullptr) parada_->emCurso_ = nullptr;
    }
    TransferenciaEmCurso(const TransferenciaEmCurso&) = delete;
    TransferenciaEmCurso& operator=(const TransferenciaEmCurso&) = delete;

private:
    Parada* parada_;
};

void Parada::Pedir() noexcept {
    pedida_ = true;
    if (emCurso_ != nullptr) emCurso_->Abort();
}

namespace {

// Whether the user stopped, and how; Concluido when not.
Desfecho Parou(const Parada* parada) {
    if (parada != nullptr && parada->Pedida()) return Desfecho::Cancelado;
    return Application.Terminated() ? Desfecho::Encerrado : Desfecho::Concluido;
}

}  // namespace

ResultadoDownload Baixar(const std::wstring& sURL, const std::wstring& sDestino,
                         const LimitesDownload& limites, const TDownloadProgressEvent& progresso,
                         Parada* parada) {
    ResultadoDownload r;
    if (ArquivoExiste(sDestino)) ApagarArquivo(sDestino);
    TDownLoadURL download;
    download.URL = sURL;
    download.Filename = sDestino;
    download.Limites = limites;
    download.OnDownloadProgress = progresso;
    std::wstring sErro;
    try {
        if (Parou(parada) == Desfecho::Concluido) {
            const TransferenciaEmCurso emCurso(parada, download);
            download.ExecuteTarget();
        }
        r.desfecho = Parou(parada);
    } catch (...) {
        sErro = MensagemDaExcecaoAtual();
        r.desfecho = Parou(parada);
        if (r.desfecho == Desfecho::Concluido) r.desfecho = Desfecho::Falhou;
    }
    r.transferencia = download.Resultado();
    if (r.desfecho != Desfecho::Concluido) {
        ApagarArquivo(sDestino);
        // A stop that came as the transfer ended is told as the stop it is.
        if (sErro.empty()) r.transferencia.interrupcao = Interrupcao::Cancelada;
    }
    if (r.desfecho != Desfecho::Concluido) {
        r.sMotivo = MotivoDaFalha(r.transferencia);
        if (r.sMotivo.empty()) r.sMotivo = sErro;
    }
    r.sRelato = DescreverTransferencia(r.transferencia, sErro);
    return r;
}

}  // namespace plataforma
