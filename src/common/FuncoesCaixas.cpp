// The three message boxes of Funcoes, modal for the whole application.
#include "common/Funcoes.h"

#include <windows.h>

#include "platform/janelas/Aplicacao.h"
#include "platform/sistema/Ascii.h"

using namespace plataforma;

namespace Funcoes {

bool Pergunta(const std::wstring& sMensagem, const std::wstring& sPadrao) {
    const std::wstring sResposta = ascii::Maiusculas(sPadrao);
    UINT flags = 0;
    if (sResposta == L"S") {
        flags = MB_YESNO | MB_ICONQUESTION;
    } else if (sResposta == L"N") {
        // No is the second button of an MB_YESNO box, so MB_DEFBUTTON2 makes Enter answer No;
        // under "S" the first button, Yes, stays the default.
        flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    } else {
        // An empty sPadrao ends here too, and the caller cannot tell this false from a No answer.
        return false;
    }
    return Application.MessageBox(sMensagem, L"Pergunta...", flags) != IDNO;
}

void Informacao(const std::wstring& sMensagem) {
    Application.MessageBox(sMensagem, L"Informação...", MB_OK | MB_ICONINFORMATION);
}

void Erro(const std::wstring& sMensagem) {
    Application.MessageBox(sMensagem, L"Erro...", MB_OK | MB_ICONERROR);
}

}  // namespace Funcoes
