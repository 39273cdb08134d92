// What users meet beyond the happy path: servers that stall, reset or send too much, the
// main window closed in the middle of a check, server text out of bounds, an updates folder
// that cannot be used, and the support log that tells support why each check ended.
#include <algorithm>

#include "MaiorInstalador.h"
#include "e2e/Cenario.h"
#include "support/ServidorTeste.h"

namespace teste {
namespace {

using Modo = ServidorTeste::Modo;

// Each piece ends in a space where the sentence goes on, because adjacent literals are joined with
// nothing between them. VersaoLongaDemais passes the result as the expected box text, so a change
// in the program's wording must be repeated here.
const std::wstring kVersaoLonga =
    L"A versão informada pelo servidor de atualização é longa demais para um "
    L"nome de arquivo, por isso a atualização não foi baixada. Entre em contato com "
    L"o suporte técnico.";

// Shared steps for the failure tests. The parameterised suites below derive from it, so a change
// to a helper or to the default limit of 3 s shifts the timing bounds in several of them.
class Falhas : public Cenario {
protected:
    // update.ini for Quarvo.exe on sHost, with a time limit of its own (seconds) unless empty.
    void Configurar(const std::string& sHost, const std::string& sLimite = "3") {
        std::vector<std::pair<std::string, std::string>> chaves = {{"HOST", sHost}, {"FILE", "Quarvo.exe"}};
        // An empty limit leaves the key out of the file instead of writing it blank. The program
        // then uses its own default, which the 30-second test measures and the window-closing test
        // needs as a long wait.
        if (!sLimite.empty()) chaves.emplace_back("TEMPO_LIMITE", sLimite);
        NaBase(L"update.ini", Ini(chaves));
    }

    // Waits for the program's next box while asking the main window, four times a second,
    // whether it answers. How long the box took goes to msAteACaixa.
    CaixaMensagem CaixaComAJanelaRespondendo(DWORD esperaMs, DWORD& msAteACaixa) {
        // The unsigned subtraction of tick counts stays right even if the counter wraps between
        // the two readings.
        const DWORD inicio = ::GetTickCount();
        int perguntas = 0;
        int semResposta = 0;
        for (;;) {
            // The box is looked for before the window is asked, so one that is already up returns
            // with no question put to the window and both counters at 0.
            if (auto caixa = EsperarCaixa(programa->Pid(), 250)) {
                msAteACaixa = ::GetTickCount() - inicio;
                EXPECT_EQ(semResposta, 0) << "a janela principal não respondeu em " << semResposta << " de "
                                          << perguntas << " vezes";
                return *caixa;
            }
            // A failure here is recorded without stopping the test, as this function returns a
            // value and cannot use the ASSERT macros. The caller gets an empty box, whose text
            // then fails its own comparison too. The limit is tested only between waits, so the
            // real time can run slightly past esperaMs.
            if (::GetTickCount() - inicio > esperaMs) {
                ADD_FAILURE() << "nenhuma caixa de mensagem apareceu";
                msAteACaixa = esperaMs;
                return {};
            }
            ++perguntas;
            if (!PrincipalResponde()) ++semResposta;
        }
    }

    // Nothing received stays anywhere: no installer, no version file that did not arrive
    // whole, no copy in the cache.
    void NadaFicouNoDisco(bool versaoRecebida = false) {
        EXPECT_TRUE(Instaladores().empty());
        // An equality, so it works both ways: with versaoRecebida true, a missing quarvo.ver fails
        // as well.
        EXPECT_EQ(Existe(kBase + L"quarvo.ver"), versaoRecebida);
        // The message after << is evaluated only when the expectation fails, so front() is not
        // reached on an empty result.
        EXPECT_TRUE(NoCache(L"quarvo").empty()) << Utf8(NoCache(L"quarvo").front());
    }

