// The main window.
#include "shell/ufrmPrincipal.h"

#include "recursos.h"
#include "update/uUpdate.h"

using namespace plataforma;

// Lays out the window at fixed positions and passes the button's click on to
// uUpdate::VerificarAtualizacao. The pointer is null until wWinMain hands it to
// Application.CreateForm.
TfrmPrincipal* frmPrincipal = nullptr;

TfrmPrincipal::TfrmPrincipal()
    : TForm(L"ZVR Sistemas", 407, 150, BotoesDoTitulo::Todos),
      Image1(this, 24, 19, 105, 105),
      Label1(this, 266, 19, L"ZVRUpdate "),  // the trailing space keeps the italic 'e' whole
      Label4(this, 167, 54, L"Fone: (11) 3456-7890"),
      Label3(this, 287, 54, L"suporte@zvr.com.br"),
      Label2(this, 306, 78, L"www.zvr.com.br"),
      BitBtn1(this, 191, 101, 185, 25, L"Verificar Atualizações") {
    Image1.Stretch = true;
    Image1.Center = true;
    Image1.CarregarImagem(IDB_LOGO, IDB_LOGO_DUPLO);

    Label1.Font.Height = 19;
    Label1.Font.Bold = true;
    Label1.Font.Italic = true;

    Label2.Font.Color = clBlue;
    Label2.Font.Underline = true;
    Label2.Cursor = IDC_HAND;

    BitBtn1.Default = true;  // Enter checks, wherever the focus is
    // The handler keeps a pointer to this form, so the form must stay at its address while the
    // button can be clicked.
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    // Comes last, when the controls have their fonts, image and handler.
    Criar();
}

void TfrmPrincipal::BitBtn1Click() {
    uUpdate::VerificarAtualizacao();
}
