// The update run end to end: version file, question, download window, signature check,
// installer start, and every way a check can end.
#include <algorithm>

#include "e2e/Cenario.h"
#include "support/ServidorTeste.h"

namespace teste {
namespace {

const std::wstring kSemAssinatura =
    L"O instalador baixado n\u00e3o possui uma assinatura digital v\u00e1lida de um editor "
    L"confi\u00e1vel e, por seguran\u00e7a, n\u00e3o foi executado. Entre em contato com o "
    L"suporte t\u00e9cnico.";
const std::wstring kVersaoInvalida =
    L"A vers\u00e3o informada pelo servidor de atualiza\u00e7\u00e3o cont\u00e9m caracteres que "
    L"n\u00e3o podem fazer parte de um nome de arquivo, por isso a atualiza\u00e7\u00e3o n\u00e3o "
    L"foi baixada. Entre em contato com o suporte t\u00e9cnico.";

// Checks that go past the settings.
class Atualizacao : public Cenario {
protected:
    // Runs a check that must end with the program still open and no box at all.
    void CheckSemPalavra() {
        Verificar();
        EXPECT_TRUE(SemCaixa(1500));
        EXPECT_FALSE(programa->Terminou(0));
        EXPECT_TRUE(::IsWindowEnabled(principal));
    }
};

TEST_F(Atualizacao, VersaoNaoObtidaMostraAInformacaoEAJanelaFica) {
    struct Caso {
        const char* nome;
        std::string ini;
    };
    const Caso casos[] = {
        {"arquivo de vers\u00e3o ausente (404)", Ini({{"HOST", Url() + "/nada"}, {"FILE", "Quarvo.exe"}})},
        {"HOST vazio", Ini({{"HOST", ""}, {"FILE", "Quarvo.exe"}})},
        {"servidor fora do ar", Ini({{"HOST", "http://127.0.0.1:1/zvr"}, {"FILE", "Quarvo.exe"}})},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        NaBase(L"update.ini", c.ini);
        Iniciar();
        Verificar();
        CaixaDeAviso(L"Informa\u00e7\u00e3o...", kSemConexao, L"informacao");
        EXPECT_TRUE(SemCaixa(500));
        EXPECT_FALSE(programa->Terminou(0));
        // The updates folder is made before the download; no error page is kept as a version file.
        EXPECT_EQ(Conteudo(kBase), (std::vector<std::wstring>{L"Atualizacoes", L"update.ini"}));
        FecharPrincipal();
    }
}

TEST_F(Atualizacao, VersaoVaziaTerminaEmSilencioComOPonteiroNormal) {
    ServidorComVersao("URL=" + Url() + "/zvr\r\nVERSAO=\r\n");
    Iniciar();
    CheckSemPalavra();
    EXPECT_EQ(Pedidos(), std::vector<std::string>{"GET /zvr/quarvo.ver 200 " +
                                                  std::to_string(("URL=" + Url() + "/zvr\r\nVERSAO=\r\n").size())});
    // The pointer over the main window is the arrow again, not the hourglass.
    RECT r{};
    ::GetWindowRect(principal, &r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::Sleep(200);
    CURSORINFO cursor{};
    cursor.cbSize = sizeof cursor;
    ::GetCursorInfo(&cursor);
    EXPECT_NE(cursor.hCursor, ::LoadCursorW(nullptr, IDC_WAIT));
}

TEST_F(Atualizacao, NaoEncerraComZeroENadaMaisEPedido) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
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
    EXPECT_EQ(Pedidos().size(), 1u);
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

TEST_F(Atualizacao, PastaDeAtualizacoesExistenteFicaComoEstava) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    NaBase(L"Atualizacoes\\quarvo_2_4_0.exe", "antigo");
    Iniciar();
    Responder(PerguntaFeita(), IDNO);
    EsperarFimComSaidaZero();
    EXPECT_EQ(Instaladores(), std::vector<std::wstring>{L"quarvo_2_4_0.exe"});
}

TEST_F(Atualizacao, SimBaixaVerificaEIniciaOInstalador) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    NaBase(L"Atualizacoes\\quarvo_2_5_1.exe", "uma copia velha do mesmo nome");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    EsperarFimComSaidaZero();