    // The pause gives an installer launched late the time to show up before the list is read once.
    void NadaFoiIniciado() {
        ::Sleep(500);
        EXPECT_TRUE(InstaladoresIniciados().empty());
    }
};

// One way for a server to fail, shared by the version file suite and the installer suite. In the
// Para and Reinicia rows anunciado is larger than enviado, so the body stays incomplete: 1000
// announced and 10 sent leaves 990 owed.
struct ServidorRuim {
    const char* id;
    Modo modo;
    unsigned long long anunciado;
    unsigned long long enviado;
    // Searched for as a substring of the log, so a row may give only the stable start of a line,
    // as the reset cases do with no system error text.
    const char* motivoNoLog;
};

class ArquivoDeVersaoDeUmServidorRuim : public Falhas, public ::testing::WithParamInterface<ServidorRuim> {};

// With a limit of 3 s and two tries a second apart, a stalled server takes about 3 + 1 + 3 = 7 s,
// inside the bounds of 2.5 and 10 s. The 15 s wait is longer than the upper bound, so a late box
// is reported with its time and not as missing.
TEST_P(ArquivoDeVersaoDeUmServidorRuim, DaOAvisoNoLimiteComAJanelaRespondendo) {
    const ServidorRuim& c = GetParam();
    const ServidorTeste servidor(c.modo, c.anunciado, c.enviado, "URL=");
    Configurar(servidor.Url() + "/zvr");
    Iniciar();
    Verificar();
    DWORD ms = 0;
    const CaixaMensagem caixa = CaixaComAJanelaRespondendo(15000, ms);
    EXPECT_EQ(caixa.sTexto, kSemConexao);
    EXPECT_LT(ms, 10000u);
    // A reset connection fails at once instead of using up the limit, so the lower bound holds
    // only for the other modes.
    if (c.modo != Modo::Reinicia) {
        EXPECT_GE(ms, 2500u) << "desistiu antes do limite";
    }
    Responder(caixa, IDOK);
    // A version file that cannot be fetched leaves the program running with its main window open,
    // unlike a failed installer download, which ends it.
    EXPECT_FALSE(programa->Terminou(300));
    EXPECT_GE(servidor.Conexoes(), 1);
    EXPECT_TRUE(Contem(Log(), c.motivoNoLog)) << Log();
    NadaFicouNoDisco();
    FecharPrincipal();
}

// The empty first argument gives the suite no instantiation prefix; the last one builds each
// test's name from its row.
INSTANTIATE_TEST_SUITE_P(
    , ArquivoDeVersaoDeUmServidorRuim,
    ::testing::Values(ServidorRuim{"SemResposta", Modo::SemResposta, 0, 0, "o servidor não respondeu em 3 s"},
                      ServidorRuim{"ParadoAposOsCabecalhos", Modo::Para, 100, 0, "nenhum dado chegou em 3 s"},
                      ServidorRuim{"ParadoNoMeio", Modo::Para, 1000, 10, "nenhum dado chegou em 3 s"},
                      ServidorRuim{"ConexaoReiniciadaNoMeio", Modo::Reinicia, 1000, 10, "quarvo.ver: "}),
    IdDoCaso<ServidorRuim>);

// The expected time is 30 + 1 + 30 = 61 s, which the bounds of 59 and 72 s enclose. Changing the
// default limit, the number of tries or the pause between them means recomputing both.
TEST_F(Falhas, SemTempoLimiteConfiguradoUmServidorParadoEDeixadoEm30Segundos) {
    const ServidorTeste servidor(Modo::Para, 100, 0);
    Configurar(servidor.Url() + "/zvr", "");
    Iniciar();
    Verificar();
    ::Sleep(500);
    Verificar();  // a second press while the check waits is ignored
    // Two tries of the version file, each given up at the limit, a second apart.
    DWORD ms = 0;
    const CaixaMensagem caixa = CaixaComAJanelaRespondendo(80000, ms);
    EXPECT_EQ(caixa.sTexto, kSemConexao);
    EXPECT_GE(ms, 59000u) << "desistiu antes do limite";
    EXPECT_LT(ms, 72000u);
    Responder(caixa, IDOK);
    EXPECT_TRUE(SemCaixa(500)) << "a segunda pressão fez uma segunda checagem";
    // (The tests' server serves one connection at a time and still holds the stalled first
    // one: the second try meets no answer, and is given up at the same limit.)
    EXPECT_TRUE(Contem(Log(), "tentativa 2 de 2: ")) << Log();
    EXPECT_TRUE(Contem(Log(), "nenhum dado chegou em 30 s")) << Log();
    FecharPrincipal();
}

class InstaladorDeUmServidorRuim : public Falhas, public ::testing::WithParamInterface<ServidorRuim> {};

// Only the installer comes from the bad server. The version file is served normally and its URL
// line points there, so the check gets past the question before anything goes wrong.
TEST_P(InstaladorDeUmServidorRuim, AvisaEEncerraSemIniciar) {
    const ServidorRuim& c = GetParam();
    const ServidorTeste servidor(c.modo, c.anunciado, c.enviado);
    Configurar(Url() + "/zvr");
    NoServidor("zvr/quarvo.ver", "URL=" + servidor.Url() + "/zvr\r\nVERSAO=2.5.1\r\n");
    Iniciar();
    Verificar();
    Responder(Caixa(), IDYES);
    EXPECT_NE(JanelaDownload(), nullptr);
    // Four tries, each given up at the limit of 3 s, with waits of 1, 2 and 4 s between.
    CaixaDeAviso(L"Informação...", kInstaladorNaoBaixado, L"informacao", 40000);
    EsperarFimComSaidaZero(5000);
    EXPECT_TRUE(Contem(Log(), c.motivoNoLog)) << Log();
    // Together with the next expectation this fixes the number of tries at exactly four: the
    // fourth must be logged and a fifth must not.
    EXPECT_TRUE(Contem(Log(), "tentativa 4 de 4: ")) << Log();
    EXPECT_FALSE(Contem(Log(), "tentativa 5")) << Log();
    NadaFoiIniciado();
    // The server did send 100000 bytes before failing, so this also shows that a partial installer
    // was removed.
    EXPECT_TRUE(Instaladores().empty());
    EXPECT_TRUE(NoCache(L"quarvo_2_5_1").empty());
}

INSTANTIATE_TEST_SUITE_P(, InstaladorDeUmServidorRuim,
                         ::testing::Values(ServidorRuim{"ParadoNoMeio", Modo::Para, 1000000, 100000,
                                                        "nenhum dado chegou em 3 s"},
                                           ServidorRuim{"ConexaoReiniciadaNoMeio", Modo::Reinicia, 1000000,
                                                        100000, "Download do instalador: "}),
                         IdDoCaso<ServidorRuim>);

// An installer past the exe's own maximum, from its build (the x86_64 test build's is small;
// the release's, which the i686 stage drives, is 8 GiB): sent without a length, it stops at
// the maximum (beyond what a test can send in time to the release); announced past it (the
// release's too, more than the test volume holds), it is refused at once, before the room on
// the disk is weighed and before a byte is written.
struct AlemDoMaximo {
    const char* id;
    bool anunciado;
};

class InstaladorAlemDoMaximo : public Falhas, public ::testing::WithParamInterface<AlemDoMaximo> {};

TEST_P(InstaladorAlemDoMaximo, FalhaSemGravarAlemDele) {
    const unsigned long long kMaior = ZVR_MAIOR_INSTALADOR_DO_EXE;
    const bool anunciado = GetParam().anunciado;
    if (!anunciado && kMaior > 64ull * 1024 * 1024)
        GTEST_SKIP() << "o exe em teste aceita até " << kMaior << " bytes sem tamanho";
    const ServidorTeste servidor(anunciado ? Modo::Para : Modo::Completo, anunciado ? kMaior + 1 : 0,
                                 anunciado ? 64 * 1024 : kMaior + 1024 * 1024);
    Configurar(Url() + "/zvr");
    NoServidor("zvr/quarvo.ver", "URL=" + servidor.Url() + "/zvr\r\nVERSAO=2.5.1\r\n");
    Iniciar();
    Verificar();
    Responder(Caixa(), IDYES);
    CaixaDeAviso(L"Informação...", kInstaladorNaoBaixado, L"informacao", 20000);
    EsperarFimComSaidaZero(5000);
    EXPECT_TRUE(Contem(Log(), "passa do limite de " + std::to_string(kMaior) + " bytes")) << Log();
    EXPECT_EQ(servidor.Conexoes(), 1) << "o que não melhora não se tenta de novo";
    NadaFoiIniciado();
    EXPECT_TRUE(Instaladores().empty());
}

INSTANTIATE_TEST_SUITE_P(, InstaladorAlemDoMaximo,
                         ::testing::Values(AlemDoMaximo{"SemTamanhoParaNoMaximo", false},
                                           AlemDoMaximo{"AnunciadoRecusadoAntesDeGravar", true}),
                         IdDoCaso<AlemDoMaximo>);

// In 6 s about 4800 bytes arrive, short of the 6144 that 1 KiB/s asks for. A second try starting
// near 7 s would fill its own window near 13 s, so the 12 s deadline cuts it first. The 60000
// bytes would take 75 s to send and stay below the 65536-byte cap, so neither completion nor size
// can end the check.
TEST_F(Falhas, ArquivoDeVersaoGotejadoParaNoPisoENoPrazo) {
    // 800 bytes a second, with no length announced: never a stall of 3 s, but under the
    // floor over each window of 6 s (twice the limit). The first try ends there; the whole
    // check's deadline (four limits, 12 s) ends the second.
    const ServidorTeste servidor(Modo::Goteja, 0, 60000);
    Configurar(servidor.Url() + "/zvr");
    Iniciar();
    Verificar();
    DWORD ms = 0;
    const CaixaMensagem caixa = CaixaComAJanelaRespondendo(20000, ms);
    EXPECT_EQ(caixa.sTexto, kSemConexao);
    EXPECT_GE(ms, 11500u) << "desistiu antes do prazo";
    EXPECT_LT(ms, 17000u);
    Responder(caixa, IDOK);
    EXPECT_TRUE(Contem(Log(), "chegou menos de 1 KiB/s em 6 s")) << Log();
    EXPECT_TRUE(Contem(Log(), "tentativa 2 de 2: ")) << Log();
    EXPECT_TRUE(Contem(Log(), "o download passou do prazo de 12 s")) << Log();
    NadaFicouNoDisco();
    FecharPrincipal();
}

// The stage the check has reached when the main window is closed.
enum class Momento { ArquivoDeVersao, Pergunta, Download };

class FecharAJanelaPrincipal : public Falhas, public ::testing::WithParamInterface<Momento> {};

TEST_P(FecharAJanelaPrincipal, CancelaAChecagem) {
    const Momento momento = GetParam();
    const ServidorTeste parado(Modo::Para, 100, 0);
    if (momento == Momento::ArquivoDeVersao) {
        // The default limit of 30 s is kept so that a timeout cannot end the check during the 3 s
        // allowed for the exit below.
        Configurar(parado.Url() + "/zvr", "");
    } else {
        Configurar(Url() + "/zvr", "");
        NoServidor("zvr/quarvo.ver", "URL=" + Url() + "/lento/zvr\r\nVERSAO=2.5.1\r\n");
        // The path has to agree with the version file above: its URL plus the file name, in which
        // 2.5.1 is written 2_5_1.
        InstaladorNoServidor("lento/zvr/quarvo_2_5_1.exe", L"assinado");
    }
    Iniciar();
    Verificar();
    if (momento == Momento::ArquivoDeVersao) {
        // Waits up to 100 × 50 ms = 5 s for the server to take the request. Closing the window
        // earlier would not test a check in progress.
        for (int i = 0; i < 100 && !parado.Atendeu(); ++i) ::Sleep(50);
        ASSERT_TRUE(parado.Atendeu());
    } else {
        const CaixaMensagem pergunta = Caixa();
        // Fatal, because closing the window at any other stage would make the rest of the test
        // meaningless.
        ASSERT_EQ(pergunta.sTitulo, L"Pergunta...");
        if (momento == Momento::Download) {
            Responder(pergunta, IDYES);
            ASSERT_NE(JanelaDownload(), nullptr);
            ::Sleep(500);
        }
    }
    ::PostMessageW(principal, WM_CLOSE, 0, 0);
    // Ending within 3 s shows that the close cancelled the wait or the download instead of letting
    // it run out.
    EsperarFimComSaidaZero(3000);
    EXPECT_TRUE(programa->JanelasVisiveis().empty());
    NadaFoiIniciado();
    // In the question and download cases the version file had arrived whole, so it is expected to
    // remain, while the installer and its cached copy are not.
    NadaFicouNoDisco(momento != Momento::ArquivoDeVersao);
    EXPECT_TRUE(Contem(Log(), "a janela principal foi fechada")) << Log();
}

INSTANTIATE_TEST_SUITE_P(, FecharAJanelaPrincipal,
                         ::testing::Values(Momento::ArquivoDeVersao, Momento::Pergunta, Momento::Download),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Momento::ArquivoDeVersao:
                                     return "DuranteOArquivoDeVersao";
                                 case Momento::Pergunta:
                                     return "DuranteAPergunta";
                                 case Momento::Download:
                                     return "DuranteODownload";
                             }
                             // Not reached for the three values listed; it keeps a return on every
                             // path of the lambda.
                             return "";
                         });

