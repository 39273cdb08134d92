// The update check.
#include "update/uUpdate.h"

#include <windows.h>

#include "common/Funcoes.h"
#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Assinatura.h"
#include "platform/DownloadUrl.h"
#include "platform/Erros.h"
#include "platform/Numeros.h"
#include "platform/Tela.h"
#include "platform/Thread.h"
#include "update/uArquivoVersao.h"
#include "update/uConfiguracoes.h"
#include "update/uInstalador.h"
#include "update/uLog.h"
#include "update/uTextos.h"
#include "update/uRegras.h"
#include "update/ufrmAtualizacao.h"

using namespace plataforma;
using namespace uTextos;

namespace uUpdate {

const std::wstring sDiretorio = uConfiguracoes::kDiretorioBase;
std::wstring sEndereco;
std::wstring sArquivo;
std::wstring sArquivoVersao;
std::wstring sDirAtualizacoes;
std::wstring sInstalador;

namespace {

// A press of the button while a check runs is ignored: the download window lets messages
// through, and a nested check would delete the files the running one is writing.
bool bVerificando = false;

class VerificacaoEmAndamento {
public:
    VerificacaoEmAndamento() { bVerificando = true; }
    ~VerificacaoEmAndamento() { bVerificando = false; }
    VerificacaoEmAndamento(const VerificacaoEmAndamento&) = delete;
    VerificacaoEmAndamento& operator=(const VerificacaoEmAndamento&) = delete;
};

// The busy pointer until the end of the scope, also when an error passes.
class PonteiroOcupado {
public:
    PonteiroOcupado() { Screen.SetCursor(TCursor::crHourGlass); }
    ~PonteiroOcupado() { Screen.SetCursor(TCursor::crDefault); }
    PonteiroOcupado(const PonteiroOcupado&) = delete;
    PonteiroOcupado& operator=(const PonteiroOcupado&) = delete;
};

// The time limits of this check's transfers: the program's own, or the optional key
// TEMPO_LIMITE (seconds) of the settings file, for support on a slow link.
LimitesDownload limites;

// Ends the program at once with exit code 0, without unwinding the running check.
[[noreturn]] void EncerrarPrograma(const std::wstring& sMotivo) {
    uLog::Registrar(L"Fim do programa: " + sMotivo);
    Application.Terminate();
    ::ExitProcess(0);
}

// Closing the main window at any moment of a check is a Cancel of the whole check.
void EncerrarSeFechado() {
    if (Application.Terminated()) EncerrarPrograma(L"a janela principal foi fechada");
}

// A Cancel (or the main window closed) at any moment until the installer is started stops
// it: the file goes and the program ends.
void EncerrarSeCancelado(const std::wstring& sCaminho) {
    if (!frmAtualizacao->Parar && !Application.Terminated()) return;
    ApagarArquivo(sCaminho);
    EncerrarPrograma(frmAtualizacao->Parar ? L"download cancelado pelo usuário"
                                           : L"a janela principal foi fechada");
}

// Downloads the installer in the download window and starts it when it is whole, not
// cancelled, signed by the pinned publisher and of the version offered (sVersao). Every
// way through ends the program. The window stays and answers until the installer has
// started: the checks read the whole file, and both they and the start are done on a
// thread of their own. From its check until the shell has started it, the installer is
// held open for reading only, so no one can change, move or delete it in between.
[[noreturn]] void BaixarEInstalar(const std::wstring& sVersao) {
    Application.CreateForm(frmAtualizacao);
    const std::wstring sCaminho = sDirAtualizacoes + sInstalador;
    try {
        frmAtualizacao->Show();
        if (ArquivoExiste(sCaminho)) ApagarArquivo(sCaminho);
        uLog::Registrar(L"Instalador: " + sEndereco + L" -> " + sCaminho);
        frmAtualizacao->Limites = limites;
        const bool baixado = frmAtualizacao->DoDownload(sEndereco, sCaminho);
        uLog::Registrar(L"Download do instalador: " + frmAtualizacao->sRelato);
        EncerrarSeCancelado(sCaminho);
        if (!baixado) {
            Application.Release(frmAtualizacao);
            ApagarArquivo(sCaminho);
            Funcoes::Informacao(kInstaladorNaoBaixado);
            EncerrarPrograma(L"o instalador não foi baixado");
        }
        HandleArquivo segurado;
        uInstalador::Conferencia conferencia;
        std::wstring sFalha;
        ExecutarEmSegundoPlano([&] {
            try {
                conferencia = uInstalador::Conferir(sCaminho, sVersao, segurado);
            } catch (...) {
                sFalha = MensagemDaExcecaoAtual();
            }
        });
        if (!conferencia.sLogAssinatura.empty()) uLog::Registrar(conferencia.sLogAssinatura);
        if (!conferencia.sLogVersao.empty()) uLog::Registrar(conferencia.sLogVersao);
        if (!sFalha.empty()) {
            // Not held, not checked: a failed download.
            uLog::Registrar(L"O instalador não pôde ser conferido: " + sFalha);
            Application.Release(frmAtualizacao);
            ApagarArquivo(sCaminho);
            Funcoes::Informacao(kInstaladorNaoBaixado);
            EncerrarPrograma(L"o instalador não pôde ser conferido");
        }
        if (frmAtualizacao->Parar || Application.Terminated()) segurado.reset();
        EncerrarSeCancelado(sCaminho);
        if (!conferencia.aceito) {
            segurado.reset();
            // Deleting a file of gigabytes takes a while too.
            bool apagado = false;
            ExecutarEmSegundoPlano([&] { apagado = uInstalador::Apagar(sCaminho); });
            Application.Release(frmAtualizacao);
            Funcoes::Erro(conferencia.sErro);
            const VereditoAssinatura& assinatura = conferencia.assinatura;
            EncerrarPrograma(std::wstring(assinatura.confiavel      ? L"instalador de outra versão"
                                          : assinatura.cadeiaValida ? L"instalador de outro editor"
                                                                    : L"instalador sem assinatura confiável") +
                             (apagado ? L", apagado" : L", que não pôde ser apagado: " + sCaminho));
        }
        // Past this point a Cancel comes too late: the installer is on its way.
        long long resultado = 0;
        ExecutarEmSegundoPlano([&] { resultado = Funcoes::Executar(sCaminho, L""); });
        segurado.reset();  // only once the shell has it
        Application.Release(frmAtualizacao);
        if (resultado <= 32) {
            uLog::Registrar(L"O instalador não pôde ser iniciado: ShellExecute devolveu " + Decimal(resultado) +
                            L" (" + TextoDoSistema(static_cast<DWORD>(resultado)) + L")");
            Funcoes::Informacao(InstaladorNaoIniciado(sCaminho));
            EncerrarPrograma(L"instalador conferido mas não iniciado, mantido em " + sCaminho);
        }
    } catch (...) {
        Application.Release(frmAtualizacao);
        ApagarArquivo(sCaminho);
        uLog::Registrar(L"Erro no download do instalador: " + MensagemDaExcecaoAtual());
        throw;
    }
    EncerrarPrograma(L"instalador iniciado");
}

// The updates folder, made when missing. False, after telling the user, when it cannot
// be used: nothing is downloaded then.
bool PastaDeAtualizacoesPronta() {
    if (DiretorioExiste(sDirAtualizacoes)) return true;
    DWORD erro = ERROR_SUCCESS;
    if (!CriarDiretorio(sDirAtualizacoes)) erro = ::GetLastError();
    if (DiretorioExiste(sDirAtualizacoes)) return true;
    uLog::Registrar(L"A pasta " + sDirAtualizacoes + L" não pode ser usada: " + TextoDoSistema(erro));
    Funcoes::Erro(PastaInutilizavel(sDirAtualizacoes));
    return false;
}

}  // namespace

void VerificarAtualizacao() {
    if (bVerificando) return;
    const VerificacaoEmAndamento emAndamento;
    uLog::DefinirPasta(sDiretorio + L"Atualizacoes\\");
    const std::wstring sIni = uConfiguracoes::ArquivoEmVigor(sDiretorio);
    if (sIni.empty()) {
        uLog::Registrar(L"Verificação sem arquivo de configuração em " + sDiretorio);
        Funcoes::Erro(kSemConfiguracao);
        return;
    }
    const uConfiguracoes::Configuracoes configuracoes = uConfiguracoes::Ler(sIni);
    sEndereco = configuracoes.sEndereco;
    sArquivo = configuracoes.sArquivo;
    uLog::Registrar(L"Verificação iniciada com " + sIni + L": servidor " + sEndereco +
                    L", programa " + sArquivo);
    if (!configuracoes.sAviso.empty()) uLog::Registrar(configuracoes.sAviso);
    limites = configuracoes.limites;
    sArquivoVersao = uRegras::NomeArquivoVersao(sArquivo);
    sDirAtualizacoes = sDiretorio + L"Atualizacoes\\";
    sInstalador = uRegras::Radical(sArquivo);
    ProcessarAtualizacao();
}

void ProcessarAtualizacao() {
    std::wstring sVersao;
    {
        const PonteiroOcupado ocupado;
        const std::wstring sVersaoLocal = sDiretorio + sArquivoVersao;
        if (ArquivoExiste(sVersaoLocal)) ApagarArquivo(sVersaoLocal);
        if (!PastaDeAtualizacoesPronta()) return;

        const std::wstring sUrlVersao = sEndereco + sArquivoVersao;
        LimitesDownload limitesVersao = limites;
        limitesVersao.bytes = uArquivoVersao::kLimiteArquivoVersao;
        std::wstring sRelato;
        const bool baixado = Funcoes::BaixarArquivo(sUrlVersao, sVersaoLocal, limitesVersao, &sRelato);
        uLog::Registrar(L"Arquivo de versão " + sUrlVersao + L": " + sRelato);
        EncerrarSeFechado();
        if (!baixado) {
            Funcoes::Informacao(kSemConexao);
            uLog::Registrar(L"Fim da verificação: arquivo de versão não obtido");
            return;
        }

        // An error opening or reading the copy goes on to the default error report.
        const uRegras::OfertaVersao oferta = uArquivoVersao::Ler(sVersaoLocal, sInstalador);
        sVersao = oferta.sVersao;
        sInstalador = oferta.sNomeInstalador;
        sEndereco = oferta.sUrlInstalador;

        if (sVersao.empty()) {
            uLog::Registrar(L"Fim da verificação: nenhuma versão oferecida");
            return;
        }
        // The server's text names a file here: it must not be able to steer the path.
        switch (uRegras::AvaliarVersao(sVersao, sInstalador, sDirAtualizacoes)) {
            case uRegras::VersaoRecusada::Caracteres:
                uLog::Registrar(L"Versão recusada (caracteres de caminho): " + sVersao);
                Funcoes::Erro(kVersaoInvalida);
                return;
            case uRegras::VersaoRecusada::LongaDemais:
                uLog::Registrar(L"Versão recusada (longa demais, " + Decimal(sVersao.size()) +
                                L" caracteres)");
                Funcoes::Erro(kVersaoLonga);
                return;
            case uRegras::VersaoRecusada::Nenhuma:
                break;
        }

        // Only from the web: a file, drive or share location would be read or started
        // locally, and a share is sent the user's network credentials before any check.
        if (!uRegras::LocalDownloadPermitido(oferta.sLocal)) {
            uLog::Registrar(L"Local de download recusado (só http:// e https://): \"" + oferta.sLocal + L"\"");
            Funcoes::Erro(kLocalInvalido);
            return;
        }

        uLog::Registrar(L"Versão oferecida: " + sVersao);
        const bool sim = Funcoes::Pergunta(TextoPergunta(sVersao), L"S");
        EncerrarSeFechado();
        if (!sim) EncerrarPrograma(L"o usuário respondeu Não");
    }
    const PonteiroOcupado ocupado;
    BaixarEInstalar(sVersao);
}

}  // namespace uUpdate
