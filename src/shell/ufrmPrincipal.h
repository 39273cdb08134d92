// The main window: who publishes the program, and the one button that checks for updates.
#pragma once

#include "platform/janelas/Botao.h"
#include "platform/janelas/Formulario.h"
#include "platform/janelas/Imagem.h"
#include "platform/janelas/Rotulo.h"

class TfrmPrincipal : public plataforma::TForm {
public:
    TfrmPrincipal();

    plataforma::TImage Image1;
    plataforma::TLabel Label1;
    plataforma::TLabel Label4;
    plataforma::TLabel Label3;
    plataforma::TLabel Label2;
    plataforma::TBitBtn BitBtn1;

    void BitBtn1Click();
};

extern TfrmPrincipal* frmPrincipal;