struct CasoEnorme {
    const char* id;
    unsigned long long anunciado;  // the Content-Length sent; 0: none
};

class ArquivoDeVersaoEnorme : public Falhas, public ::testing::WithParamInterface<CasoEnorme> {};

// Both rows must end in the same log line: the size limit applies whether the length is announced
// or only found out while receiving.
TEST_P(ArquivoDeVersaoEnorme, NaoCustaMemoriaEDaOAviso) {
    const unsigned long long kGiga = 1ull << 30;
    const ServidorTeste servidor(Modo::Completo, GetParam().anunciado, kGiga, "URL=");
    Configurar(servidor.Url() + "/zvr");
    Iniciar();
    // Taken after start-up and before the check, so the difference is what the check added. A peak
    // does not fall, so the unsigned subtraction below cannot wrap.
    const size_t antes = programa->PicoDeMemoria();
    Verificar();
    CaixaDeAviso(L"Informação...", kSemConexao, L"informacao", 10000);
    const size_t depois = programa->PicoDeMemoria();
    // The allowance is 16 MiB against a body of 1 GiB, so holding even a small fraction of the
    // body in memory would fail.
    EXPECT_LT(depois - antes, 16u * 1024 * 1024) << "pico de memória: " << depois << " bytes";
    EXPECT_TRUE(Contem(Log(), "passa do limite de 65536 bytes")) << Log();
    NadaFicouNoDisco();
    FecharPrincipal();
}

