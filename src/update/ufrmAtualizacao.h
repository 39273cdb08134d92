// The download window: stands on the screen while the installer is downloaded, with a
// percentage bar and a Cancel button.
#pragma once

#include <string>

#include "platform/Botao.h"
#include "platform/DownloadUrl.h"
#include "platform/Formulario.h"
#include "platform/Imagem.h"
#include "platform/Medidor.h"
#include "platform/Painel.h"
#include "platform/Rotulo.h"

class TfrmAtualizacao : public plataforma::TForm {
public:
    TfrmAtualizacao();

    // The user's stop request: set by Cancel, never cleared.
    bool Parar = false;

    plataforma::TPanel Panel2;
    plataforma::TImage Image1;
    plataforma::TLabel Label6;
    plataforma::TPanel Panel3;
    plataforma::TPanel Panel4;
    plataforma::TLabel Label1;
    plataforma::TGauge Gauge1;
    plataforma::TBitBtn BitBtn1;

    // The time limits of the download.
    plataforma::LimitesDownload Limites;

    // Downloads sURL into sFileName with the bar showing the progress. True when the
    // download completed; false on any failure or a cancel (no file is left then).
    bool DoDownload(const std::wstring& sURL, const std::wstring& sFileName);

    // What the last DoDownload saw, for the support log.
    std::wstring sRelato;

    void BitBtn1Click();
    void DownloadProgress(plataforma::TDownLoadURL& Sender, ULONG Progress, ULONG ProgressMax,
                          ULONG StatusCode, const std::wstring& StatusText, bool& Cancel);

protected:
    void FormCreate() override;
    // There is no close button; a close asked for by the keyboard, or Esc, is a Cancel.
    bool CloseQuery() override;
    void TeclaEsc() override;

private:
    plataforma::TDownLoadURL* download_ = nullptr;  // while DoDownload runs
};

extern TfrmAtualizacao* frmAtualizacao;
