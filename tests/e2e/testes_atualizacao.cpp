// The update run end to end: version file, question, download window, signature check,
// installer start, and every way a check can end.
#include <algorithm>

#include "e2e/Cenario.h"
#include "support/ServidorTeste.h"

namespace teste {
namespace {

// Given to CaixaDeAviso as the wording to expect, so a change to the program's message has to be
// repeated here.
const std::wstring kVersaoInvalida =
    L"A versão informada pelo servidor de atualização contém caracteres que "
    L"não podem fazer parte de um nome de arquivo, por isso a atualização não "
    L"foi baixada. Entre em contato com o suporte técnico.";

// Checks that go past the settings.
class Atualizacao : public Cenario {
protected:
    // Runs a check that must end with the program still open and no box at all.
    void VerificarSemUmaPalavra() {
        Verificar();
        // The absence of a box proves little alone, since a program that had quit would show none
        // either. The two checks after it settle that: the process still runs, and its main window
        // is enabled, which it would not be under a modal box.
        EXPECT_TRUE(SemCaixa(1500));
        EXPECT_FALSE(programa->Terminou(0));
        EXPECT_TRUE(::IsWindowEnabled(principal));
    }
};

struct CasoVersaoNaoObtida {
    const char* id;
    const char* host;  // HOST of update.ini
};

// Three different failures, a 404, an empty HOST and a server that does not answer, must all end
// in the same information box with the program still open.
class VersaoNaoObtida : public Atualizacao, public ::testing::WithParamInterface<CasoVersaoNaoObtida> {};

TEST_P(VersaoNaoObtida, MostraAInformacaoEAJanelaFica) {
    // HOST goes through ComServidor first, because the test server's address is known only at run
    // time; the other two hosts hold no placeholder.
    NaBase(L"update.ini", Ini({{"HOST", ComServidor(GetParam().host)}, {"FILE", "Quarvo.exe"}}));
    Iniciar();
    Verificar();
    CaixaDeAviso(L"Informação...", kSemConexao, L"informacao");
    // Asked again after the first box is answered, to catch a second message for the same failure.
    EXPECT_TRUE(SemCaixa(500));
    EXPECT_FALSE(programa->Terminou(0));
    // The updates folder is made before the download; no error page is kept as a version file.
    EXPECT_EQ(Conteudo(kBase), (std::vector<std::wstring>{L"Atualizacoes", L"update.ini"}));
    FecharPrincipal();
}

// The empty first argument gives the suite no prefix, and IdDoCaso names each case. The ids become
// part of GoogleTest names, so they must be unique and hold only letters, digits and underscores.
// The last case relies on nothing listening on port 1 of the loopback address.
INSTANTIATE_TEST_SUITE_P(, VersaoNaoObtida,
                         ::testing::Values(CasoVersaoNaoObtida{"ArquivoDeVersaoAusente404",
                                                               "{servidor}/nada"},
                                           CasoVersaoNaoObtida{"HostVazio", ""},
                                           CasoVersaoNaoObtida{"ServidorForaDoAr", "http://127.0.0.1:1/zvr"}),
                         IdDoCaso<CasoVersaoNaoObtida>);

TEST_F(Atualizacao, VersaoVaziaTerminaEmSilencioComOPonteiroNormal) {
    ServidorComVersao("URL=" + Url() + "/zvr\r\nVERSAO=\r\n");
    Iniciar();
    VerificarSemUmaPalavra();
    // The whole request list is compared, so a second request of any kind fails too. The last
    // figure is the size of the body, rebuilt from the same text that was served: the file must
    // have gone out whole, with status 200.
    EXPECT_EQ(Pedidos(),
              std::vector<std::string>{"GET /zvr/quarvo.ver 200 " +
                                       std::to_string(("URL=" + Url() + "/zvr\r\nVERSAO=\r\n").size())});
    // The pointer over the main window is the arrow again, not the hourglass.
    RECT r{};
    ::GetWindowRect(principal, &r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::Sleep(200);
    // cbSize must be filled in before the call, or GetCursorInfo refuses the structure.
    CURSORINFO cursor{};
    cursor.cbSize = sizeof cursor;
    ::GetCursorInfo(&cursor);
    // The system cursors are shared, so loading the hourglass again gives the same handle and
    // comparing handles is enough. The pointer was moved over the window and given 200 ms so that
    // the window could set its own cursor first.
    EXPECT_NE(cursor.hCursor, ::LoadCursorW(nullptr, IDC_WAIT));
}

TEST_F(Atualizacao, NaoEncerraComZeroENadaMaisEPedido) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    // A good installer is on offer although the answer is No: a program that went on regardless
    // would succeed, and the checks at the end would see the file, the request or the start.
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    const CaixaMensagem caixa = PerguntaFeita();
    EXPECT_EQ(caixa.sTexto, Pergunta(L"2.5.1"));
    EXPECT_EQ(caixa.botoes, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(caixa.padrao, IDYES);
    EXPECT_EQ(caixa.sIcone, L"pergunta");
    Responder(caixa, IDNO);
    EsperarFimComSaidaZero();
    EXPECT_TRUE(Instaladores().empty());
    // The single request is the one for the version file, made before the question.
    EXPECT_EQ(Pedidos().size(), 1u);
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

TEST_F(Atualizacao, PastaDeAtualizacoesExistenteFicaComoEstava) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    // An installer of another version. The exact list at the end shows that it was not removed and
    // that nothing was added beside it.
    NaBase(L"Atualizacoes\\quarvo_2_4_0.exe", "antigo");
    Iniciar();
    Responder(PerguntaFeita(), IDNO);
    EsperarFimComSaidaZero();
    EXPECT_EQ(Instaladores(), std::vector<std::wstring>{L"quarvo_2_4_0.exe"});
}

TEST_F(Atualizacao, SimBaixaVerificaEIniciaOInstalador) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    // A stale file under the very name the download will use. The byte comparison below passes
    // only if its contents were replaced in full.
    NaBase(L"Atualizacoes\\quarvo_2_5_1.exe", "uma copia velha do mesmo nome");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    EsperarFimComSaidaZero();

    const std::wstring sInstalador = kAtualizacoes + L"quarvo_2_5_1.exe";
    const std::string servido = LerArquivo(CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\assinado.exe");
    EXPECT_EQ(LerArquivo(sInstalador), servido) << "o instalador fica com o nome da versão";
    EXPECT_TRUE(NoCache(L"quarvo").empty()) << "nenhuma segunda cópia no cache";
    EXPECT_TRUE(Pediu(Pedidos(), "GET /zvr/quarvo_2_5_1.exe 200"));

    // Started once, from a folder of its own, by its own path, without parameters: the very
    // bytes checked.
    const std::vector<std::string> iniciados = EsperarInstalador();
    ASSERT_EQ(iniciados.size(), 1u);
    EXPECT_TRUE(IniciadoDaPastaPropria(iniciados[0], L"quarvo_2_5_1.exe"));
    // A start record holds fields split by tabs: the path of the exe, its command line, then the
    // rest. The path ends at the first tab, the + 1 steps over that tab, and the resize cuts at
    // the next one. A record with fewer than two tabs would make these string calls throw.
    const std::string sCaminho = iniciados[0].substr(0, iniciados[0].find('\t'));
    std::string sLinha = iniciados[0].substr(sCaminho.size() + 1);
    sLinha.resize(sLinha.find('\t'));
    while (!sLinha.empty() && sLinha.back() == ' ') sLinha.pop_back();
    // Parameters would show as text after the path, so only the bare path or the path in quotes is
    // accepted, once trailing spaces are gone.
    EXPECT_TRUE(sLinha == sCaminho || sLinha == "\"" + sCaminho + "\"") << sLinha;
    // Read from the path that was started, not from Atualizacoes, so the copy in the installer's
    // own folder must still exist after the program has ended.
    EXPECT_EQ(LerArquivo(W(sCaminho)), servido);
}

TEST_F(Atualizacao, InstaladorAusenteAvisaEEncerraSemIniciar) {
    // No installer is put on the server, so the download that follows Yes gets a 404.
    ServidorComVersao(ArquivoVersao("2.5.1"));
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    CaixaDeAviso(L"Informação...", kInstaladorNaoBaixado, L"informacao");
    EsperarFimComSaidaZero();
    EXPECT_TRUE(Pediu(Pedidos(), "GET /zvr/quarvo_2_5_1.exe 404"));
    EXPECT_TRUE(Instaladores().empty()) << "nenhuma página de erro fica como instalador";
    ::Sleep(300);
    // The pause before this gives an installer started by mistake time to leave its record;
    // without it the list could be empty merely because it was read too early.
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

// Which version file is asked for, from the settings present.
struct CasoConfiguracao {
    const char* id;
    const char* updateIni;  // empty: no update.ini
    const char* configIni;  // empty: no config.ini
    // Compared as a prefix of the logged request. The space at its end closes the path, so a
    // longer path starting the same way does not match.
    const char* pedido;
};

class ArquivosDeConfiguracao : public Atualizacao, public ::testing::WithParamInterface<CasoConfiguracao> {};

TEST_P(ArquivosDeConfiguracao, PedemOArquivoDeVersaoCerto) {
    const CasoConfiguracao& c = GetParam();
    // An empty text means that the file is not created at all, which is a different case from a
    // file without contents.
    if (*c.updateIni != '\0') NaBase(L"update.ini", ComServidor(c.updateIni));
    if (*c.configIni != '\0') NaBase(L"config.ini", ComServidor(c.configIni));
    // Both names are served in each case, so the run reaches the question whichever of them is
    // asked for, and the logged request then tells which one it was.
    NoServidor("zvr/quarvo.ver", ArquivoVersao("2.5.1"));
    NoServidor("zvr/ver", ArquivoVersao("2.5.1"));
    Iniciar();
    Responder(PerguntaFeita(), IDNO);
    EsperarFimComSaidaZero();
    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    // rfind from position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(pedidos[0].rfind(c.pedido, 0), 0u) << pedidos[0];
}

// In the first case config.ini points to a folder where nothing is served, so using it would fail.
// The expected paths fit a FILE whose last three characters give way to ver, in lower case:
// Quarvo.exe asks for quarvo.ver, and abc leaves just ver. A HOST ending in a slash keeps it,
// hence the double slash.
INSTANTIATE_TEST_SUITE_P(
    , ArquivosDeConfiguracao,
    ::testing::Values(
        CasoConfiguracao{"UpdateIniVenceConfigIni", "[UPDATE]\r\nHOST={servidor}/zvr\r\nFILE=Quarvo.exe\r\n",
                         "[UPDATE]\r\nHOST={servidor}/outro\r\n", "GET /zvr/quarvo.ver "},
        CasoConfiguracao{"ConfigIniImpoeQuarvo", "", "[UPDATE]\r\nHOST={servidor}/zvr\r\nFILE=Outro.exe\r\n",
                         "GET /zvr/quarvo.ver "},
        CasoConfiguracao{"HostTerminadoEmBarra", "[UPDATE]\r\nHOST={servidor}/zvr/\r\nFILE=Quarvo.exe\r\n",
                         "", "GET /zvr//quarvo.ver "},
        CasoConfiguracao{"FileDeTresCaracteres", "[UPDATE]\r\nHOST={servidor}/zvr\r\nFILE=abc\r\n", "",
                         "GET /zvr/ver "},
        CasoConfiguracao{"SecaoEChaveEmMinusculas", "[update]\r\nhost={servidor}/zvr\r\nfile=QUARVO.EXE\r\n",
                         "", "GET /zvr/quarvo.ver "}),
    IdDoCaso<CasoConfiguracao>);

struct CasoNome {
    const char* id;
    std::string versao;
    std::string local;       // line 1 after its label; empty: the test server's /zvr
    std::string servidoEm;   // where the test server holds the installer
    std::wstring salvoComo;  // the name in Atualizacoes
};

class NomesDoInstalador : public Atualizacao, public ::testing::WithParamInterface<CasoNome> {};

TEST_P(NomesDoInstalador, BaixaDaUrlCertaESalvaComONomeDaVersao) {
    const CasoNome& c = GetParam();
    ServidorComVersao(ArquivoVersao(c.versao, ComServidor(c.local)));
    InstaladorNoServidor(c.servidoEm, L"assinado");
    Iniciar();
    const CaixaMensagem caixa = PerguntaFeita();
    EXPECT_EQ(caixa.sTexto, Pergunta(W(c.versao)));
    Responder(caixa, IDYES);
    EsperarFimComSaidaZero();
    EXPECT_TRUE(Pediu(Pedidos(), "GET /" + c.servidoEm + " 200"));
    EXPECT_EQ(Instaladores(), std::vector<std::wstring>{c.salvoComo});
    EXPECT_EQ(EsperarInstalador().size(), 1u);
}

// The first case builds the name from the version: dots become underscores and B becomes b. In the
// second the version file names the installer itself; it is requested in lower case, yet saved
// under the name made from version 2.5.1 and not as update_qvo.exe.
INSTANTIATE_TEST_SUITE_P(, NomesDoInstalador,
                         ::testing::Values(CasoNome{"VariosPontosEMaiusculas", "10.0.3.12B", "",
                                                    "zvr/quarvo_10_0_3_12b.exe", L"quarvo_10_0_3_12b.exe"},
                                           CasoNome{"InstaladorFixoEmMaiusculas", "2.5.1",
                                                    "{servidor}/ZVR/FIXO/UPDATE_QVO.EXE",
                                                    "zvr/fixo/update_qvo.exe", L"quarvo_2_5_1.exe"}),
                         IdDoCaso<CasoNome>);

TEST_F(Atualizacao, DoisChecksSeguidosBuscamUmArquivoDeVersaoNovo) {
    // An empty version ends the check without a box and leaves the program open, which is what
    // allows a second check in the same process.
    ServidorComVersao("URL=" + Url() + "/zvr\r\nVERSAO=\r\n");
    Iniciar();
    VerificarSemUmaPalavra();
    EXPECT_TRUE(Existe(kBase + L"quarvo.ver"));

    // The server loses the file: the old local copy must not answer for it.
    ::DeleteFileW((PastaWww() + L"zvr\\quarvo.ver").c_str());
    Verificar();
    CaixaDeAviso(L"Informação...", kSemConexao, L"informacao");
    // The first check left this copy behind, so its absence now shows that the second one
    // discarded it even though no new file came.
    EXPECT_FALSE(Existe(kBase + L"quarvo.ver"));
    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    // The second request reached the server and got the 404, so the failure was not answered from
    // a cache.
    EXPECT_EQ(pedidos[1].rfind("GET /zvr/quarvo.ver 404", 0), 0u);
}

struct CasoSemAssinatura {
    const char* id;
    const wchar_t* variante;  // the test installer served
};

class InstaladorSemAssinaturaConfiavel : public Atualizacao,
                                         public ::testing::WithParamInterface<CasoSemAssinatura> {};

TEST_P(InstaladorSemAssinaturaConfiavel, NaoEIniciado) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", GetParam().variante);
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    CaixaDeAviso(L"Erro...", kSemAssinatura, L"erro", 20000);
    EsperarFimComSaidaZero();
    // The installer had come down whole before its signature was checked, so an empty folder means
    // that the refused file was deleted.
    EXPECT_TRUE(Instaladores().empty());
    EXPECT_TRUE(NoCache(L"quarvo").empty());
    ::Sleep(300);
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

// The three variants must end in the same box, so the user is not told which check failed.
INSTANTIATE_TEST_SUITE_P(, InstaladorSemAssinaturaConfiavel,
                         ::testing::Values(CasoSemAssinatura{"SemAssinatura", L"sem_assinatura"},
                                           CasoSemAssinatura{"Adulterado", L"adulterado"},
                                           CasoSemAssinatura{"RaizDesconhecida", L"raiz_desconhecida"}),
                         IdDoCaso<CasoSemAssinatura>);

struct CasoVersaoInvalida {
    const char* id;
    const char* versao;
};

class VersaoComCaracteresDeCaminho : public Atualizacao,
                                     public ::testing::WithParamInterface<CasoVersaoInvalida> {};

TEST_P(VersaoComCaracteresDeCaminho, ERecusadaAntesDaPergunta) {
    ServidorComVersao(ArquivoVersao(GetParam().versao));
    Iniciar();
    // Uses Verificar and not PerguntaFeita, because no question may appear: the error box has to
    // be the first thing shown.
    Verificar();
    CaixaDeAviso(L"Erro...", kVersaoInvalida, L"erro");
    EXPECT_TRUE(SemCaixa(400));
    EXPECT_FALSE(programa->Terminou(0));
    EXPECT_EQ(Pedidos().size(), 1u) << "nada além do arquivo de versão";
    FecharPrincipal();
}

// These are the characters Windows does not allow in file names, one per case, plus a control
// character and a version that climbs folders. The backslashes are doubled for C++: the first
// version served reads 2.5\..\..\x.
INSTANTIATE_TEST_SUITE_P(
    , VersaoComCaracteresDeCaminho,
    ::testing::Values(CasoVersaoInvalida{"SubidaDePastas", "2.5\\..\\..\\x"},
                      CasoVersaoInvalida{"Barra", "2/5"}, CasoVersaoInvalida{"Unidade", "C:2"},
                      CasoVersaoInvalida{"Asterisco", "2*"}, CasoVersaoInvalida{"Interrogacao", "2?"},
                      CasoVersaoInvalida{"Aspas", "2\""}, CasoVersaoInvalida{"Menor", "2<"},
                      CasoVersaoInvalida{"Maior", "2>"}, CasoVersaoInvalida{"Barra_vertical", "2|"},
                      CasoVersaoInvalida{"Controle", "2\x01"}),
    IdDoCaso<CasoVersaoInvalida>);

// The download window, its bar and its Cancel button, against a slow location.
class Download : public Atualizacao {
protected:
    // Starts a check whose installer comes slowly, answers Yes and waits for the window.
    HWND ComecarDownloadLento() {
        ServidorComVersao(ArquivoVersao("2.5.1", Url() + "/lento/zvr"));
        // About 700 KB at the slow location's 48 KB/s: some fifteen seconds.
        InstaladorNoServidor("lento/zvr/quarvo_2_5_1.exe", L"assinado");
        Iniciar();
        Responder(PerguntaFeita(), IDYES);
        const HWND janela = JanelaDownload();
        // ASSERT_ macros return without a value and cannot be used in a function that returns one,
        // so each caller must check the handle for null itself.
        EXPECT_NE(janela, nullptr) << "a janela de download não apareceu";
        return janela;
    }

    // The percentage the bar shows (its window text). Searched again when the bar moved on
    // while it was searched: its text went from a figure not yet looked at to one already
    // passed.
    static int Percentual(HWND janela) {
        // For example, the search finds no 42%, the bar moves from 41% to 42%, and then 41% is not
        // there either. Another pass from 100 down finds it.
        for (int busca = 0; busca < 5; ++busca) {
            for (int p = 100; p >= 0; --p) {
                if (Filho(janela, std::to_wstring(p) + L"%") != nullptr) return p;
            }
        }
        // Also the answer while no child shows a percentage; the loops that wait for the bar take
        // it as not started yet.
        return -1;
    }
};

TEST_F(Download, JanelaSegueOLayoutEABarraAvanca) {
    const HWND janela = ComecarDownloadLento();
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(TextoDaJanela(janela), L"ZVR Sistemas");
    RECT cliente{};
    ::GetClientRect(janela, &cliente);
    EXPECT_EQ(cliente.right, 472);
    EXPECT_EQ(cliente.bottom, 208);
    const LONG estilo = ::GetWindowLongW(janela, GWL_STYLE);
    EXPECT_EQ(estilo & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0)
        << "sem botões no título";
    EXPECT_TRUE(::IsWindowEnabled(principal)) << "a janela de download não é modal";
    EXPECT_EQ(::GetWindow(janela, GW_OWNER), principal) << "sem botão próprio na barra de tarefas";

    ConferirControles(janela, {
                                  {L"Atualização do Sistema", {64, 22}, {0, 0}},
                                  {L"Aguarde fazendo download dos arquivos...", {35, 34}, {0, 0}},
                                  {L"Cancelar", {192, 79}, {75, 25}},
                              });
    // The inner panel sits inside a 5-pixel border below the 64-pixel white band.
    const HWND painel = ::GetParent(Filho(janela, L"Cancelar"));
    RECT rp{};
    ::GetWindowRect(painel, &rp);
    ::MapWindowPoints(HWND_DESKTOP, janela, reinterpret_cast<POINT*>(&rp), 2);
    // The rectangle came in screen coordinates and was mapped as two points into the client area
    // of the download window, so the right and bottom edges here are 467 and 203.
    EXPECT_EQ(rp.left, 5);
    EXPECT_EQ(rp.top, 64 + 5);
    EXPECT_EQ(rp.right, 472 - 5);
    EXPECT_EQ(rp.bottom, 208 - 5);

    // The bar: 390 x 20 at 35,53 of the inner panel, its percentage rising.
    int antes = -1;
    // Waits at least five seconds in all for the first percent; at the slow location's pace one
    // percent is about 7 KB, a fraction of a second.
    for (int i = 0; i < 100 && antes < 1; ++i, ::Sleep(50)) antes = Percentual(janela);
    ASSERT_GE(antes, 1) << "a barra não saiu do zero";
    const HWND barra = Filho(janela, std::to_wstring(Percentual(janela)) + L"%");
    ASSERT_NE(barra, nullptr);
    const RECT rb = RetanguloNoPai(barra);
    EXPECT_EQ(rb.left, 35);
    EXPECT_EQ(rb.top, 53);
    EXPECT_EQ(rb.right - rb.left, 390);
    EXPECT_EQ(rb.bottom - rb.top, 20);
    int depois = antes;
    for (int i = 0; i < 100 && depois <= antes; ++i, ::Sleep(50)) depois = Percentual(janela);
    EXPECT_GT(depois, antes);

    // The bar never shows more than the file on disk holds of the whole, nor goes back.
    const std::string instalador =
        LerArquivo(CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\assinado.exe");
    const std::wstring sParcial = kAtualizacoes + L"quarvo_2_5_1.exe";
    int anterior = 0;
    for (int i = 0; i < 20; ++i, ::Sleep(100)) {
        // The percentage must be read before the file size. Both only grow, so a size read later
        // can only be larger; in the other order the bar could move on in between and seem to be
        // ahead of the file.
        const int mostrado = Percentual(janela);
        WIN32_FILE_ATTRIBUTE_DATA dados{};
        ASSERT_TRUE(::GetFileAttributesExW(sParcial.c_str(), GetFileExInfoStandard, &dados));
        // The low half of the size is enough for a file under 4 GB. The wider type keeps the
        // multiplication by 100 below from overflowing 32 bits.
        const unsigned long long noDisco = dados.nFileSizeLow;
        // The division rounds down: with 355,000 of 700,000 bytes on disk the bar may show at most
        // 50.
        EXPECT_LE(mostrado, static_cast<int>(noDisco * 100 / instalador.size())) << noDisco;
        EXPECT_GE(mostrado, anterior);
        anterior = mostrado;
    }
    // The samples took some two seconds of a transfer of about fifteen, so the Cancel that follows
    // still interrupts a running download.
    EXPECT_LT(anterior, 100);
    Pressionar(Filho(janela, L"Cancelar"));
    EsperarFimComSaidaZero();
}

class Cancelamento : public Download, public ::testing::WithParamInterface<bool> {};

TEST_P(Cancelamento, EncerraSemIniciarESemArquivoParcial) {
    const HWND janela = ComecarDownloadLento();
    ASSERT_NE(janela, nullptr);
    ::Sleep(800);
    const HWND cancelar = Filho(janela, L"Cancelar");
    // True sends Esc as a posted key message, so it passes through the program's own message loop
    // as a typed key would; false presses the button.
    if (GetParam()) {
        ::PostMessageW(cancelar, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    } else {
        Pressionar(cancelar);
    }
    // Five seconds is well short of the rest of the download, so the program can end in time only
    // because it was cancelled.
    EsperarFimComSaidaZero(5000);
    EXPECT_TRUE(Instaladores().empty());
    ::Sleep(300);
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

INSTANTIATE_TEST_SUITE_P(, Cancelamento, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TeclaEsc" : "BotaoCancelar"; });

TEST_F(Download, SegundoCliqueDuranteODownloadNaoFazNada) {
    const HWND janela = ComecarDownloadLento();
    ASSERT_NE(janela, nullptr);
    Verificar();
    EXPECT_TRUE(SemCaixa(1000));
    const auto pedidos = Pedidos();
    // Counts only requests for the version file, since the installer's own request, under
    // /lento/zvr, may be in the log as well. One means that the second click did not start another
    // check.
    EXPECT_EQ(std::count_if(pedidos.begin(), pedidos.end(),
                            [](const std::string& p) { return p.rfind("GET /zvr/quarvo.ver", 0) == 0; }),
              1);
    // The main window and one download window; a second download window would make three.
    EXPECT_EQ(programa->JanelasVisiveis().size(), 2u);
    Pressionar(Filho(janela, L"Cancelar"));
    EsperarFimComSaidaZero(5000);
}

TEST_F(Download, CancelarFuncionaComOServidorParado) {
    // Announces 1,000,000 bytes, sends 100,000 and then keeps the connection open in silence, so
    // the program is left waiting for data when Cancel is pressed.
    ServidorTeste parado(ServidorTeste::Modo::Para, 1000000, 100000);
    ServidorComVersao(ArquivoVersao("2.5.1", parado.Url() + "/zvr"));
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    const HWND janela = JanelaDownload();
    ASSERT_NE(janela, nullptr);
    // Cancelling before the server has answered would test a different moment, so up to five
    // seconds are allowed for the first part to arrive.
    for (int i = 0; i < 100 && !parado.Atendeu(); ++i) ::Sleep(50);
    ASSERT_TRUE(parado.Atendeu());
    ::Sleep(700);  // the server now sends nothing more
    Pressionar(Filho(janela, L"Cancelar"));
    // The limit is far below the 30 seconds after which a silent transfer ends by itself, so that
    // timeout cannot pass for a working Cancel.
    EsperarFimComSaidaZero(5000);
    EXPECT_TRUE(Instaladores().empty());
}

}  // namespace
}  // namespace teste