INSTANTIATE_TEST_SUITE_P(, ArquivoDeVersaoEnorme,
                         ::testing::Values(CasoEnorme{"UmGigaAnunciadoNumaLinha", 1ull << 30},
                                           CasoEnorme{"UmGigaSemTamanhoAnunciado", 0}),
                         IdDoCaso<CasoEnorme>);

// The parameter is the number of digits in the version offered.
class VersaoLongaDemais : public Falhas, public ::testing::WithParamInterface<size_t> {};

TEST_P(VersaoLongaDemais, ERecusadaAntesDaPergunta) {
    ServidorComVersao("URL=" + Url() + "/zvr\r\nVERSAO=" + std::string(GetParam(), '7') + "\r\n");
    Iniciar();
    Verificar();
    CaixaDeAviso(L"Erro...", kVersaoLonga, L"erro");
    EXPECT_TRUE(SemCaixa(400));
    EXPECT_FALSE(programa->Terminou(0));
    // The single request shows that the version was refused before the program asked for an
    // installer.
    EXPECT_EQ(Pedidos().size(), 1u) << "nada além do arquivo de versão";
    FecharPrincipal();
}

// Even 10000 characters keep the version file under its 65536-byte cap, so the refusal comes from
// the version's length and not from the file's size.
INSTANTIATE_TEST_SUITE_P(, VersaoLongaDemais, ::testing::Values(size_t{65}, size_t{10000}),
                         [](const auto& info) { return "Caracteres" + std::to_string(info.param); });

