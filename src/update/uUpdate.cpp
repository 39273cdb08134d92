// The update check.
#include "update/uUpdate.h"

#include <windows.h>

#include "common/Funcoes.h"
#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Assinatura.h"
#include "platform/Baixar.h"
#include "platform/Erros.h"
#include "platform/Numeros.h"
#include "platform/Tela.h"
#include "update/uConfiguracoes.h"
#include "update/uInstalador.h"
#include "update/uLog.h"
#include "update/uRegras.h"
#include "update/uTextos.h"
#include "update/uVerificacao.h"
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

const std::wstring kJanelaFechada = L"a janela principal foi fechada";

// Ends the program at once with exit code 0, without unwinding the running check.
[[noreturn]] void EncerrarPrograma(const std::wstring& sMotivo) {
    uLog::Registrar(L"Fim do programa: " + sMotivo);
    Application.Terminate();
    ::ExitProcess(0);
}

// Why the program ends when the user stopped: Cancel (or Esc) in the download window, or
// the main window closed; empty when neither.
std::wstring MotivoDaParada(Desfecho desfecho) {
    switch (desfecho) {
        case Desfecho::Cancelado:
            return L"download cancelado pelo usuário";
        case Desfecho::Encerrado:
            return kJanelaFechada;
        case Desfecho::Concluido:
        case Desfecho::Falhou:
            break;
    }
    return {};
}

// The box of a failed transfer: its own text when the network is the cause the user can
// act on (a sign-in page, a proxy's password), else the usual one.
const std::wstring& TextoDaFalha(AvisoDaRede aviso, const std::wstring& sUsual) {
    switch (aviso) {
        case AvisoDaRede::PaginaDaRede:
            return kPaginaDaRede;
        case AvisoDaRede::ProxyComSenha:
            return kProxyPedeSenha;
        case AvisoDaRede::Nenhum:
            break;
    }
    return sUsual;
}

// Downloads the installer in the download window and starts it when it is whole, not
// stopped, signed by the pinned publisher and of the version offered (sVersao). Returns
// why the program ends: every way through ends it. The window stays and answers until the
// installer has started: the checks read the whole file, and both they and the start are
// done aside. From its check until the shell has started it, the installer is held open
// for reading only, so no one can change, move or delete it in between.
std::wstring BaixarEInstalar(const std::wstring& sVersao) {
    Application.CreateForm(frmAtualizacao);
    const std::wstring sCaminho = sDirAtualizacoes + sInstalador;
    try {
        frmAtualizacao->Show();
        uLog::Registrar(L"Instalador: " + sEndereco + L" -> " + sCaminho);
        frmAtualizacao->Limites = limites;
        frmAtualizacao->Limites.tentativas = uVerificacao::kTentativasInstalador;
        ResultadoDownload download = frmAtualizacao->DoDownload(sEndereco, sCaminho);
        uLog::Registrar(L"Download do instalador: " + download.sRelato);
        if (const std::wstring sParada = MotivoDaParada(download.desfecho); !sParada.empty()) return sParada;
        // Held since its creation; from now on for reading only, so that the installer can
        // read itself once started, and still no one can change, move or delete it until
        // the shell has started it. What cannot be held so, or is not the length announced,
        // is a failed download.
        HandleArquivo segurado;
        if (download.Concluido()) {
            try {
                segurado = SomenteLeitura(std::move(download.arquivo), sCaminho);
                const long long esperado = TamanhoEsperado(download.transferencia);
                const unsigned long long tamanho = TamanhoAberto(segurado.get(), sCaminho);
                if (esperado >= 0 && tamanho != static_cast<unsigned long long>(esperado)) {
                    throw Falha(L"O instalador retido tem " + Decimal(tamanho) + L" bytes, não os " +
                                Decimal(esperado) + L" anunciados");
                }
            } catch (const Falha& falha) {
                uLog::Registrar(L"Instalador não retido: " + falha.Mensagem());
                segurado.reset();
                download.desfecho = Desfecho::Falhou;
            }
        }
        if (!download.Concluido()) {
            ApagarArquivo(sCaminho);
            Application.Release(frmAtualizacao);
            Funcoes::Informacao(TextoDaFalha(download.aviso, kInstaladorNaoBaixado));
            return L"o instalador não foi baixado";
        }
        // The checks go through the held file.
        uInstalador::Conferencia conferencia;
        std::wstring sFalha;
        const Desfecho verificado = frmAtualizacao->Aguardar([&] {
            try {
                conferencia = uInstalador::Conferir(sCaminho, sVersao, segurado);
            } catch (...) {
                sFalha = MensagemDaExcecaoAtual();
            }
        });
        for (const std::wstring& sLinha : conferencia.LinhasDoLog()) uLog::Registrar(sLinha);
        if (const std::wstring sParada = MotivoDaParada(verificado); !sParada.empty()) {
            segurado.reset();
            ApagarArquivo(sCaminho);
            return sParada;
        }
        if (!sFalha.empty()) {
            // Not held, not checked: a failed download.
            uLog::Registrar(L"O instalador não pôde ser conferido: " + sFalha);
            segurado.reset();
            Application.Release(frmAtualizacao);
            ApagarArquivo(sCaminho);
            Funcoes::Informacao(kInstaladorNaoBaixado);
            return L"o instalador não pôde ser conferido";
        }
        if (!conferencia.aceito) {
            segurado.reset();
            // Deleting a file of gigabytes takes a while too.
            bool apagado = false;
            frmAtualizacao->Aguardar([&] { apagado = uInstalador::Apagar(sCaminho); });
            Application.Release(frmAtualizacao);
            Funcoes::Erro(conferencia.sErro);
            return conferencia.sRecusa + (apagado ? L", apagado" : L", que não pôde ser apagado: " + sCaminho);
        }
        // Past this point a Cancel comes too late: the installer is on its way.
        long long resultado = 0;
        frmAtualizacao->Aguardar([&] { resultado = Funcoes::Executar(sCaminho, L""); });
        segurado.reset();  // only once the shell has it
        Application.Release(frmAtualizacao);
        if (resultado <= 32) {
            uLog::Registrar(L"O instalador não pôde ser iniciado: ShellExecute devolveu " + Decimal(resultado) +
                            L" (" + TextoDoSistema(static_cast<DWORD>(resultado)) + L")");
            Funcoes::Informacao(InstaladorNaoIniciado(sCaminho));
            return L"instalador conferido mas não iniciado, mantido em " + sCaminho;
        }
    } catch (...) {
        Application.Release(frmAtualizacao);
        ApagarArquivo(sCaminho);
        uLog::Registrar(L"Erro no download do instalador: " + MensagemDaExcecaoAtual());
        throw;
    }
    return L"instalador iniciado";
}

