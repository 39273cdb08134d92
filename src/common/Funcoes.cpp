// INI reading, shell opening and the plain download: the part of Funcoes that needs no
// window (its message boxes are in FuncoesCaixas.cpp), so a console program links it alone.
#include "common/Funcoes.h"

#include <utility>

#include "platform/sistema/Ascii.h"
#include "platform/sistema/ArquivoIni.h"
#include "platform/transferencia/Baixar.h"
#include "platform/sistema/Shell.h"

using namespace plataforma;

namespace Funcoes {

std::wstring LerIni(const std::wstring& sArquivo, const std::wstring& sSecao, const std::wstring& sChave) {
    const TIniFile ini(sArquivo);
    return ini.ReadString(ascii::Maiusculas(sSecao), ascii::Maiusculas(sChave), L"");
}

long long Executar(const std::wstring& sArquivo, const std::wstring& sParametros,
                   const std::wstring& sPasta) {
    return AbrirComShell(sArquivo, sParametros, sPasta);
}

bool BaixarArquivo(const std::wstring& sURL, const std::wstring& sDestino, const LimitesDownload& limites,
                   ResultadoDownload* resultado) {
    ResultadoDownload r = Baixar(sURL, sDestino, limites);
    const bool baixado = r.Concluido();
    if (resultado != nullptr) *resultado = std::move(r);
    return baixado;
}

}  // namespace Funcoes
