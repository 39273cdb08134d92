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
#include "update/uInstalador.h"
#include "update/uLog.h"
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

// The update state: sDiretorio is fixed; the others are set afresh by every check that finds
// a settings file, and two of them change meaning on the way (see their notes).
const std::wstring sDiretorio = uConfiguracoes::kDiretorioBase;  // the base folder, with its "\\"
std::wstring sBase;      // where the held base folder is (sDiretorio, or an administrator's link's target)
std::wstring sEndereco;  // server folder + "/", then the installer's URL
std::wstring sArquivo;   // the main program's file name
std::wstring sArquivoVersao;    // the version file's name, here and on the server
bool exigirAssinatura = false;  // a version file without a valid signature is refused (the build says)
std::optional<Digesto256> shaAssinado;  // the installer's SHA-256, from a signed version file
std::wstring sDirAtualizacoes;          // where installers are downloaded
std::wstring sInstalador;               // the installer's file name, once the version file named it

// The time limits of this check's transfers: the program's own, or the optional key
// TEMPO_LIMITE (seconds) of the settings file, for support on a slow link.
LimitesDownload limites;

// A press of the button while a check runs is ignored: the download window lets messages
// through, and a nested check would delete the files the running one is writing.
bool bVerificando = false;

// The computer's lock (see TomarAVez), held only while this check writes or starts files,
// never while a box waits for the user. Let go before the program ends, so that a copy that
// waits for it never reads a clean end as an abandoned one. Empty when it could not be opened.
std::optional<Exclusao> vez;
// How long a copy that finds it taken waits for it, its window answering, before its box.
constexpr ULONGLONG kEsperaDaVezMs = 5000;
constexpr wchar_t kTravaAbandonada[] =
    L"A verificação anterior não liberou a trava do computador: o programa foi encerrado no meio dela";

// The base folder and its updates folder, held from before the version file is fetched until
// the installer has started, so that no other account renames or re-points them meanwhile.
// The base folder may be a link an administrator made (moved to another drive): it is
// followed once, and every path below goes through where it led. The updates folder is
// never used through a link.
PastaSegurada base;
PastaSegurada atualizacoes;
// The updates folder is another's (an owner or a permission not the program's): the
// installer is copied out of it, never linked, to start from a folder of its own.
bool bAtualizacoesAlheia = false;

// The boxes of a check: the computer's lock is let go first, so that a box left open blocks
// no other copy.
void Erro(const std::wstring& sTexto) {
    if (vez) vez->Soltar();
    Funcoes::Erro(sTexto);
}
void Informacao(const std::wstring& sTexto) {
    if (vez) vez->Soltar();
    Funcoes::Informacao(sTexto);
}

// Takes the computer's lock for what follows, waiting for it up to kEsperaDaVezMs while the
// windows answer. False when another copy still holds it then (or the program is ending).
bool TomarTrava() {
    if (!vez) return true;  // it could not be opened: the share modes keep the files whole
    const ULONGLONG fim = ::GetTickCount64() + kEsperaDaVezMs;
    for (;;) {
        try {
            if (vez->Tomar()) return true;
        } catch (const Falha& falha) {
            uLog::Registrar(L"Verificação sem a trava do computador: " + falha.Mensagem());
            vez.reset();
            return true;
        }
        if (::GetTickCount64() >= fim || Application.Terminated()) return false;
        Application.ProcessMessages();
        ::Sleep(50);
    }
}

// The busy pointer until the end of the caller's scope, also when an error passes.
auto PonteiroOcupado() {
    Screen.SetCursor(TCursor::crHourGlass);
    return AoSair([] { Screen.SetCursor(TCursor::crDefault); });
}

constexpr wchar_t kJanelaFechada[] = L"a janela principal foi fechada";

