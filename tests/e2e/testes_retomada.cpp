// A dropped connection costs seconds, not the update: the real program against the tests'
// own server that cuts, ignores ranges, changes its file, answers with a login page or a
// proxy's 407; and the download held against another process while it comes and until the
// installer has started.
#include <algorithm>
#include <optional>
#include <regex>

#include "e2e/Cenario.h"
#include "support/Janelas.h"
#include "support/ServidorTeste.h"

namespace teste {
namespace {

const std::wstring kPaginaDaRede =
    L"Esta rede pede que você entre nela pelo navegador antes de usar a internet "
    L"(como nas redes de hotéis, aeroportos e lojas). Abra o navegador, entre na rede "
    L"e tente novamente.";
const std::wstring kProxyPedeSenha =
    L"O proxy da sua rede pede uma senha para acessar a internet. Entre em contato "
    L"com o suporte da sua rede e tente novamente.";

std::string Instalador(const std::wstring& sVariante) {
    return LerArquivo(CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\" + sVariante + L".exe");
}

class Retomada : public Cenario {
protected:
    // The version file on nginx, naming the installer on the tests' own server.
    void InstaladorEm(const ServidorTeste& servidor) {
        ServidorComVersao("URL=" + servidor.Url() + "/zvr\r\nVERSAO=2.5.1\r\n");
        NaBase(L"update.ini", Ini({{"HOST", Url() + "/zvr"}, {"FILE", "Quarvo.exe"}, {"TEMPO_LIMITE", "5"}}));
    }
    void ResponderSim() {
        Iniciar();
        const CaixaMensagem pergunta = PerguntaFeita();
        Responder(pergunta, IDYES);
    }
};

struct CasoDeRetomada {
    const char* id;
    bool intervalos = true;
    bool muda = false;  // the second answer is another file
    long long inicioErrado = -1;
    std::string sEtagDoIntervalo = "";  // the 206 names another ETag than the one asked for
    size_t pedidos;
    bool comRange;  // the second request asks for the rest
};

class InstaladorCortadoUmaVez : public Retomada, public ::testing::WithParamInterface<CasoDeRetomada> {};

TEST_P(InstaladorCortadoUmaVez, OIniciadoEOUltimoArquivoDoServidor) {
    const CasoDeRetomada& c = GetParam();
    const std::string sAssinado = Instalador(L"assinado");
    ServidorTeste::Arquivo a;
    // A changed file: the first one (unsigned) is cut, the signed one comes whole.
    a.conteudo = c.muda ? Instalador(L"sem_assinatura") : sAssinado;
    if (c.muda) a.conteudoDepois = sAssinado;
    a.cortarApos = static_cast<long long>(a.conteudo.size() * 4 / 10);
    a.intervalos = c.intervalos;
    a.inicioErrado = c.inicioErrado;
    a.sEtagDoIntervalo = c.sEtagDoIntervalo;
    const ServidorTeste servidor(a);
    InstaladorEm(servidor);
    ResponderSim();
    ASSERT_NE(JanelaDownload(), nullptr);
    EXPECT_EQ(EsperarInstalador().size(), 1u) << "log de suporte:\n" << Log();
    EsperarFimComSaidaZero();
    const std::vector<std::string> pedidos = servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), c.pedidos) << Log();
    EXPECT_EQ(Contem(pedidos[1], "Range: bytes=" + std::to_string(a.cortarApos) + "-"), c.comRange)
        << pedidos[1];
    EXPECT_EQ(Contem(pedidos[1], "If-Range: \"v1\""), c.comRange) << pedidos[1];
    EXPECT_TRUE(LerArquivo(kInstalador) == sAssinado) << "o instalador no disco não é o último do servidor";
    if (!c.sEtagDoIntervalo.empty()) {
        EXPECT_TRUE(Contem(Log(), "do byte " + std::to_string(a.cortarApos) +
                                      " em diante) não continua o arquivo: HTTP 206"))
            << Log();
    }
    if (c.intervalos && !c.muda && c.inicioErrado < 0 && c.sEtagDoIntervalo.empty()) {
        EXPECT_LT(servidor.BytesEnviados(), sAssinado.size() * 11 / 10);
        EXPECT_TRUE(Contem(Log(), "continuado do byte " + std::to_string(a.cortarApos))) << Log();
    }
    EXPECT_TRUE(Contem(Log(), "tentativa 1 de 4: HTTP 200")) << Log();
    // The digests the check compares were computed as the bytes were written, across the
    // resume or the start from zero: no second pass over the file.
    EXPECT_TRUE(Contem(Log(), "resumos calculados durante o download")) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    , InstaladorCortadoUmaVez,
    ::testing::Values(
        CasoDeRetomada{.id = "RetomaOnde", .pedidos = 2, .comRange = true},
        CasoDeRetomada{.id = "IntervaloIgnorado", .intervalos = false, .pedidos = 2, .comRange = true},
        CasoDeRetomada{.id = "ArquivoMudado", .muda = true, .pedidos = 2, .comRange = true},
        CasoDeRetomada{.id = "ContentRangeErrado", .inicioErrado = 0, .pedidos = 3, .comRange = true},
        CasoDeRetomada{
            .id = "EtagDoIntervaloDiferente", .sEtagDoIntervalo = "\"v9\"", .pedidos = 3, .comRange = true}),
    IdDoCaso<CasoDeRetomada>);

TEST_F(Retomada, CorpoAlemDoContentLengthNaoEGravado) {
    // The signed installer announced at its length, with 3 KB more after it on the wire:
    // what comes past the length is never written (past the signature it would be refused).
    const std::string sAssinado = Instalador(L"assinado");
    const ServidorTeste servidor(
        RespostaHttp("200 OK", "Content-Type: application/octet-stream\r\n", sAssinado) +
        std::string(3000, 'X'));
    InstaladorEm(servidor);
    ResponderSim();
    EXPECT_EQ(EsperarInstalador().size(), 1u) << "log de suporte:\n" << Log();
    EsperarFimComSaidaZero();
    EXPECT_TRUE(LerArquivo(kInstalador) == sAssinado) << "gravado além do Content-Length";
    EXPECT_EQ(servidor.Pedidos().size(), 1u);
    const std::string sTamanho = std::to_string(sAssinado.size());
    EXPECT_TRUE(Contem(Log(), "HTTP 200, " + sTamanho + " de " + sTamanho + " bytes")) << Log();
}

TEST_F(Retomada, CortadoTodaVezQuatroTentativasEOAviso) {
    ServidorTeste::Arquivo a;
    a.conteudo = Instalador(L"assinado");
    a.cortarApos = 50000;
    a.cortes = -1;
    const ServidorTeste servidor(a);
    InstaladorEm(servidor);
    ResponderSim();
    CaixaDeAviso(L"Informação...", kInstaladorNaoBaixado, L"informacao", 20000);
    EsperarFimComSaidaZero(5000);
    EXPECT_EQ(servidor.Pedidos().size(), 4u);
    EXPECT_TRUE(Instaladores().empty());
    EXPECT_TRUE(InstaladoresIniciados().empty());
    EXPECT_TRUE(Contem(Log(), "tentativa 4 de 4")) << Log();
}

TEST_F(Retomada, Instalador404UmSoPedido) {
    ServidorTeste::Arquivo a;
    a.conteudo = Instalador(L"assinado");
    a.antes = {RespostaHttp("404 Not Found", "", "nada")};
    const ServidorTeste servidor(a);
    InstaladorEm(servidor);
    ResponderSim();
    CaixaDeAviso(L"Informação...", kInstaladorNaoBaixado, L"informacao");
    EsperarFimComSaidaZero(5000);
    EXPECT_EQ(servidor.Pedidos().size(), 1u);
    EXPECT_TRUE(Instaladores().empty());
}

TEST_F(Retomada, ArquivoDeVersaoCortadoUmaVezChegaAPergunta) {
    ServidorTeste::Arquivo a;
    a.conteudo = "URL=" + Url() + "/zvr\r\nVERSAO=2.5.1\r\n";
    a.sTipo = "text/plain";
    a.cortarApos = 10;
    const ServidorTeste servidor(a);
    NaBase(L"update.ini", Ini({{"HOST", servidor.Url() + "/zvr"}, {"FILE", "Quarvo.exe"}}));
    Iniciar();
    const CaixaMensagem pergunta = PerguntaFeita();
    EXPECT_EQ(pergunta.sTexto, Pergunta(L"2.5.1"));
    Responder(pergunta, IDNO);
    EsperarFimComSaidaZero();
    EXPECT_EQ(servidor.Pedidos().size(), 2u);
}

TEST_F(Retomada, CancelDuranteAEsperaEncerraEmUmSegundo) {
    ServidorTeste::Arquivo a;
    a.conteudo = Instalador(L"assinado");
    a.antes = {RespostaHttp("503 Service Unavailable", "Retry-After: 20\r\n", "")};
    const ServidorTeste servidor(a);
    InstaladorEm(servidor);
    ResponderSim();
    const HWND janela = JanelaDownload();
    ASSERT_NE(janela, nullptr);
    // The line under the bar counts the server's 20 s down; the one above it stays.
    const HWND linha = LinhaDoDownload(janela);
    ASSERT_NE(linha, nullptr);
    const std::wregex sEsperando(
        LR"(Conexão interrompida; tentando de novo em (20|19|18) s \(tentativa 2 de 4\))");
    bool esperando = false;
    for (int i = 0; i < 100 && !esperando; ++i, ::Sleep(50))
        esperando = std::regex_match(TextoDaJanela(linha), sEsperando);
    ASSERT_TRUE(esperando) << "a linha sob a barra não diz que espera: " << Utf8(TextoDaJanela(linha));
    EXPECT_NE(Filho(janela, L"Aguarde fazendo download dos arquivos..."), nullptr);
    Pressionar(Filho(janela, L"Cancelar"));
    EXPECT_TRUE(programa->Terminou(1000)) << "não terminou em um segundo";
    EsperarFimComSaidaZero(5000);
    EXPECT_EQ(servidor.Pedidos().size(), 1u);
    EXPECT_TRUE(Instaladores().empty());
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

struct CasoDaRede {
    const char* id;
    bool instalador;  // else the version file
    std::string resposta;
    const std::wstring* texto;
};

class EstadoDaRede : public Retomada, public ::testing::WithParamInterface<CasoDaRede> {};

TEST_P(EstadoDaRede, TemOSeuTexto) {
    const CasoDaRede& c = GetParam();
    ServidorTeste::Arquivo a;
    a.antes = {c.resposta, c.resposta};
    const ServidorTeste servidor(a);
    if (c.instalador) {
        InstaladorEm(servidor);
        ResponderSim();
        CaixaDeAviso(L"Informação...", *c.texto, L"informacao");
        EsperarFimComSaidaZero(5000);
    } else {
        NaBase(L"update.ini", Ini({{"HOST", servidor.Url() + "/zvr"}, {"FILE", "Quarvo.exe"}}));
        Iniciar();
        Verificar();
        CaixaDeAviso(L"Informação...", *c.texto, L"informacao");
        FecharPrincipal();
    }
    EXPECT_EQ(servidor.Pedidos().size(), 1u) << "o que não melhora não se tenta de novo";
    EXPECT_TRUE(Instaladores().empty());
    EXPECT_EQ(Existe(kBase + L"quarvo.ver"), c.instalador) << "a página não fica como arquivo de versão";
}

const std::string kLogin = RespostaHttp("200 OK", "Content-Type: text/html; charset=utf-8\r\n",
                                        "<html><body>Entre na rede do hotel</body></html>");
const std::string k407 =
    RespostaHttp("407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"rede\"\r\n", "");

INSTANTIATE_TEST_SUITE_P(
    , EstadoDaRede,
    ::testing::Values(CasoDaRede{"ArquivoDeVersaoPaginaDeLogin", false, kLogin, &kPaginaDaRede},
                      CasoDaRede{"ArquivoDeVersaoProxy407", false, k407, &kProxyPedeSenha},
                      CasoDaRede{"InstaladorPaginaDeLogin", true, kLogin, &kPaginaDaRede},
                      CasoDaRede{"InstaladorProxy407", true, k407, &kProxyPedeSenha}),
    IdDoCaso<CasoDaRede>);

TEST_F(Retomada, OutroProcessoNaoMoveNemSobrescreveODownload) {
    // The download is cut once at 40%, so that it lies on disk for a while; another process
    // (this one) keeps trying to move it aside and to write another program over it, from
    // the download window until the program ends. A move that got through before the check
    // would leave no installer to check; a write before the check would fail it; one
    // between the check and the start would start the other program, which leaves no mark.
    // (Once the shell has started it, the file is let go: what happens to it then is harmless.)
    // The download's writer gives way to the checks' reader in two steps, and a write may
    // land in the moment between them (more often under emulation): the file is then refused,
    // as held by another program when that program's handle keeps it from being held, or
    // by the check when the write went through, and nothing starts. Either way only the
    // signed installer's own mark, after a valid signature, may ever appear.
    const std::string sAssinado = Instalador(L"assinado");
    const std::string sOutro = LerArquivo(CaminhoWindows(Variavel(L"ZVR_PUBLICAR")));
    ServidorTeste::Arquivo a;
    a.conteudo = sAssinado;
    a.cortarApos = static_cast<long long>(sAssinado.size() * 4 / 10);
    const ServidorTeste servidor(a);
    InstaladorEm(servidor);
    ResponderSim();
    ASSERT_NE(JanelaDownload(), nullptr);
    int recusas = 0;
    std::optional<CaixaMensagem> recusa;
    const ULONGLONG limite = ::GetTickCount64() + 120000;
    while (!programa->Terminou(0) && !recusa && ::GetTickCount64() < limite) {
        if (Existe(kInstalador)) {
            if (!::MoveFileExW(kInstalador.c_str(), (kInstalador + L".de-lado").c_str(), 0)) ++recusas;
            // Over the file that is there, never one of its own in its place before it came.
            const HANDLE escrita = ::CreateFileW(kInstalador.c_str(), GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                 nullptr, OPEN_EXISTING, 0, nullptr);
            if (escrita != INVALID_HANDLE_VALUE) {
                DWORD n = 0;
                ::WriteFile(escrita, sOutro.data(), static_cast<DWORD>(sOutro.size()), &n, nullptr);
                ::CloseHandle(escrita);
            } else {
                ++recusas;
            }
        }
        recusa = EsperarCaixa(programa->Pid(), 5);
    }
    EXPECT_GT(recusas, 20) << "quase nada foi tentado enquanto o download vinha";
    if (recusa) {
        const std::wstring sEmUso =
            L"O arquivo " + kInstalador +
            L" está em uso por outro programa (um antivírus ou um backup, por exemplo). "
            L"Feche o programa que o usa ou aguarde um pouco e tente novamente.";
        EXPECT_TRUE(recusa->sTexto == sEmUso || recusa->sTexto == kInstaladorNaoBaixado ||
                    recusa->sTexto == kSemAssinatura)
            << Utf8(recusa->sTexto);
        Responder(*recusa, IDOK);
        EsperarFimComSaidaZero();
        EXPECT_TRUE(InstaladoresIniciados().empty()) << Log();
        return;
    }
    ASSERT_TRUE(programa->Terminou(0)) << "o programa não terminou em 2 minutos";
    EXPECT_EQ(programa->CodigoDeSaida(), 0u);
    EXPECT_EQ(EsperarInstalador().size(), 1u) << Log();
    EXPECT_TRUE(Contem(Log(), "Assinatura do instalador: válida")) << Log();
    EXPECT_TRUE(Contem(Log(), "instalador iniciado")) << Log();
}

}  // namespace
}  // namespace teste