    const std::wstring sInstalador = kAtualizacoes + L"quarvo_2_5_1.exe";
    const std::string servido = LerArquivo(CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\assinado.exe");
    EXPECT_EQ(LerArquivo(sInstalador), servido) << "o instalador fica com o nome da vers\u00e3o";
    EXPECT_TRUE(NoCache(L"quarvo").empty()) << "nenhuma segunda c\u00f3pia no cache";
    EXPECT_TRUE(Pediu(Pedidos(), "GET /zvr/quarvo_2_5_1.exe 200"));

    // Started once, by its own path, without parameters.
    const std::vector<std::string> iniciados = EsperarInstalador();
    ASSERT_EQ(iniciados.size(), 1u);
    const std::string sCaminho = Utf8(sInstalador);
    EXPECT_EQ(iniciados[0].substr(0, iniciados[0].find('\t')), sCaminho);
    std::string sLinha = iniciados[0].substr(iniciados[0].find('\t') + 1);
    while (!sLinha.empty() && sLinha.back() == ' ') sLinha.pop_back();
    EXPECT_TRUE(sLinha == sCaminho || sLinha == "\"" + sCaminho + "\"") << sLinha;
}

TEST_F(Atualizacao, InstaladorAusenteAvisaEEncerraSemIniciar) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    CaixaDeAviso(L"Informa\u00e7\u00e3o...", kInstaladorNaoBaixado, L"informacao");
    EsperarFimComSaidaZero();
    EXPECT_TRUE(Pediu(Pedidos(), "GET /zvr/quarvo_2_5_1.exe 404"));
    EXPECT_TRUE(Instaladores().empty()) << "nenhuma p\u00e1gina de erro fica como instalador";
    ::Sleep(300);
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

TEST_F(Atualizacao, ArquivosDeConfiguracaoEEnderecos) {
    // Which version file is asked for, from the settings present.
    struct Caso {
        const char* nome;
        std::string updateIni;  // empty: no update.ini
        std::string configIni;  // empty: no config.ini
        std::string pedido;
    };
    const Caso casos[] = {
        {"update.ini vence config.ini", Ini({{"HOST", Url() + "/zvr"}, {"FILE", "Quarvo.exe"}}),
         Ini({{"HOST", Url() + "/outro"}}), "GET /zvr/quarvo.ver "},
        {"config.ini imp\u00f5e Quarvo.exe", "", Ini({{"HOST", Url() + "/zvr"}, {"FILE", "Outro.exe"}}),
         "GET /zvr/quarvo.ver "},
        {"HOST terminado em /", Ini({{"HOST", Url() + "/zvr/"}, {"FILE", "Quarvo.exe"}}), "",
         "GET /zvr//quarvo.ver "},
        {"FILE de tr\u00eas caracteres", Ini({{"HOST", Url() + "/zvr"}, {"FILE", "abc"}}), "", "GET /zvr/ver "},
        {"se\u00e7\u00e3o e chave em min\u00fasculas", Ini({{"host", Url() + "/zvr"}, {"file", "QUARVO.EXE"}}, "update"), "",
         "GET /zvr/quarvo.ver "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        if (!c.updateIni.empty()) NaBase(L"update.ini", c.updateIni);
        if (!c.configIni.empty()) NaBase(L"config.ini", c.configIni);
        NoServidor("zvr/quarvo.ver", ArquivoVersao("2.5.1"));
        NoServidor("zvr/ver", ArquivoVersao("2.5.1"));
        Iniciar();
        Responder(PerguntaFeita(), IDNO);
        EsperarFimComSaidaZero();
        const auto pedidos = Pedidos();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].rfind(c.pedido, 0), 0u) << pedidos[0];
    }
}

TEST_F(Atualizacao, NomesDoInstaladorEUrl) {
    struct Caso {
        const char* nome;
        std::string versao;
        std::string local;       // line 1 after its label; empty: the test server's /zvr
        std::string servidoEm;   // where the test server holds the installer
        std::wstring salvoComo;  // the name in Atualizacoes
    };
    const Caso casos[] = {
        {"v\u00e1rios pontos e mai\u00fasculas", "10.0.3.12B", "", "zvr/quarvo_10_0_3_12b.exe",
         L"quarvo_10_0_3_12b.exe"},
        {"instalador fixo em mai\u00fasculas", "2.5.1", Url() + "/ZVR/FIXO/UPDATE_QVO.EXE",
         "zvr/fixo/update_qvo.exe", L"quarvo_2_5_1.exe"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ServidorComVersao(ArquivoVersao(c.versao, c.local));
        InstaladorNoServidor(c.servidoEm, L"assinado");
        Iniciar();
        const CaixaMensagem caixa = PerguntaFeita();
        EXPECT_EQ(caixa.sTexto, Pergunta(std::wstring(c.versao.begin(), c.versao.end())));
        Responder(caixa, IDYES);
        EsperarFimComSaidaZero();
        EXPECT_TRUE(Pediu(Pedidos(), "GET /" + c.servidoEm + " 200"));
        EXPECT_EQ(Instaladores(), std::vector<std::wstring>{c.salvoComo});
        EXPECT_EQ(EsperarInstalador().size(), 1u);
    }
}

TEST_F(Atualizacao, DoisChecksSeguidosBuscamUmArquivoDeVersaoNovo) {
    ServidorComVersao("URL=" + Url() + "/zvr\r\nVERSAO=\r\n");
    Iniciar();
    CheckSemPalavra();
    EXPECT_TRUE(Existe(kBase + L"quarvo.ver"));

    // The server loses the file: the old local copy must not answer for it.
    ::DeleteFileW((PastaWww() + L"zvr\\quarvo.ver").c_str());
    Verificar();
    CaixaDeAviso(L"Informa\u00e7\u00e3o...", kSemConexao, L"informacao");
    EXPECT_FALSE(Existe(kBase + L"quarvo.ver"));
    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].rfind("GET /zvr/quarvo.ver 404", 0), 0u);
}