TEST_F(Falhas, PastaDeAtualizacoesQueEUmArquivoEDitaAntesDeQualquerDownload) {
    ServidorComVersao("URL=" + Url() + "/zvr\r\nVERSAO=2.5.1\r\n");
    // A plain file with the folder's name stops Windows from creating a folder there.
    NaBase(L"Atualizacoes", "um arquivo onde a pasta deveria estar");
    Iniciar();
    Verificar();
    const CaixaMensagem caixa = Caixa();
    EXPECT_EQ(caixa.sTitulo, L"Erro...");
    // Only the part of the message that names the folder is compared, so the wording around it may
    // change freely.
    EXPECT_NE(caixa.sTexto.find(L"pasta C:\\ZVR\\Atualizacoes para"), std::wstring::npos)
        << Utf8(caixa.sTexto);
    EXPECT_EQ(caixa.botoes, std::vector<int>{IDOK});
    Responder(caixa, IDOK);
    EXPECT_TRUE(SemCaixa(500));
    EXPECT_FALSE(programa->Terminou(0));
    // A valid version file is on offer, so an empty list shows that the folder is checked before
    // even that is requested.
    EXPECT_TRUE(Pedidos().empty());
    // The file in the way must not be deleted or replaced to make room for the folder.
    EXPECT_EQ(LerArquivo(kBase + L"Atualizacoes"), "um arquivo onde a pasta deveria estar");
    FecharPrincipal();
}

// Nenhuma is for the cases in which no question is expected.
enum class Resposta { Nenhuma, Sim, Nao };

struct CasoDoLog {
    const char* id;
    std::string versao;         // the version file's content; empty: none on the server
    const wchar_t* instalador;  // the test installer served; nullptr: none
    Resposta resposta;
    std::vector<std::string> linhas;  // what the log must hold
};

class OLog : public Falhas, public ::testing::WithParamInterface<CasoDoLog> {};

