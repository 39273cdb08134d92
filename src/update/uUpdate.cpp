// The update check.
#include "update/uUpdate.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "common/Funcoes.h"
#include "platform/janelas/Aplicacao.h"
#include "platform/janelas/SegundoPlano.h"
#include "platform/sistema/AoSair.h"
#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Assinatura.h"
#include "platform/sistema/Enderecos.h"
#include "platform/transferencia/Baixar.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Exclusao.h"
#include "platform/sistema/Numeros.h"
#include "platform/sistema/PastaPrivada.h"
#include "platform/sistema/Pastas.h"
#include "platform/janelas/Tela.h"
#include "update/uCausasLocais.h"
#include "update/uConfiguracoes.h"
#include "update/uDesfechos.h"
#include "update/uInstalador.h"
#include "update/uLog.h"
#include "update/uNoComputador.h"
#include "update/uPassos.h"
#include "update/uRegras.h"
#include "update/uRelogio.h"
#include "update/uTextos.h"
#include "update/uVerificacao.h"
#include "update/ufrmAtualizacao.h"

using namespace plataforma;
using namespace uTextos;

namespace uUpdate {

namespace {

using D = uDesfechos::Desfecho;

// The update state: sDiretorio is fixed; the others are set afresh by every check that finds
// a settings file, and two of them change meaning on the way (see their notes).
const std::wstring sDiretorio = uConfiguracoes::kDiretorioBase;  // the base folder, with its "\\"
std::wstring sEndereco;         // server folder + "/", then the installer's URL
std::wstring sArquivo;          // the main program's file name
std::wstring sArquivoVersao;    // the version file's name, here and on the server
std::wstring sDirAtualizacoes;  // where installers are downloaded
std::wstring sInstalador;       // the installer's file name, once the version file named it

// A version file without a valid signature is refused: the build says so, once, at start.
bool exigirAssinatura = false;

// A press of the button while a check runs is ignored: the download window lets messages
// through, and a nested check would delete the files the running one is writing.
bool bVerificando = false;

// What the wait for the computer's lock does meanwhile: the windows answer.
bool Bombear() {
    if (Application.Terminated()) return false;
    Application.ProcessMessages();
    return true;
}

// The version file's step ended before its bytes were read: the log's last line of it,
// written before its box as every end's is.
constexpr wchar_t kVersaoNaoObtida[] = L"Fim da verificação: arquivo de versão não obtido";

// The busy pointer until the end of the caller's scope, also when an error passes.
auto PonteiroOcupado() {
    Screen.SetCursor(TCursor::crHourGlass);
    return AoSair([] { Screen.SetCursor(TCursor::crDefault); });
}

// Why the program ends when the main window was closed.
std::wstring JanelaFechada() {
    return uDesfechos::Log(D::JanelaFechada);
}

}  // namespace

// One download of the installer, from its window's creation to the installer's start.
struct Instalacao {
    Instalacao(std::wstring caminho, std::wstring versao)
        : sCaminho(std::move(caminho)), sVersao(std::move(versao)) {}
    Instalacao(const Instalacao&) = delete;
    Instalacao& operator=(const Instalacao&) = delete;
    ~Instalacao() { Encerrar(); }

    std::wstring sCaminho;
    std::wstring sVersao;
    plataforma::ResultadoDownload download;
    DigestoEmCurso digestos;  // of the bytes as they are written
    HandleArquivo segurado;   // from its check until the shell has started it
    bool manter = false;      // the installer stays on disk: started, or kept for the user

    // The hold let go, the window gone (before any box is shown) and, unless kept, the
    // file deleted: through the handle that held it, or by its name (never through a link)
    // when the hold was lost. Safe to call more than once.
    void Encerrar() noexcept {
        HandleArquivo nosso = segurado ? std::move(segurado) : std::move(download.arquivo);
        download.arquivo.reset();
        if (manter) nosso.reset();
        Application.Release(frmAtualizacao);
        if (manter) return;
        if (nosso)
            ApagarEste(std::move(nosso), sCaminho);
        else
            ApagarArquivo(sCaminho);
    }
};

// What one check holds besides the update state: built when the button is pressed, passed
// down to every step, and let go of all at once when the check ends (the installer first,
// then the folders and the computer's lock).
struct Verificacao {
    uNoComputador::Posse posse{sDiretorio};  // the computer's lock and the folders held
    // The time limits of this check's transfers: the program's own, or the optional key
    // TEMPO_LIMITE (seconds) of the settings file, for support on a slow link.
    LimitesDownload limites;
    std::optional<Digesto256> shaAssinado;  // the installer's SHA-256, from a signed version file
    std::optional<Instalacao> instalacao;   // the installer's download and hold