TEST_F(Atualizacao, InstaladorSemAssinaturaConfiavelNaoEIniciado) {
    for (const wchar_t* variante : {L"sem_assinatura", L"adulterado", L"raiz_desconhecida"}) {
        SCOPED_TRACE(Utf8(variante));
        SetUp();
        ServidorComVersao(ArquivoVersao("2.5.1"));
        InstaladorNoServidor("zvr/quarvo_2_5_1.exe", variante);
        Iniciar();
        Responder(PerguntaFeita(), IDYES);
        CaixaDeAviso(L"Erro...", kSemAssinatura, L"erro", 20000);
        EsperarFimComSaidaZero();
        EXPECT_TRUE(Instaladores().empty());
        EXPECT_TRUE(NoCache(L"quarvo").empty());
        ::Sleep(300);
        EXPECT_TRUE(InstaladoresIniciados().empty());
    }
}

TEST_F(Atualizacao, VersaoComCaracteresDeCaminhoERecusadaAntesDaPergunta) {
    for (const char* versao : {"2.5\\..\\..\\x", "2/5", "C:2", "2*", "2?", "2\"", "2<", "2>", "2|", "2\x01"}) {
        SCOPED_TRACE(versao);
        SetUp();
        ServidorComVersao(ArquivoVersao(versao));
        Iniciar();
        Verificar();
        CaixaDeAviso(L"Erro...", kVersaoInvalida, L"erro");
        EXPECT_TRUE(SemCaixa(400));
        EXPECT_FALSE(programa->Terminou(0));
        EXPECT_EQ(Pedidos().size(), 1u) << "nada al\u00e9m do arquivo de vers\u00e3o";
        FecharPrincipal();
    }
}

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
        EXPECT_NE(janela, nullptr) << "a janela de download n\u00e3o apareceu";
        return janela;
    }

    // The percentage the bar shows (its window text).
    static int Percentual(HWND janela) {
        for (int p = 100; p >= 0; --p) {
            if (Filho(janela, std::to_wstring(p) + L"%") != nullptr) return p;
        }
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
    EXPECT_EQ(estilo & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0) << "sem bot\u00f5es no t\u00edtulo";
    EXPECT_TRUE(::IsWindowEnabled(principal)) << "a janela de download n\u00e3o \u00e9 modal";
    EXPECT_EQ(::GetWindow(janela, GW_OWNER), principal) << "sem bot\u00e3o pr\u00f3prio na barra de tarefas";

    ConferirControles(janela, {
                                  {L"Atualiza\u00e7\u00e3o do Sistema", {64, 22}, {0, 0}},
                                  {L"Aguarde fazendo download dos arquivos...", {35, 34}, {0, 0}},
                                  {L"Cancelar", {192, 79}, {75, 25}},
                              });
    // The inner panel sits inside a 5-pixel border below the 64-pixel white band.
    const HWND painel = ::GetParent(Filho(janela, L"Cancelar"));
    RECT rp{};
    ::GetWindowRect(painel, &rp);
    ::MapWindowPoints(HWND_DESKTOP, janela, reinterpret_cast<POINT*>(&rp), 2);
    EXPECT_EQ(rp.left, 5);
    EXPECT_EQ(rp.top, 64 + 5);
    EXPECT_EQ(rp.right, 472 - 5);
    EXPECT_EQ(rp.bottom, 208 - 5);

    // The bar: 390 x 20 at 35,53 of the inner panel, its percentage rising.
    int antes = -1;
    for (int i = 0; i < 100 && antes < 1; ++i, ::Sleep(50)) antes = Percentual(janela);
    ASSERT_GE(antes, 1) << "a barra n\u00e3o saiu do zero";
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
    Pressionar(Filho(janela, L"Cancelar"));
    EsperarFimComSaidaZero();
}