// The updates folder, made when missing. False, after telling the user, when it cannot
// be used: nothing is downloaded then.
bool PastaDeAtualizacoesPronta() {
    try {
        GarantirDiretorio(sDirAtualizacoes);
        return true;
    } catch (const Falha& falha) {
        uLog::Registrar(L"A pasta " + sDirAtualizacoes + L" não pode ser usada: " + falha.Mensagem());
    }
    Funcoes::Erro(PastaInutilizavel(sDirAtualizacoes));
    return false;
}

// One check from the version file on. Returns why the program ends, or the empty text
// when the check is over and the main window stays.
std::wstring Processar() {
    std::wstring sVersao;
    {
        const PonteiroOcupado ocupado;
        if (!PastaDeAtualizacoesPronta()) return {};
        // Only a web server is asked: a share (whose server would be sent the user's network
        // credentials), a file or another scheme is not contacted at all.
        if (!uRegras::EnderecoHttp(sEndereco)) {
            uLog::Registrar(L"HOST recusado (só http:// e https://): \"" + sEndereco + L"\"; nada foi contatado");
            Funcoes::Informacao(kSemConexao);
            uLog::Registrar(L"Fim da verificação: arquivo de versão não obtido");
            return {};
        }

        // An error reading the copy that came goes on to the default error report.
        const uVerificacao::Resultado r = uVerificacao::Verificar(
            {sEndereco, sArquivo, sDiretorio + sArquivoVersao, sDirAtualizacoes, limites});
        uLog::Registrar(L"Arquivo de versão " + r.sUrlVersao + L": " + r.download.sRelato);
        if (Application.Terminated()) return kJanelaFechada;
        if (!r.download.Concluido()) {
            Funcoes::Informacao(TextoDaFalha(r.download.aviso, kSemConexao));
            uLog::Registrar(L"Fim da verificação: arquivo de versão não obtido");
            return {};
        }
        sInstalador = r.oferta.sNomeInstalador;
        sEndereco = r.oferta.sUrlInstalador;
        sVersao = r.oferta.sVersao;
        switch (r.fim) {
            case uVerificacao::Fim::SemVersao:
            case uVerificacao::Fim::ArquivoNaoObtido:
                uLog::Registrar(L"Fim da verificação: nenhuma versão oferecida");
                return {};
            case uVerificacao::Fim::VersaoComCaracteres:
                uLog::Registrar(L"Versão recusada (caracteres de caminho): " + sVersao);
                Funcoes::Erro(kVersaoInvalida);
                return {};
            case uVerificacao::Fim::VersaoLonga:
                uLog::Registrar(L"Versão recusada (longa demais, " + Decimal(sVersao.size()) +
                                L" caracteres)");
                Funcoes::Erro(kVersaoLonga);
                return {};
            case uVerificacao::Fim::LocalRecusado:
                uLog::Registrar(L"Local de download recusado (só http:// e https://): \"" + r.oferta.sLocal +
                                L"\"");
                Funcoes::Erro(kLocalInvalido);
                return {};
            case uVerificacao::Fim::Oferta:
                break;
        }

        uLog::Registrar(L"Versão oferecida: " + sVersao);
        const bool sim = Funcoes::Pergunta(TextoPergunta(sVersao), L"S");
        if (Application.Terminated()) return kJanelaFechada;
        if (!sim) return L"o usuário respondeu Não";
    }
    const PonteiroOcupado ocupado;
    return BaixarEInstalar(sVersao);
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
    uLog::Registrar(L"Verificação iniciada com " + sIni + L": servidor " + sEndereco + L", programa " +
                    sArquivo);
    if (!configuracoes.sAviso.empty()) uLog::Registrar(configuracoes.sAviso);
    limites = configuracoes.limites;
    sArquivoVersao = uRegras::NomeArquivoVersao(sArquivo);
    sDirAtualizacoes = sDiretorio + L"Atualizacoes\\";
    sInstalador = uRegras::Radical(sArquivo);
    ProcessarAtualizacao();
}

void ProcessarAtualizacao() {
    const std::wstring sMotivo = Processar();
    if (!sMotivo.empty()) EncerrarPrograma(sMotivo);
}

}  // namespace uUpdate