    // Everything let go (the lock closed, not only let go), before the program ends.
    void Largar() noexcept {
        instalacao.reset();
        posse.FecharTrava();
    }
};

namespace {

// Tells how the check ended (one row of uDesfechos), the one way every end is told: the
// installer let go of as Instalacao::Encerrar says, its window gone; the computer's lock let
// go, so that a box left open blocks no other copy; the log's line; the box the row says.
void Contar(Verificacao& v, D desfecho, const std::wstring& sTexto, const std::wstring& sLog = {}) {
    if (v.instalacao) v.instalacao->Encerrar();
    v.posse.SoltarTrava();
    if (!sLog.empty()) uLog::Registrar(sLog);
    switch (uDesfechos::CaixaDe(desfecho)) {
        case uDesfechos::Caixa::Erro:
            Funcoes::Erro(sTexto);
            break;
        case uDesfechos::Caixa::Informacao:
            Funcoes::Informacao(sTexto);
            break;
        case uDesfechos::Caixa::Nenhuma:
            break;
    }
}
// An end whose text and log line take no values.
void Contar(Verificacao& v, D desfecho) {
    Contar(v, desfecho, uDesfechos::Texto(desfecho), uDesfechos::Log(desfecho));
}
// A failure on this computer, from the system's code: the one way a code reaches its box.
void ContarFalhaLocal(Verificacao& v, const uCausasLocais::FalhaLocal& falha, const std::wstring& sLog = {}) {
    Contar(v, uCausasLocais::DesfechoDe(falha), uCausasLocais::Texto(falha), sLog);
}

// Ends the program at once with exit code 0, without unwinding the running check.
[[noreturn]] void EncerrarPrograma(Verificacao& v, const std::wstring& sMotivo) {
    v.instalacao.reset();
    uLog::Registrar(L"Fim do programa: " + sMotivo);
    v.Largar();
    Application.Terminate();
    ::ExitProcess(0);
}

// Why the program ends when the user stopped: Cancel (or Esc) in the download window, or
// the main window closed; empty when neither.
std::wstring MotivoDaParada(Desfecho desfecho) {
    switch (desfecho) {
        case Desfecho::Cancelado:
            return uDesfechos::Log(D::Cancelado);
        case Desfecho::Encerrado:
            return JanelaFechada();
        case Desfecho::Concluido:
        case Desfecho::Falhou:
            break;
    }
    return {};
}

// The box of a failed transfer of sUrl into sArquivo: a cause on this computer told as such
// (a full disk, a file another program holds); the network's own text when the network is
// the cause the user can act on (a sign-in page, a proxy's password); the server's refusal
// as what it is (a password asked for or refused, access refused); a certificate outside its
// dates as this computer's clock; else the usual one.
void AvisarFalha(Verificacao& v, const ResultadoDownload& r, const std::wstring& sUrl,
                 const std::wstring& sArquivo, D usual) {
    const Transferencia& t = r.transferencia;
    if (r.desfecho == Desfecho::Falhou && t.interrupcao == Interrupcao::FalhaAoGravar) {
        ContarFalhaLocal(v, {t.codigoDeGravacao, TextoDoSistema(t.codigoDeGravacao), sArquivo,
                             t.espacoNecessario, t.espacoLivre});
        return;
    }
    switch (r.aviso) {
        case AvisoDaRede::PaginaDaRede:
            return Contar(v, D::PaginaDaRede);
        case AvisoDaRede::ProxyComSenha:
            return Contar(v, D::ProxyPedeSenha);
        case AvisoDaRede::RelogioErrado:
            return Contar(v, D::RelogioDaRede, uRelogio::TextoDoRelogio(t.cabecalhos.sData));
        case AvisoDaRede::ServidorPedeSenha:
        case AvisoDaRede::AcessoRecusado: {
            const D recusa = r.aviso == AvisoDaRede::AcessoRecusado ? D::ServidorRecusouAcesso
                             : TemCredenciais(sUrl)                 ? D::ServidorRecusouSenha
                                                                    : D::ServidorPedeSenha;
            return Contar(v, recusa, uDesfechos::Texto(recusa, {uTextos::Texto(ServidorDe(sUrl))}));
        }
        case AvisoDaRede::Nenhum:
            break;
    }
    Contar(v, usual);
}

// The download in the window. Empty when the installer came whole; else why the program
// ends, after telling the user when the download failed.
std::wstring BaixarNaJanela(Verificacao& v) {
    Instalacao& inst = *v.instalacao;
    frmAtualizacao->Show();
    uLog::Registrar(L"Instalador: " + sEndereco + L" -> " + inst.sCaminho);
    frmAtualizacao->Limites = uVerificacao::LimitesInstalador(v.limites);
    // The whole file's SHA-256 only when a signed version file names it.
    inst.digestos.ComSha256(v.shaAssinado.has_value());
    frmAtualizacao->Limites.digestos = &inst.digestos;
    inst.download = frmAtualizacao->DoDownload(sEndereco, inst.sCaminho);
    uLog::Registrar(L"Download do instalador: " + inst.download.sRelato);
    if (std::wstring sParada = MotivoDaParada(inst.download.desfecho); !sParada.empty()) return sParada;
    if (inst.download.Concluido()) return {};
    AvisarFalha(v, inst.download, sEndereco, inst.sCaminho, D::InstaladorNaoBaixado);
    return L"o instalador não foi baixado";
}

// The one check of the installer (uInstalador), done aside while the window answers.
// Empty when it may be started; else why the program ends, after telling the user.
std::wstring ConferirNaJanela(Verificacao& v) {
    Instalacao& inst = *v.instalacao;
    uInstalador::Conferencia conferencia;
    std::wstring sFalha;
    DWORD codigoDaFalha = ERROR_SUCCESS;
    frmAtualizacao->ConferindoAssinatura();
    const Desfecho verificado = frmAtualizacao->Aguardar([&] {
        try {
            conferencia =
                uInstalador::ConferirDownload(inst.download, inst.sCaminho, inst.sVersao, inst.segurado,
                                              v.shaAssinado ? &*v.shaAssinado : nullptr, &inst.digestos);
        } catch (const Falha& falha) {
            // A read that failed on this computer for a cause it names (the file in use, say)
            // is told as such; the system's words alone would not say what to do.
            sFalha = falha.Mensagem();
            if (uCausasLocais::DoCodigo(falha.Codigo()) != uCausasLocais::Causa::Outra)
                codigoDaFalha = falha.Codigo();
        } catch (...) {
            sFalha = MensagemDaExcecaoAtual();
        }
    });
    for (const std::wstring& sLinha : conferencia.LinhasDoLog()) uLog::Registrar(sLinha);
    if (std::wstring sParada = MotivoDaParada(verificado); !sParada.empty()) return sParada;
    if (!sFalha.empty() || conferencia.recusa == uInstalador::Recusa::NaoRetido) {
        // Not held, or not checked: a failed download, unless the system's code says the cause
        // is on this computer (another program that opened the finished file).
        const D desfecho = sFalha.empty() ? D::InstaladorNaoRetido : D::InstaladorNaoConferido;
        const std::wstring sLog =
            uDesfechos::Log(desfecho, {uTextos::Texto(sFalha.empty() ? conferencia.sNaoRetido : sFalha)});
        if (const DWORD codigo = sFalha.empty() ? conferencia.codigoNaoRetido : codigoDaFalha;
            codigo != ERROR_SUCCESS)
            ContarFalhaLocal(v, {codigo, TextoDoSistema(codigo), inst.sCaminho}, sLog);
        else
            Contar(v, desfecho, kInstaladorNaoBaixado, sLog);
        return sFalha.empty() ? L"o instalador não foi baixado" : L"o instalador não pôde ser conferido";
    }
    if (conferencia.Aceito()) return {};
    // Deleting a file of gigabytes takes a while too.
    bool apagado = false;
    frmAtualizacao->Aguardar([&] { apagado = uInstalador::Apagar(std::move(inst.segurado), inst.sCaminho); });
    inst.manter = !apagado;  // what could not be deleted is named below
    Contar(v, conferencia.desfecho, conferencia.sErro);
    return conferencia.sRecusa + (apagado ? L", apagado" : L", que não pôde ser apagado: " + inst.sCaminho);
}

// The checked installer started through the shell, still held until the shell has it.
std::wstring IniciarDaJanela(Verificacao& v) {
    Instalacao& inst = *v.instalacao;
    // The file is placed by its name: that name must still lead to the bytes held.
    const std::wstring sOnde = CaminhoFinal(inst.segurado.get(), inst.sCaminho);
    if (!MesmoCaminho(sOnde, inst.sCaminho)) {
        Contar(v, D::InstaladorForaDoLugar, kInstaladorForaDoLugar,
               uDesfechos::Log(D::InstaladorForaDoLugar,
                               {uTextos::Texto(sOnde), uTextos::Texto(inst.sCaminho)}));
        return L"o instalador conferido não estava mais no seu caminho";
    }
    // It starts from a folder made for this start, which only this user may write in and which
    // holds nothing else: whatever lies beside it in the updates folder (a DLL it would load)
    // stays out of it. Held, with the file, until the shell has it.
    std::optional<PastaPrivada> privada;
    HandleArquivo colocado;
    std::wstring sFalha;
    const bool vincular = !v.posse.AtualizacoesAlheia();
    const Desfecho colocar = frmAtualizacao->Aguardar([&] {
        try {
            privada.emplace(PastaPrivada::Criar());
            colocado = privada->Colocar(inst.segurado.get(), inst.sCaminho, sInstalador, vincular);
        } catch (...) {
            sFalha = MensagemDaExcecaoAtual();
        }
    });
    if (std::wstring sParada = MotivoDaParada(colocar); !sParada.empty()) {
        if (privada) privada->Remover(std::move(colocado), sInstalador);
        return sParada;
    }
    if (!sFalha.empty()) {
        inst.manter = true;  // the checked copy stays where the user can see it
        Contar(v, D::SemPastaDeInicio, SemPastaDeInicio(sFalha),
               uDesfechos::Log(D::SemPastaDeInicio, {uTextos::Texto(sFalha)}));
        return L"instalador conferido mas sem pasta de onde iniciá-lo, mantido em " + inst.sCaminho;
    }
    const std::wstring sIniciado = privada->Caminho() + sInstalador;
    uLog::Registrar(L"Instalador iniciado de " + sIniciado);
    // Past this point a Cancel comes too late: the installer is on its way.
    inst.manter = true;
    long long resultado = 0;
    frmAtualizacao->Aguardar([&] { resultado = Funcoes::Executar(sIniciado, L"", privada->Caminho()); });
    inst.Encerrar();
    if (resultado > 32) return uDesfechos::Log(D::InstaladorIniciado);
    privada->Remover(std::move(colocado), sInstalador);
    Contar(v, D::InstaladorNaoIniciado, InstaladorNaoIniciado(inst.sCaminho),
           uDesfechos::Log(D::InstaladorNaoIniciado,
                           {uTextos::Texto(Decimal(resultado)),
                            uTextos::Texto(TextoDoSistema(static_cast<DWORD>(resultado)))}));
    return L"instalador conferido mas não iniciado, mantido em " + inst.sCaminho;
}

// Downloads the installer in the download window and starts it when it is whole, not
// stopped, signed by the pinned publisher and of the version offered (sVersao). Returns
// why the program ends: every way through ends it. The window stays and answers until the
// installer has started: the checks read the whole file, and both they and the start are
// done aside.
std::wstring BaixarEInstalar(Verificacao& v, const std::wstring& sVersao) {
    Application.CreateForm(frmAtualizacao);
    v.instalacao.emplace(sDirAtualizacoes + sInstalador, sVersao);
    const AoSair fim([&v] { v.instalacao->Encerrar(); });
    try {
        if (std::wstring sFim = BaixarNaJanela(v); !sFim.empty()) return sFim;
        if (std::wstring sFim = ConferirNaJanela(v); !sFim.empty()) return sFim;
        return IniciarDaJanela(v);
    } catch (...) {
        uLog::Registrar(L"Erro no download do instalador: " + MensagemDaExcecaoAtual());
        throw;
    }
}

// The end of a hold that was refused (uNoComputador); no box when the program is ending.
void ContarRecusa(Verificacao& v, uNoComputador::Recusa recusa) {
    using uTextos::Texto;
    switch (recusa) {
        case uNoComputador::Recusa::OutraCopia:
            if (!Application.Terminated()) Contar(v, D::OutraCopia);
            return;
        case uNoComputador::Recusa::BaseComEnlace:
            return Contar(v, D::BaseComEnlace, PastaComEnlace(sDiretorio));
        case uNoComputador::Recusa::AtualizacoesComEnlace:
            return Contar(v, D::AtualizacoesComEnlace, PastaComEnlace(sDirAtualizacoes),
                          uDesfechos::Log(D::AtualizacoesComEnlace, {Texto(sDirAtualizacoes)}));
        case uNoComputador::Recusa::AtualizacoesInutil:
            return Contar(v, D::AtualizacoesInutil, PastaInutilizavel(sDirAtualizacoes),
                          uDesfechos::Log(D::AtualizacoesInutil,
                                          {Texto(sDirAtualizacoes), Texto(v.posse.FalhaDaPasta())}));
        case uNoComputador::Recusa::Nenhuma:
            return;
    }
}

// One check from the version file on. Returns why the program ends, or the empty text
// when the check is over and the main window stays.
std::wstring Processar(Verificacao& v) {
    std::wstring sVersao;
    {
        const auto ocupado = PonteiroOcupado();
        if (const auto recusa = v.posse.PastaDeAtualizacoesPronta();
            recusa != uNoComputador::Recusa::Nenhuma) {
            ContarRecusa(v, recusa);
            return {};
        }
        // Only a web server is asked: a share (whose server would be sent the user's network
        // credentials), a file or another scheme is not contacted at all.
        if (!uPassos::HostContatado(sEndereco)) {
            uLog::Registrar(uDesfechos::Log(D::HostRecusado, {uTextos::Texto(sEndereco)}));
            Contar(v, D::HostRecusado, kSemConexao, kVersaoNaoObtida);
            return {};
        }

        // An error reading the copy that came goes on to the default error report.
        const std::wstring& sBase = v.posse.Base();
        const uVerificacao::Resultado r = uVerificacao::Verificar(
            {sEndereco, sArquivo, sBase + sArquivoVersao, sBase, sDirAtualizacoes, v.limites});
        uLog::Registrar(L"Arquivo de versão " + r.sUrlVersao + L": " + r.download.sRelato);
        if (Application.Terminated()) return JanelaFechada();
        if (r.fim == uVerificacao::Fim::ProgramaLongo) {
            // The program's name makes the copy's path (nothing was asked), or the
            // installer's, too long: the setting, not the server.
            const std::wstring sErro = ProgramaLongoDemais(r.download.Concluido() ? sDirAtualizacoes : sBase);
            Contar(
                v, D::ProgramaLongo, sErro,
                uDesfechos::Log(D::ProgramaLongo, {uTextos::Numero(sArquivo.size()), uTextos::Texto(sErro)}));
            return {};
        }
        if (!r.download.Concluido()) {
            uLog::Registrar(kVersaoNaoObtida);
            AvisarFalha(v, r.download, r.sUrlVersao, sBase + sArquivoVersao, D::VersaoNaoObtida);
            return {};
        }
        // The signature before anything the file says is believed; slow (revocation lists),
        // so aside while the main window answers.
        uVerificacao::AssinaturaDaVersao assinatura;
        ExecutarEmSegundoPlano([&] { assinatura = uVerificacao::ConferirAssinatura(r, sArquivoVersao); });
        if (Application.Terminated()) return JanelaFechada();
        uLog::Registrar(L"Assinatura do arquivo de versão: " + assinatura.Descrever());
        v.shaAssinado.reset();
        const uPassos::Fim fim = uPassos::Desfecho(r.fim, assinatura.estado, exigirAssinatura);
        if (fim == uPassos::Fim::AssinaturaRecusada) {
            const D recusa = *uDesfechos::DoPasso(fim, assinatura.estado);
            Contar(v, recusa, assinatura.Erro(), uDesfechos::Log(recusa));
            return {};
        }
        if (assinatura.estado == uVerificacao::Assinatura::Ausente) {
            if (fim == uPassos::Fim::AssinaturaExigida) {
                Contar(v, D::VersaoSemAssinatura);
                return {};
            }
            uLog::Registrar(
                L"Arquivo de versão sem assinatura: aceito (esta versão do programa não a exige)");
        } else {
            v.shaAssinado = assinatura.linhas.sha256;
        }
        const uRegras::OfertaVersao& oferta = r.leitura.oferta;
        sInstalador = oferta.sNomeInstalador;
        sEndereco = oferta.sUrlInstalador;
        sVersao = oferta.sVersao;
        switch (fim) {
            case uVerificacao::Fim::SemVersao:
            case uVerificacao::Fim::ArquivoNaoObtido:
            case uVerificacao::Fim::ProgramaLongo:
            case uVerificacao::Fim::AssinaturaRecusada:
            case uVerificacao::Fim::AssinaturaExigida:
                Contar(v, D::SemVersao);
                return {};
            case uVerificacao::Fim::VersaoComCaracteres:
                Contar(v, D::VersaoComCaracteres, kVersaoInvalida,
                       uDesfechos::Log(D::VersaoComCaracteres, {uTextos::Texto(sVersao)}));
                return {};
            case uVerificacao::Fim::VersaoLonga:
                Contar(v, D::VersaoLonga, kVersaoLonga,
                       uDesfechos::Log(D::VersaoLonga, {uTextos::Numero(sVersao.size())}));
                return {};
            case uVerificacao::Fim::LocalRecusado:
                Contar(v, D::LocalRecusado, kLocalInvalido,
                       uDesfechos::Log(D::LocalRecusado, {uTextos::Texto(oferta.sLocal)}));
                return {};
            case uVerificacao::Fim::Oferta:
                break;
        }

        uLog::Registrar(L"Versão oferecida: " + sVersao);
        v.posse.SoltarTrava();  // another copy may check while the question waits
        const bool sim = Funcoes::Pergunta(TextoPergunta(sVersao), L"S");
        if (Application.Terminated()) return JanelaFechada();
        if (!sim) return uDesfechos::Log(D::RespondeuNao);
        if (v.posse.TomarTrava(Bombear) == uNoComputador::Vez::Ocupada) {
            if (Application.Terminated()) return JanelaFechada();
            Contar(v, D::OutraCopiaDepoisDaPergunta);
            return {};
        }
        v.posse.RegistrarAbandono();
    }
    const auto ocupado = PonteiroOcupado();
    return BaixarEInstalar(v, sVersao);
}

}  // namespace

void VerificarAtualizacao() {
    if (bVerificando) return;
    bVerificando = true;
    const AoSair fimDaVerificacao([] { bVerificando = false; });
    Verificacao v;
    if (const auto recusa = v.posse.TomarAVez(Bombear); recusa != uNoComputador::Recusa::Nenhuma) {
        if (recusa == uNoComputador::Recusa::AtualizacoesComEnlace)
            sDirAtualizacoes = v.posse.DirAtualizacoes();
        ContarRecusa(v, recusa);
        return;
    }
    sDirAtualizacoes = v.posse.DirAtualizacoes();
    // The folders earlier checks started installers from, once those have ended.
    if (const int removidas = RemoverPastasPrivadasAntigas(); removidas > 0) {
        uLog::Registrar(L"Pastas de início anteriores removidas: " + Decimal(removidas));
    }
    const std::wstring sIni = uConfiguracoes::ArquivoEmVigor(v.posse.Base());
    if (sIni.empty()) {
        Contar(v, D::SemConfiguracao, kSemConfiguracao,
               uDesfechos::Log(D::SemConfiguracao, {uTextos::Texto(v.posse.Base())}));
        return;
    }
    const uConfiguracoes::Configuracoes configuracoes = uConfiguracoes::Ler(sIni);
    sEndereco = configuracoes.sEndereco;
    sArquivo = configuracoes.sArquivo;
    uLog::Registrar(L"Verificação iniciada com " + sIni + L": servidor " + sEndereco + L", programa " +
                    sArquivo);
    if (!configuracoes.sAviso.empty()) uLog::Registrar(configuracoes.sAviso);
    v.limites = configuracoes.limites;
    sArquivoVersao = uRegras::NomeArquivoVersao(sArquivo);
    ProcessarAtualizacao(v);
}

void ExigirVersaoAssinada(bool exigir) {
    exigirAssinatura = exigir;
}

void ProcessarAtualizacao(Verificacao& v) {
    const std::wstring sMotivo = Processar(v);
    if (!sMotivo.empty()) EncerrarPrograma(v, sMotivo);
}

}  // namespace uUpdate
