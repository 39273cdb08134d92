// The download window: stands on the screen while the installer is downloaded, with a
// percentage bar, a line under it that says how the download goes, and a Cancel button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/transferencia/Baixar.h"
#include "platform/janelas/Botao.h"
#include "platform/janelas/Formulario.h"
#include "platform/janelas/Imagem.h"
#include "platform/janelas/Medidor.h"
#include "platform/janelas/Painel.h"
#include "platform/janelas/Rotulo.h"
#include "update/uAndamento.h"

class TfrmAtualizacao : public plataforma::TForm {
public:
    TfrmAtualizacao();

    // The user's stop request: set by Cancel, never cleared. The run hears of it in the
    // outcomes of DoDownload and Aguardar.
    bool Parar = false;

    plataforma::TPanel Panel2;
    plataforma::TImage Image1;
    plataforma::TLabel Label6;
    plataforma::TPanel Panel3;
    plataforma::TPanel Panel4;
    plataforma::TLabel Label1;
    plataforma::TGauge Gauge1;
    plataforma::TBitBtn BitBtn1;
    // Under the button: the bytes, the speed, the time left, a wait; static text, read when
    // asked (only the bar announces its changes).
    plataforma::TLabel Label2;

    // The time limits of the download.
    plataforma::LimitesDownload Limites;

    // Downloads sURL into sFileName with the bar and Label2 showing the progress. The outcome says
    // whether the download completed, failed, or was stopped by Cancel or by the main
    // window closing (no file is left then); its sRelato also counts the bar's updates.
    plataforma::ResultadoDownload DoDownload(const std::wstring& sURL, const std::wstring& sFileName);

    // Runs trabalho on a thread of its own while this window keeps answering; the outcome
    // says whether the user stopped meanwhile (Cancelado, Encerrado) or not (Concluido).
    plataforma::Desfecho Aguardar(const std::function<void()>& trabalho);

    // The whole installer is in: Label2 says that its signature is being checked.
    void ConferindoAssinatura();

    void BitBtn1Click();
    void DownloadProgress(plataforma::TDownLoadURL& Sender, ULONG Progress, ULONG ProgressMax,
                          ULONG StatusCode, const std::wstring& StatusText, bool& Cancel);

protected:
    void FormCreate() override;
    // There is no close button; a close asked for by the keyboard, or Esc, is a Cancel.
    bool CloseQuery() override;
    void TeclaEsc() override;

private:
    // The one place the bar and Label2 follow the transfer.
    void Mostrar(const plataforma::Andamento& andamento);

    plataforma::Parada parada_;  // Cancel stops the running transfer through it
    uAndamento::Linha linha_;    // Label2's text
    bool baixando_ = false;      // Label2 follows the download
};

extern TfrmAtualizacao* frmAtualizacao;
