// Baixar: one transfer, its outcome told rather than thrown.
#include "platform/transferencia/Baixar.h"

#include "platform/sistema/AoSair.h"
#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/LacoMensagens.h"

namespace plataforma {

void Parada::Pedir() noexcept {
    pedida_ = true;
    if (emCurso_ != nullptr) emCurso_->Abort();
}

namespace {

// Whether the user stopped, and how; Concluido when not.
Desfecho Parou(const Parada* parada) {
    if (parada != nullptr && parada->Pedida()) return Desfecho::Cancelado;
    return Laco().Terminated() ? Desfecho::Encerrado : Desfecho::Concluido;
}

}  // namespace

ResultadoDownload Baixar(const std::wstring& sURL, const std::wstring& sDestino,
                         const LimitesDownload& limites, const TDownloadProgressEvent& progresso,
                         Parada* parada, const EventoAndamento& andamento) {
    ResultadoDownload r;
    TDownLoadURL download;
    download.URL = sURL;
    download.Filename = sDestino;
    download.Limites = limites;
    download.OnDownloadProgress = progresso;
    download.AoAndar = andamento;
    std::wstring sErro;
    try {
        if (Parou(parada) == Desfecho::Concluido) {
            if (parada != nullptr) parada->Acompanhar(&download);
            const AoSair devolver([parada] {
                if (parada != nullptr) parada->Acompanhar(nullptr);
            });
            download.ExecuteTarget();
        }
        r.desfecho = Parou(parada);
    } catch (...) {
        sErro = MensagemDaExcecaoAtual();
        r.desfecho = Parou(parada);
        if (r.desfecho == Desfecho::Concluido) r.desfecho = Desfecho::Falhou;
    }
    r.transferencia = download.Resultado();
    r.aviso = Aviso(r.transferencia);
    if (r.desfecho == Desfecho::Concluido) {
        r.arquivo = download.TomarArquivo();
    } else {
        // What it wrote, held until now; or, when it never began, an old file of that name
        // (never what a link there points to).
        if (HandleArquivo escrito = download.TomarArquivo())
            ApagarEste(std::move(escrito), sDestino);
        else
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
