// Program start: the application, its main window and the message loop. No command line
// is read; the exit code is always 0.
#include <windows.h>

#include "platform/janelas/Aplicacao.h"
#include "platform/sistema/BuscaDeDlls.h"
#include "platform/sistema/Erros.h"
#include "shell/ufrmPrincipal.h"

using namespace plataforma;

int WINAPI wWinMain(HINSTANCE /*instancia*/, HINSTANCE /*anterior*/, PWSTR /*linhaComando*/,
                    int /*mostrar*/) {
    BuscarDllsSoNoSistema();
    try {
        Application.Initialize();
        Application.MainFormOnTaskBar = true;
        Application.CreateForm(frmPrincipal);
        Application.Run();
    } catch (...) {
        Application.ShowException(MensagemDaExcecaoAtual());
    }
    return 0;
}
