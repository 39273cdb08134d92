// The update check.
#include "update/uUpdate.h"

#include "common/Funcoes.h"
#include "platform/Arquivos.h"
#include "update/uRegras.h"

using namespace plataforma;

namespace uUpdate {

const std::wstring sDiretorio = L"C:\\ZVR\\";
std::wstring sEndereco;
std::wstring sArquivo;
std::wstring sArquivoVersao;
std::wstring sDirAtualizacoes;
std::wstring sInstalador;

void VerificarAtualizacao() {
    const std::wstring sUpdateIni = sDiretorio + L"update.ini";
    const std::wstring sConfigIni = sDiretorio + L"config.ini";
    if (ArquivoExiste(sUpdateIni)) {
        sEndereco = Funcoes::LerIni(sUpdateIni, L"UPDATE", L"HOST") + L"/";
        sArquivo = Funcoes::LerIni(sUpdateIni, L"UPDATE", L"FILE");
    } else if (ArquivoExiste(sConfigIni)) {
        sEndereco = Funcoes::LerIni(sConfigIni, L"UPDATE", L"HOST") + L"/";
        sArquivo = L"Quarvo.exe";
    } else {
        Funcoes::Erro(
            L"N\u00e3o foi poss\u00edvel encontrar o arquivo de configura\u00e7\u00e3o da atualiza\u00e7\u00e3o!");
        return;
    }
    sArquivoVersao = uRegras::NomeArquivoVersao(sArquivo);
    sDirAtualizacoes = sDiretorio + L"Atualizacoes\\";
    sInstalador = uRegras::Radical(sArquivo);
    ProcessarAtualizacao();
}

void ProcessarAtualizacao() {
    // The run from the version file to the installer comes with the download window.
}

}  // namespace uUpdate
