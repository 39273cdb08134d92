// Message boxes, INI reading, shell opening and the plain download.
#include "common/Funcoes.h"

#include <windows.h>

#include <utility>

#include "platform/Ascii.h"
#include "platform/Aplicacao.h"
#include "platform/ArquivoIni.h"
#include "platform/Baixar.h"
#include "platform/Shell.h"

using namespace plataforma;

namespace Funcoes {

bool Pergunta(const std::wstring& sMensagem, const std::wstring& sPadrao) {
    const std::wstring sResposta = ascii::Maiusculas(sPadrao);
    UINT flags = 0;
    if (sResposta == L"S") {
        flags = MB_YESNO | MB_ICONQUESTION;
    } else if (sResposta == L"N") {
        flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    } else {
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

std::wstring LerIni(const std::wstring& sArquivo, const std::wstring& sSecao, const std::wstring& sChave) {
    const TIniFile ini(sArquivo);
    return ini.ReadString(ascii::Maiusculas(sSecao), ascii::Maiusculas(sChave), L"");
}

long long Executar(const std::wstring& sArquivo, const std::wstring& sParametros) {
    return AbrirComShell(sArquivo, sParametros);
}

bool BaixarArquivo(const std::wstring& sURL, const std::wstring& sDestino, const LimitesDownload& limites,
                   ResultadoDownload* resultado) {
    ResultadoDownload r = Baixar(sURL, sDestino, limites);
    r.arquivo.reset();  // a plain file from now on, read by its path
    const bool baixado = r.Concluido();
    if (resultado != nullptr) *resultado = std::move(r);
    return baixado;
}

}  // namespace Funcoes