// Ends the program at once with exit code 0, without unwinding the running check.
[[noreturn]] void EncerrarPrograma(const std::wstring& sMotivo) {
    uLog::Registrar(L"Fim do programa: " + sMotivo);
    vez.reset();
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

// The box of a failed transfer of sUrl into sArquivo: a cause on this computer told as such
// (a full disk, a file another program holds); the network's own text when the network is
// the cause the user can act on (a sign-in page, a proxy's password); the server's refusal
// as what it is (a password asked for or refused, access refused); a certificate outside its
// dates as this computer's clock; else the usual one.
void AvisarFalha(const ResultadoDownload& r, const std::wstring& sUrl, const std::wstring& sArquivo,
                 const std::wstring& sUsual) {
    const Transferencia& t = r.transferencia;
    if (r.desfecho == Desfecho::Falhou && t.interrupcao == Interrupcao::FalhaAoGravar) {
        Erro(uCausasLocais::Texto({t.codigoDeGravacao, TextoDoSistema(t.codigoDeGravacao), sArquivo,
                                   t.espacoNecessario, t.espacoLivre}));
        return;
    }
    switch (r.aviso) {
        case AvisoDaRede::PaginaDaRede:
            Informacao(kPaginaDaRede);
            return;
        case AvisoDaRede::ProxyComSenha:
            Informacao(kProxyPedeSenha);
            return;
        case AvisoDaRede::RelogioErrado:
            Informacao(uRelogio::TextoDoRelogio(t.cabecalhos.sData));
            return;
        case AvisoDaRede::ServidorPedeSenha:
        case AvisoDaRede::AcessoRecusado:
            Informacao(ServidorRecusou(r.aviso == AvisoDaRede::AcessoRecusado
                                           ? RecusaDoServidor::AcessoRecusado
                                       : TemCredenciais(sUrl) ? RecusaDoServidor::SenhaRecusada
                                                              : RecusaDoServidor::PedeSenha,
                                       ServidorDe(sUrl)));
            return;
        case AvisoDaRede::Nenhum:
            break;
    }
    Informacao(sUsual);
}

// One download of the installer, from its window's creation to the installer's start.
struct Instalacao {
    Instalacao(std::wstring caminho, std::wstring versao)
        : sCaminho(std::move(caminho)), sVersao(std::move(versao)) {}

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

// The download in the window. Empty when the installer came whole; else why the program
// ends, after telling the user when the download failed.
std::wstring BaixarNaJanela(Instalacao& inst) {
    frmAtualizacao->Show();
    uLog::Registrar(L"Instalador: " + sEndereco + L" -> " + inst.sCaminho);
    frmAtualizacao->Limites = uVerificacao::LimitesInstalador(limites);
    frmAtualizacao->Limites.digestos = &inst.digestos;
    inst.download = frmAtualizacao->DoDownload(sEndereco, inst.sCaminho);
    uLog::Registrar(L"Download do instalador: " + inst.download.sRelato);
    if (std::wstring sParada = MotivoDaParada(inst.download.desfecho); !sParada.empty()) return sParada;
    if (inst.download.Concluido()) return {};
    inst.Encerrar();
    AvisarFalha(inst.download, sEndereco, inst.sCaminho, kInstaladorNaoBaixado);
    return L"o instalador não foi baixado";
}

// The one check of the installer (uInstalador), done aside while the window answers.
// Empty when it may be started; else why the program ends, after telling the user.
std::wstring ConferirNaJanela(Instalacao& inst) {
    uInstalador::Conferencia conferencia;
    std::wstring sFalha;
    frmAtualizacao->ConferindoAssinatura();
    const Desfecho verificado = frmAtualizacao->Aguardar([&] {
        try {
            conferencia =
                uInstalador::ConferirDownload(inst.download, inst.sCaminho, inst.sVersao, inst.segurado,
                                              shaAssinado ? &*shaAssinado : nullptr, &inst.digestos);
        } catch (...) {
            sFalha = MensagemDaExcecaoAtual();
        }
    });
    for (const std::wstring& sLinha : conferencia.LinhasDoLog()) uLog::Registrar(sLinha);
    if (std::wstring sParada = MotivoDaParada(verificado); !sParada.empty()) return sParada;
    if (!sFalha.empty() || conferencia.recusa == uInstalador::Recusa::NaoRetido) {
        // Not held, or not checked: a failed download.
        uLog::Registrar(sFalha.empty() ? L"Instalador não retido: " + conferencia.sNaoRetido
                                       : L"O instalador não pôde ser conferido: " + sFalha);
        inst.Encerrar();
        // Another program that opened the finished file is a cause on this computer.
        if (const DWORD codigo = conferencia.codigoNaoRetido; sFalha.empty() && codigo != ERROR_SUCCESS)
            Erro(uCausasLocais::Texto({codigo, TextoDoSistema(codigo), inst.sCaminho}));
        else
            Informacao(kInstaladorNaoBaixado);
        return sFalha.empty() ? L"o instalador não foi baixado" : L"o instalador não pôde ser conferido";
    }
    if (conferencia.Aceito()) return {};
    // Deleting a file of gigabytes takes a while too.
    bool apagado = false;
    frmAtualizacao->Aguardar([&] { apagado = uInstalador::Apagar(std::move(inst.segurado), inst.sCaminho); });
    inst.manter = !apagado;  // what could not be deleted is named below
    inst.Encerrar();
    Erro(conferencia.sErro);
    return conferencia.sRecusa + (apagado ? L", apagado" : L", que não pôde ser apagado: " + inst.sCaminho);
}

// The checked installer started through the shell, still held until the shell has it.
std::wstring IniciarDaJanela(Instalacao& inst) {
    // The file is placed by its name: that name must still lead to the bytes held.
    const std::wstring sOnde = CaminhoFinal(inst.segurado.get(), inst.sCaminho);
    if (!MesmoCaminho(sOnde, inst.sCaminho)) {
        uLog::Registrar(L"O instalador conferido está em " + sOnde + L", não em " + inst.sCaminho +
                        L": não foi iniciado");
        inst.Encerrar();
        Erro(kInstaladorForaDoLugar);
        return L"o instalador conferido não estava mais no seu caminho";
    }
    // It starts from a folder made for this start, which only this user may write in and which
    // holds nothing else: whatever lies beside it in the updates folder (a DLL it would load)
    // stays out of it. Held, with the file, until the shell has it.
    std::optional<PastaPrivada> privada;
    HandleArquivo colocado;
    std::wstring sFalha;
    const Desfecho colocar = frmAtualizacao->Aguardar([&] {
        try {
            privada.emplace(PastaPrivada::Criar());
            colocado =
                privada->Colocar(inst.segurado.get(), inst.sCaminho, sInstalador, !bAtualizacoesAlheia);
        } catch (...) {
            sFalha = MensagemDaExcecaoAtual();
        }
    });
    if (std::wstring sParada = MotivoDaParada(colocar); !sParada.empty()) {
        if (privada) privada->Remover(std::move(colocado), sInstalador);
        return sParada;
    }
    if (!sFalha.empty()) {
        uLog::Registrar(L"O instalador conferido não foi iniciado: " + sFalha);
        inst.manter = true;  // the checked copy stays where the user can see it
        inst.Encerrar();
        Erro(SemPastaDeInicio(sFalha));
        return L"instalador conferido mas sem pasta de onde iniciá-lo, mantido em " + inst.sCaminho;
    }
    const std::wstring sIniciado = privada->Caminho() + sInstalador;
    uLog::Registrar(L"Instalador iniciado de " + sIniciado);
    // Past this point a Cancel comes too late: the installer is on its way.
    inst.manter = true;
    long long resultado = 0;
    frmAtualizacao->Aguardar([&] { resultado = Funcoes::Executar(sIniciado, L"", privada->Caminho()); });
    inst.Encerrar();
    if (resultado > 32) return L"instalador iniciado";
    privada->Remover(std::move(colocado), sInstalador);
    uLog::Registrar(L"O instalador não pôde ser iniciado: ShellExecute devolveu " + Decimal(resultado) +
                    L" (" + TextoDoSistema(static_cast<DWORD>(resultado)) + L")");
    Informacao(InstaladorNaoIniciado(inst.sCaminho));
    return L"instalador conferido mas não iniciado, mantido em " + inst.sCaminho;
}

// Downloads the installer in the download window and starts it when it is whole, not
// stopped, signed by the pinned publisher and of the version offered (sVersao). Returns
// why the program ends: every way through ends it. The window stays and answers until the
// installer has started: the checks read the whole file, and both they and the start are
// done aside.
std::wstring BaixarEInstalar(const std::wstring& sVersao) {
    Application.CreateForm(frmAtualizacao);
    Instalacao inst(sDirAtualizacoes + sInstalador, sVersao);
    const AoSair fim([&inst] { inst.Encerrar(); });
    try {
        if (std::wstring sFim = BaixarNaJanela(inst); !sFim.empty()) return sFim;
        if (std::wstring sFim = ConferirNaJanela(inst); !sFim.empty()) return sFim;
        return IniciarDaJanela(inst);
    } catch (...) {
        uLog::Registrar(L"Erro no download do instalador: " + MensagemDaExcecaoAtual());
        throw;
    }
}

// Holds the updates folder when it exists (with criar, making it first). False, after telling
// the user, when it is a link: its lines then go to the base folder's log, never through it.
// Throws Falha when there is no folder there that can be opened.
bool SegurarAtualizacoes(bool criar) {
    bool criada = false;
    if (criar) {
        PermissaoPropria permissao;
        criada = GarantirDiretorio(sDirAtualizacoes, permissao.Atributos());
    } else if (::GetFileAttributesW(sDirAtualizacoes.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return true;  // the first check makes it
    }
    atualizacoes = SegurarPasta(sDirAtualizacoes, /*seguirEnlace*/ false);
    if (!atualizacoes.enlace) {
        // A folder someone else made is left as it is (an administrator may have set it so),
        // but support should know, and nothing is started from it (see IniciarDaJanela).
        if (criada) return true;
        try {
            const DonoDaPasta dono =
                LerDono(atualizacoes.handle.get(), sDirAtualizacoes, /*usuarioConfiavel*/ true);
            if (OutrosPodemGravar(atualizacoes.handle.get(), sDirAtualizacoes) || !dono.donoConfiavel) {
                bAtualizacoesAlheia = true;
                std::wstring sLinha = L"A pasta " + sDirAtualizacoes;
                sLinha += PastaAlheia(!dono.donoConfiavel);
                sLinha += L" (dono e permissão: ";
                sLinha += dono.sSddl;
                sLinha += L"): nada é iniciado dela";
                uLog::Registrar(sLinha);
            }
        } catch (const Falha& falha) {
            bAtualizacoesAlheia = true;
            uLog::Registrar(falha.Mensagem());
        }
        return true;
    }
    atualizacoes = {};
    uLog::DefinirPasta(sBase);
    uLog::Registrar(L"A pasta " + sDirAtualizacoes +
                    L" é um link para outro local e foi recusada: nada foi baixado nem iniciado");
    Erro(PastaComEnlace(sDirAtualizacoes));
    return false;
}

// The updates folder, made when missing, and held. False, after telling the user, when it
// cannot be used: nothing is downloaded then.
bool PastaDeAtualizacoesPronta() {
    try {
        return atualizacoes.handle || SegurarAtualizacoes(/*criar*/ true);
    } catch (const Falha& falha) {
        uLog::Registrar(L"A pasta " + sDirAtualizacoes + L" não pode ser usada: " + falha.Mensagem());
    }
    Erro(PastaInutilizavel(sDirAtualizacoes));
    return false;
}

// One check from the version file on. Returns why the program ends, or the empty text
// when the check is over and the main window stays.
std::wstring Processar() {
    std::wstring sVersao;
    {
        const auto ocupado = PonteiroOcupado();
        if (!PastaDeAtualizacoesPronta()) return {};
        // Only a web server is asked: a share (whose server would be sent the user's network
        // credentials), a file or another scheme is not contacted at all.
        if (!uPassos::HostContatado(sEndereco)) {
            uLog::Registrar(L"HOST recusado (só http:// e https://): \"" + sEndereco +
                            L"\"; nada foi contatado");
            Informacao(kSemConexao);
            uLog::Registrar(L"Fim da verificação: arquivo de versão não obtido");
            return {};
        }

        // An error reading the copy that came goes on to the default error report.
        const uVerificacao::Resultado r = uVerificacao::Verificar(
            {sEndereco, sArquivo, sBase + sArquivoVersao, sBase, sDirAtualizacoes, limites});
        uLog::Registrar(L"Arquivo de versão " + r.sUrlVersao + L": " + r.download.sRelato);
        if (Application.Terminated()) return kJanelaFechada;
        if (r.fim == uVerificacao::Fim::ProgramaLongo) {
            // The program's name makes the copy's path (nothing was asked), or the
            // installer's, too long: the setting, not the server.
            const std::wstring sErro = ProgramaLongoDemais(r.download.Concluido() ? sDirAtualizacoes : sBase);
            uLog::Registrar(L"FILE de " + Decimal(sArquivo.size()) + L" caracteres: " + sErro);
            Erro(sErro);
            return {};
        }
        if (!r.download.Concluido()) {
            AvisarFalha(r.download, r.sUrlVersao, sBase + sArquivoVersao, kSemConexao);
            uLog::Registrar(L"Fim da verificação: arquivo de versão não obtido");
            return {};
        }
        // The signature before anything the file says is believed; slow (revocation lists),
        // so aside while the main window answers.
        uVerificacao::AssinaturaDaVersao assinatura;
        ExecutarEmSegundoPlano([&] { assinatura = uVerificacao::ConferirAssinatura(r, sArquivoVersao); });
        if (Application.Terminated()) return kJanelaFechada;
        uLog::Registrar(L"Assinatura do arquivo de versão: " + assinatura.Descrever());
        shaAssinado.reset();
        const uPassos::Fim fim = uPassos::Desfecho(r.fim, assinatura.estado, exigirAssinatura);
        if (fim == uPassos::Fim::AssinaturaRecusada) {
            Erro(assinatura.Erro());
            uLog::Registrar(L"Fim da verificação: arquivo de versão recusado");
            return {};
        }
        if (assinatura.estado == uVerificacao::Assinatura::Ausente) {
            if (fim == uPassos::Fim::AssinaturaExigida) {
                Erro(kVersaoSemAssinatura);
                uLog::Registrar(
                    L"Fim da verificação: arquivo de versão sem assinatura, que esta versão do programa exige");
                return {};
            }
            uLog::Registrar(
                L"Arquivo de versão sem assinatura: aceito (esta versão do programa não a exige)");
        } else {
            shaAssinado = assinatura.linhas.sha256;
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
                uLog::Registrar(L"Fim da verificação: nenhuma versão oferecida");
                return {};
            case uVerificacao::Fim::VersaoComCaracteres:
                uLog::Registrar(L"Versão recusada (caracteres de caminho): " + sVersao);
                Erro(kVersaoInvalida);
                return {};
            case uVerificacao::Fim::VersaoLonga:
                uLog::Registrar(L"Versão recusada (longa demais, " + Decimal(sVersao.size()) +
                                L" caracteres)");
                Erro(kVersaoLonga);
                return {};
            case uVerificacao::Fim::LocalRecusado:
                uLog::Registrar(L"Local de download recusado (só http:// e https://): \"" + oferta.sLocal +
                                L"\"");
                Erro(kLocalInvalido);
                return {};
            case uVerificacao::Fim::Oferta:
                break;
        }

        uLog::Registrar(L"Versão oferecida: " + sVersao);
        if (vez) vez->Soltar();  // another copy may check while the question waits
        const bool sim = Funcoes::Pergunta(TextoPergunta(sVersao), L"S");
        if (Application.Terminated()) return kJanelaFechada;
        if (!sim) return L"o usuário respondeu Não";
        if (!TomarTrava()) {
            if (Application.Terminated()) return kJanelaFechada;
            uLog::Registrar(L"Outra cópia tomou a trava do computador: nada foi baixado");
            Informacao(kOutraVerificacaoEmAndamento);
            return {};
        }
        if (vez && vez->Abandonada()) uLog::Registrar(kTravaAbandonada);
    }
    const auto ocupado = PonteiroOcupado();
    return BaixarEInstalar(sVersao);
}

// Whether the link in the base folder's place belongs to SYSTEM, the administrators or
// TrustedInstaller.
bool EnlaceDeAdministrador() {
    try {
        const PastaSegurada enlace = SegurarPasta(sDiretorio, /*seguirEnlace*/ false);
        return enlace.handle &&
               LerDono(enlace.handle.get(), sDiretorio, /*usuarioConfiavel*/ false).donoConfiavel;
    } catch (const Falha&) {
        return false;
    }
}

// One copy at a time writes in the base folder, which is every account's. False, after
// telling the user, while another copy writes there still after the wait: nothing in the
// folder is touched then, the log included. A lock that cannot be opened (another account
// made it shutting everyone out) is logged and the check goes on without it (the files'
// share modes and their creation where nothing has their name still keep them whole).
bool TomarAVez() {
    std::wstring sSemExclusao;
    try {
        vez.emplace(Exclusao::Abrir(uRegras::NomeDaExclusao(sDiretorio)));
    } catch (const Falha& falha) {
        sSemExclusao = falha.Mensagem();
    }
    if (!TomarTrava()) {
        if (!Application.Terminated()) Informacao(kOutraVerificacaoEmAndamento);
        return false;
    }
    // Before the first log line, which goes into the updates folder.
    std::wstring sSemBase;
    try {
        base = SegurarPasta(sDiretorio, /*seguirEnlace*/ true);
        sBase = base.sCaminhoFinal;
    } catch (const Falha& falha) {
        sSemBase = falha.Mensagem();  // no settings either, then: told below
        sBase = sDiretorio;
    }
    // A link in the base folder's place is followed only when an administrator made it (the
    // folder moved to another drive); anyone else's is refused as the updates folder's is,
    // and nothing is written, not even the log, which would go through it.
    if (!MesmoCaminho(sBase, sDiretorio) && !EnlaceDeAdministrador()) {
        base = {};
        Erro(PastaComEnlace(sDiretorio));
        return false;
    }
    sDirAtualizacoes = sBase + uConfiguracoes::kSubpastaAtualizacoes;
    try {
        if (!SegurarAtualizacoes(/*criar*/ false)) return false;
    } catch (const Falha&) {
        // Not a folder: told when the check needs it.
    }
    uLog::DefinirPasta(sDirAtualizacoes);
    if (!sSemBase.empty()) uLog::Registrar(L"A pasta base não pôde ser segurada: " + sSemBase);
    if (!MesmoCaminho(sBase, sDiretorio)) uLog::Registrar(L"A pasta " + sDiretorio + L" leva a " + sBase);
    if (!sSemExclusao.empty()) {
        uLog::Registrar(L"Verificação sem a trava do computador: " + sSemExclusao);
    } else if (vez && vez->Abandonada()) {
        uLog::Registrar(kTravaAbandonada);
    }
    return true;
}

}  // namespace

void VerificarAtualizacao() {
    if (bVerificando) return;
    bVerificando = true;
    const AoSair fimDaVerificacao([] {
        atualizacoes = {};
        base = {};
        bAtualizacoesAlheia = false;
        vez.reset();
        bVerificando = false;
    });
    if (!TomarAVez()) return;
    // The folders earlier checks started installers from, once those have ended.
    if (const int removidas = RemoverPastasPrivadasAntigas(); removidas > 0) {
        uLog::Registrar(L"Pastas de início anteriores removidas: " + Decimal(removidas));
    }
    const std::wstring sIni = uConfiguracoes::ArquivoEmVigor(sBase);
    if (sIni.empty()) {
        uLog::Registrar(L"Verificação sem arquivo de configuração em " + sBase);
        Erro(kSemConfiguracao);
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
    ProcessarAtualizacao();
}

void ExigirVersaoAssinada(bool exigir) {
    exigirAssinatura = exigir;
}

void ProcessarAtualizacao() {
    const std::wstring sMotivo = Processar();
    if (!sMotivo.empty()) EncerrarPrograma(sMotivo);
}

}  // namespace uUpdate
