// The download window.
#include "update/ufrmAtualizacao.h"

#include <windows.h>

#include "platform/janelas/Aplicacao.h"
#include "platform/sistema/Numeros.h"
#include "platform/janelas/SegundoPlano.h"
#include "recursos.h"
#include "update/uRegras.h"
#include "update/uTextos.h"

using namespace plataforma;

TfrmAtualizacao* frmAtualizacao = nullptr;

TfrmAtualizacao::TfrmAtualizacao()
    : TForm(L"ZVR Sistemas", 472, 208, BotoesDoTitulo::Nenhum),
      Panel2(this, 0, 0, 472, 64),
      Image1(&Panel2, 16, 17, 32, 32),
      Label6(&Panel2, 64, 22, L"Atualização do Sistema"),
      Panel3(this, 0, 64, 472, 144),
      Panel4(&Panel3, 0, 0, 0, 0),
      Label1(&Panel4, 35, 34, L"Aguarde fazendo download dos arquivos..."),
      Gauge1(&Panel4, 35, 53, 390, 20),
      BitBtn1(&Panel4, 192, 79, 75, 25, L"Cancelar"),
      // Left under the bar, in the room below the button.
      Label2(&Panel4, 35, 111, L"") {
    Panel2.Align = TAlign::alTop;
    Panel2.Color = clWhite;
    Panel2.BevelOuter = TBevelCut::bvNone;

    Image1.AutoSize = true;
    Image1.CarregarImagem(IDB_ATUALIZACAO, IDB_ATUALIZACAO_DUPLO);

    Label6.Font.Height = 19;
    Label6.Font.Bold = true;

    Panel3.Align = TAlign::alClient;
    Panel3.BevelOuter = TBevelCut::bvNone;
    Panel3.BorderWidth = 5;

    Panel4.Align = TAlign::alClient;
    Panel4.BevelInner = TBevelCut::bvRaised;
    Panel4.BevelOuter = TBevelCut::bvLowered;

    // A screen reader names the bar by the label above it.
    Gauge1.Rotulo = &Label1;

    // Cancel is the one thing to press: it has the focus, and Enter, Space and Esc press it.
    BitBtn1.Default = true;
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    Criar();
}

void TfrmAtualizacao::FormCreate() {
    Parar = false;
}

bool TfrmAtualizacao::CloseQuery() {
    BitBtn1Click();
    return false;
}

void TfrmAtualizacao::TeclaEsc() {
    BitBtn1Click();
}

ResultadoDownload TfrmAtualizacao::DoDownload(const std::wstring& sURL, const std::wstring& sFileName) {
    linha_.Comecar(sFileName.substr(sFileName.find_last_of(L'\\') + 1));
    baixando_ = true;
    ResultadoDownload r = Baixar(
        sURL, sFileName, Limites,
        [this](TDownLoadURL& sender, ULONG progress, ULONG progressMax, ULONG statusCode,
               const std::wstring& statusText, bool& cancel) {
            DownloadProgress(sender, progress, progressMax, statusCode, statusText, cancel);
        },
        &parada_, [this](TDownLoadURL& /*sender*/, const Andamento& andamento) { Mostrar(andamento); });
    r.sRelato += L"; barra atualizada " + Decimal(Gauge1.Atualizacoes()) + L" vezes";
    return r;
}

Desfecho TfrmAtualizacao::Aguardar(const std::function<void()>& trabalho) {
    ExecutarEmSegundoPlano(trabalho);
    if (Parar) return Desfecho::Cancelado;
    return Application.Terminated() ? Desfecho::Encerrado : Desfecho::Concluido;
}

void TfrmAtualizacao::Mostrar(const Andamento& andamento) {
    // The bytes on disk of the length announced: urlmon's own counts stop at 32 bits. The bar
    // stands still during a wait, and goes back only when a restart from zero discards them.
    const ValoresMedidor valores = ParaMedidor(andamento.noDisco, andamento.total);
    Gauge1.SetMaxValue(valores.maximo);
    Gauge1.SetProgress(valores.valor);
    if (!baixando_) return;
    if (linha_.Relatar(andamento, ::GetTickCount64())) Label2.SetCaption(linha_.Mostrada());
}

void TfrmAtualizacao::ConferindoAssinatura() {
    baixando_ = false;
    Label2.SetCaption(uTextos::kConferindoAssinatura);
}

void TfrmAtualizacao::BitBtn1Click() {
    Parar = true;
    // Abort at once: a server that stalls sends no further progress to be refused.
    parada_.Pedir();
    // Gone at once, also while the signature check that cannot be stopped ends.
    Hide();
    Application.Terminate();
}

void TfrmAtualizacao::DownloadProgress(TDownLoadURL& Sender, ULONG /*Progress*/, ULONG /*ProgressMax*/,
                                       ULONG /*StatusCode*/, const std::wstring& /*StatusText*/,
                                       bool& Cancel) {
    if (Parar) Cancel = true;
    Mostrar(Sender.AndamentoAtual());
    Application.ProcessMessages();
}
