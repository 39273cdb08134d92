// Program start: the application, its main window and the message loop. No command line
// is read; the exit code is always 0.
#include <windows.h>

#include "platform/janelas/Aplicacao.h"
#include "platform/sistema/BuscaDeDlls.h"
#include "platform/sistema/Erros.h"
#include "shell/ufrmPrincipal.h"
#include "update/uUpdate.h"

// Whether the version file must be signed (CMake's ZVR_EXIGIR_VERSAO_ASSINADA).
#ifndef ZVR_EXIGIR_VERSAO_ASSINADA
#define ZVR_EXIGIR_VERSAO_ASSINADA 0
#endif

using namespace plataforma;

int WINAPI wWinMain(HINSTANCE /*instancia*/, HINSTANCE /*anterior*/, PWSTR /*linhaComando*/,
                    int /*mostrar*/) {
    BuscarDllsSoNoSistema();
    try {
        uUpdate::ExigirVersaoAssinada(ZVR_EXIGIR_VERSAO_ASSINADA != 0);
        Application.Initialize();
        Application.MainFormOnTaskBar = true;
        Application.CreateForm(frmPrincipal);
        Application.Run();
    } catch (...) {
        Application.ShowException(MensagemDaExcecaoAtual());
    }
    return 0;
}