TEST_P(OLog, ContaComoAChecagemTerminou) {
    const CasoDoLog& c = GetParam();
    std::string versao = c.versao;
    if (versao.empty() && c.resposta == Resposta::Sim) versao = "URL=" + Url() + "/zvr\r\nVERSAO=2.5.1\r\n";
    Configurar(Url() + "/zvr", "");
    if (!versao.empty()) NoServidor("zvr/quarvo.ver", versao);
    if (c.instalador != nullptr) InstaladorNoServidor("zvr/quarvo_2_5_1.exe", c.instalador);
    Iniciar();
    Verificar();
    if (c.resposta == Resposta::Nenhuma) {
        if (c.versao.empty()) {
            Responder(Caixa(), IDOK);
        } else {
            // Nothing is shown: the check's end is only in the log, which on a busy machine
            // comes later than any fixed wait.
            for (int i = 0; i < 300 && !Contem(Log(), c.linhas.back()); ++i) ::Sleep(50);
            EXPECT_TRUE(SemCaixa(1000));
        }
        FecharPrincipal();
    } else {
        Responder(Caixa(), c.resposta == Resposta::Sim ? IDYES : IDNO);
        const bool assinado = c.instalador != nullptr && std::wstring(c.instalador) == L"assinado";
        if (c.resposta == Resposta::Sim && !assinado) Responder(Caixa(20000), IDOK);
        EsperarFimComSaidaZero();
    }
    const std::string log = Log();
    for (const auto& linha : c.linhas) EXPECT_TRUE(Contem(log, linha)) << linha << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    , OLog,
    ::testing::Values(
        CasoDoLog{"ArquivoDeVersaoAusente",
                  "",
                  nullptr,
                  Resposta::Nenhuma,
                  {"Verificação iniciada com C:\\ZVR\\update.ini", "/zvr/quarvo.ver: HTTP 404",
                   "arquivo de versão não obtido"}},
        CasoDoLog{"NenhumaVersao",
                  "URL=x\r\nVERSAO=\r\n",
                  nullptr,
                  Resposta::Nenhuma,
                  {"quarvo.ver: HTTP 200", "nenhuma versão oferecida"}},
        CasoDoLog{"RespostaNao",
                  "URL=http://x\r\nVERSAO=2.5.1\r\n",
                  nullptr,
                  Resposta::Nao,
                  {"Versão oferecida: 2.5.1", "o usuário respondeu Não"}},
        CasoDoLog{"InstaladorAusente",
                  "",
                  nullptr,
                  Resposta::Sim,
                  {"Download do instalador: HTTP 404", "o instalador não foi baixado"}},
        CasoDoLog{"InstaladorSemAssinatura",
                  "",
                  L"sem_assinatura",
                  Resposta::Sim,
                  {"Assinatura do instalador: recusada", "assinante: nenhum", "sem assinatura confiável"}},
        CasoDoLog{"InstaladorDeRaizDesconhecida",
                  "",
                  L"raiz_desconhecida",
                  Resposta::Sim,
                  {"Assinatura do instalador: recusada", "assinante: \"Editor Desconhecido (teste)\""}},
        CasoDoLog{
            "InstaladorAssinado",
            "",
            L"assinado",
            Resposta::Sim,
            {"Download do instalador: HTTP 200", "Assinatura do instalador: válida",
             "assinante: \"ZVR Sistemas\"", "nome comum \"ZVR Sistemas\" aceito", "instalador iniciado"}}),
    IdDoCaso<CasoDoLog>);

TEST_F(Falhas, OLogQuePassaDe1MiBViraOAntigoEUmNovoComeca) {
    // 1048586 bytes, ten over the limit, so the log is already too big when the program starts.
    const std::string antigo(1024 * 1024 + 10, 'x');
    NaBase(L"Atualizacoes\\ZVRUpdate.log", antigo);
    // An older copy is already there, so the rename has to replace it and not fail on the existing
    // name.
    NaBase(L"Atualizacoes\\ZVRUpdate.log.1", "o antigo de antes");
    Configurar(Url() + "/nada", "");
    Iniciar();
    Verificar();
    Responder(Caixa(), IDOK);
    FecharPrincipal();
    // Compared inside EXPECT_TRUE so that a mismatch does not print over a megabyte of text.
    EXPECT_TRUE(LerArquivo(kLog + L".1") == antigo);
    const std::string novo = Log();
    // The small bound shows that the new log started empty and carried none of the old content
    // over.
    EXPECT_LT(novo.size(), 4096u);
    EXPECT_TRUE(Contem(novo, "/nada/quarvo.ver: HTTP 404")) << novo;
}

}  // namespace
}  // namespace teste