TEST_F(Download, CancelarOuEscEncerraSemIniciarESemArquivoParcial) {
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "tecla Esc" : "bot\u00e3o Cancelar");
        SetUp();
        const HWND janela = ComecarDownloadLento();
        ASSERT_NE(janela, nullptr);
        ::Sleep(800);
        const HWND cancelar = Filho(janela, L"Cancelar");
        if (esc) {
            ::PostMessageW(cancelar, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        } else {
            Pressionar(cancelar);
        }
        EsperarFimComSaidaZero(5000);
        EXPECT_TRUE(Instaladores().empty());
        ::Sleep(300);
        EXPECT_TRUE(InstaladoresIniciados().empty());
    }
}

TEST_F(Download, SegundoCliqueDuranteODownloadNaoFazNada) {
    const HWND janela = ComecarDownloadLento();
    ASSERT_NE(janela, nullptr);
    Verificar();
    EXPECT_TRUE(SemCaixa(1000));
    const auto pedidos = Pedidos();
    EXPECT_EQ(std::count_if(pedidos.begin(), pedidos.end(),
                            [](const std::string& p) { return p.rfind("GET /zvr/quarvo.ver", 0) == 0; }),
              1);
    EXPECT_EQ(programa->JanelasVisiveis().size(), 2u);
    Pressionar(Filho(janela, L"Cancelar"));
    EsperarFimComSaidaZero(5000);
}

TEST_F(Download, CancelarFuncionaComOServidorParado) {
    ServidorTeste parado(ServidorTeste::Modo::Para, 1000000, 100000);
    ServidorComVersao(ArquivoVersao("2.5.1", parado.Url() + "/zvr"));
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    const HWND janela = JanelaDownload();
    ASSERT_NE(janela, nullptr);
    for (int i = 0; i < 100 && !parado.Atendeu(); ++i) ::Sleep(50);
    ASSERT_TRUE(parado.Atendeu());
    ::Sleep(700);  // the server now sends nothing more
    Pressionar(Filho(janela, L"Cancelar"));
    EsperarFimComSaidaZero(5000);
    EXPECT_TRUE(Instaladores().empty());
}

}  // namespace
}  // namespace teste
