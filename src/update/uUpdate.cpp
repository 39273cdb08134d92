// The update check.
#include "update/uUpdate.h"

#include <windows.h>

#include "common/Funcoes.h"
#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Assinatura.h"
#include "platform/Tela.h"
#include "platform/Texto.h"
#include "update/uRegras.h"
#include "update/ufrmAtualizacao.h"

using namespace plataforma;

namespace uUpdate {

const std::wstring sDiretorio = L"C:\\ZVR\\";
std::wstring sEndereco;
std::wstring sArquivo;
std::wstring sArquivoVersao;
std::wstring sDirAtualizacoes;
std::wstring sInstalador;

namespace {

// A press of the button while a check runs is ignored: the download window lets messages
// through, and a nested check would delete the files the running one is writing.
bool bVerificando = false;

class CheckEmAndamento {
public:
    CheckEmAndamento() { bVerificando = true; }
    ~CheckEmAndamento() { bVerificando = false; }
    CheckEmAndamento(const CheckEmAndamento&) = delete;
    CheckEmAndamento& operator=(const CheckEmAndamento&) = delete;
};

// The busy pointer until the end of the scope, also when an error passes.
class PonteiroOcupado {
public:
    PonteiroOcupado() { Screen.SetCursor(TCursor::crHourGlass); }
    ~PonteiroOcupado() { Screen.SetCursor(TCursor::crDefault); }
    PonteiroOcupado(const PonteiroOcupado&) = delete;
    PonteiroOcupado& operator=(const PonteiroOcupado&) = delete;
};

const std::wstring kSemConexao =
    L"N\u00e3o foi poss\u00edvel verificar se existem atualiza\u00e7\u00f5es dispon\u00edveis! "
    L"Verifique sua conex\u00e3o de internet e tente novamente, caso o problema persista, "
    L"entre em contato com o suporte t\u00e9cnico.";

const std::wstring kVersaoInvalida =
    L"A vers\u00e3o informada pelo servidor de atualiza\u00e7\u00e3o cont\u00e9m caracteres que "
    L"n\u00e3o podem fazer parte de um nome de arquivo, por isso a atualiza\u00e7\u00e3o n\u00e3o "
    L"foi baixada. Entre em contato com o suporte t\u00e9cnico.";

const std::wstring kSemAssinatura =
    L"O instalador baixado n\u00e3o possui uma assinatura digital v\u00e1lida de um editor "
    L"confi\u00e1vel e, por seguran\u00e7a, n\u00e3o foi executado. Entre em contato com o "
    L"suporte t\u00e9cnico.";

// Ends the program at once with exit code 0, without unwinding the running check.
[[noreturn]] void EncerrarPrograma() {
    Application.Terminate();
    ::ExitProcess(0);
}

// Downloads the installer in the download window and starts it when it is whole, not
// cancelled and signed by a trusted publisher. Every way through ends the program.
[[noreturn]] void BaixarEInstalar() {
    Application.CreateForm(frmAtualizacao);
    try {
        frmAtualizacao->Show();
        const std::wstring sCaminho = sDirAtualizacoes + sInstalador;
        if (ArquivoExiste(sCaminho)) ApagarArquivo(sCaminho);
        const bool baixado = frmAtualizacao->DoDownload(sEndereco, sCaminho);
        // A Cancel after the last progress notification still stops the installer.
        if (baixado && !frmAtualizacao->Parar) {
            if (AssinaturaConfiavel(sCaminho)) {
                Funcoes::Executar(sCaminho, L"");
            } else {
                ApagarArquivo(sCaminho);
                Funcoes::Erro(kSemAssinatura);
            }
        } else {
            ApagarArquivo(sCaminho);
        }
    } catch (...) {
        Application.Release(frmAtualizacao);
        throw;
    }
    EncerrarPrograma();
}

}  // namespace

void VerificarAtualizacao() {
    if (bVerificando) return;
    const CheckEmAndamento emAndamento;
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
    {
        const PonteiroOcupado ocupado;
        const std::wstring sVersaoLocal = sDiretorio + sArquivoVersao;
        if (ArquivoExiste(sVersaoLocal)) ApagarArquivo(sVersaoLocal);
        if (!DiretorioExiste(sDirAtualizacoes)) CriarDiretorio(sDirAtualizacoes);

        if (!Funcoes::BaixarArquivo(sEndereco + sArquivoVersao, sVersaoLocal)) {
            Funcoes::Informacao(kSemConexao);
            return;
        }

        // An error opening or reading the copy goes on to the default error report.
        const uRegras::LinhasVersao linhas = uRegras::PrimeirasDuasLinhas(LerBytes(sVersaoLocal));
        sEndereco = uRegras::LocalDownload(DecodificarAnsi(linhas.sLinha1));
        const std::wstring sVersao = uRegras::TextoVersao(DecodificarAnsi(linhas.sLinha2));
        sInstalador = uRegras::NomeInstalador(sInstalador, sVersao);
        sEndereco = uRegras::UrlInstalador(sEndereco, sInstalador);

        if (sVersao.empty()) return;
        // The server's text names a file here: it must not be able to steer the path.
        if (!uRegras::NomeArquivoSimples(sInstalador)) {
            Funcoes::Erro(kVersaoInvalida);
            return;
        }

        if (!Funcoes::Pergunta(uRegras::TextoPergunta(sVersao), L"S")) EncerrarPrograma();
    }
    const PonteiroOcupado ocupado;
    BaixarEInstalar();
}

}  // namespace uUpdate
