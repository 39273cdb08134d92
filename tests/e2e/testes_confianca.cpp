// Whom and what the updater trusts, end to end: only the pinned publisher's installer runs
// (the certificate that signed, not one that rides along), of the version the user was
// shown, downloaded only from http:// or https://; a start the shell refuses is told; the
// log holds server text escaped and is never written through a link.
#include <algorithm>

#include "e2e/Cenario.h"
#include "EditoresFixados.h"

namespace teste {
namespace {

// Printable ASCII text as the log writes it: a backslash before another doubled (the cases'
// texts hold no "\x" or "\u" escape look-alikes).
std::string ComoNoLog(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i)
        r +=
            s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\' ? std::string("\\\\") : std::string(1, s[i]);
    return r;
}

const std::wstring kLocalInvalido =
    L"O endereço de download informado pelo servidor de atualização não é um endereço "
    L"http:// ou https://, por isso a atualização não foi baixada. Entre em contato com o "
    L"suporte técnico.";

std::wstring EditorNaoAceito(const std::wstring& sAssinante) {
    return L"O instalador baixado foi assinado por \"" + sAssinante +
           L"\", que não é o editor do Sistema, e por segurança não foi executado. Entre em "
           L"contato com o suporte técnico.";
}

std::wstring VersaoDiferente(const std::wstring& sOferecida, const std::wstring& sDoInstalador) {
    return L"O instalador baixado não é da versão " + sOferecida + L" oferecida: ele diz ser da versão " +
           sDoInstalador + L". Por segurança, ele não foi executado. Entre em contato com o suporte técnico.";
}

const std::wstring kBytesForaDaAssinatura =
    L"O instalador baixado contém dados que a sua assinatura digital não cobre e, por segurança, não foi executado. "
    L"Entre em contato com o suporte técnico.";

const std::wstring kCertificadoRevogado =
    L"O certificado digital que assinou o instalador baixado foi revogado pela autoridade que o emitiu e, por "
    L"segurança, o instalador não foi executado. Entre em contato com o suporte técnico.";

// WinVerifyTrust's answer and the signer as the log gives them, then our own check's verdict.
#define kSistemaAceitouZvr \
    "(código 0x00000000, cadeia 0x00000000), assinante: \"ZVR Sistemas\", conferência própria: "

class Confianca : public Cenario {};

struct CasoInstalador {
    const char* id;
    const wchar_t* variante;  // the installer served
    const char* versao;       // the version offered
    std::wstring sErro;       // the error box; empty: the installer is started
    const char* noLog;        // what the log says of it
};

class InstaladorServido : public Confianca, public ::testing::WithParamInterface<CasoInstalador> {};

TEST_P(InstaladorServido, SoODoEditorDaVersaoOferecidaEIniciado) {
    const CasoInstalador& c = GetParam();
    ServidorComVersao(ArquivoVersao(c.versao));
    std::string sNome = std::string("quarvo_") + c.versao + ".exe";
    std::replace(sNome.begin(), sNome.end(), '.', '_');
    sNome.replace(sNome.size() - 4, 4, ".exe");
    InstaladorNoServidor("zvr/" + sNome, c.variante);
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    if (c.sErro.empty()) {
        EsperarFimComSaidaZero(20000);
        const std::vector<std::string> iniciados = EsperarInstalador();
        ASSERT_EQ(iniciados.size(), 1u) << Log();
        // Started from a folder of its own, under the version's name.
        EXPECT_TRUE(IniciadoDaPastaPropria(iniciados[0], W(sNome)));
        EXPECT_TRUE(Contem(Log(), "instalador iniciado")) << Log();
    } else {
        CaixaDeAviso(L"Erro...", c.sErro, L"erro", 20000);
        EsperarFimComSaidaZero();
        EXPECT_TRUE(Instaladores().empty()) << "o instalador recusado é apagado";
        ::Sleep(300);
        EXPECT_TRUE(InstaladoresIniciados().empty());
        EXPECT_TRUE(Contem(Log(), "apagado")) << Log();
        EXPECT_FALSE(Contem(Log(), "instalador iniciado")) << Log();
    }
    EXPECT_TRUE(Contem(Log(), c.noLog)) << c.noLog << "\n" << Log();
}

INSTANTIATE_TEST_SUITE_P(
    , InstaladorServido,
    ::testing::Values(
        CasoInstalador{"ZvrSistemas", L"assinado", "2.5.1", L"", "nome comum \"ZVR Sistemas\" aceito"},
        CasoInstalador{"TabelaDeCertificadosSoComAAssinatura", L"assinado", "2.5.1", L"",
                       "Tabela de certificados do instalador: só a assinatura ("},
        // The publisher's genuine installer, 3 KB appended inside its certificate table: the
        // signature still holds, the bytes are not its.
        CasoInstalador{"BytesAnexadosNaTabelaDeCertificados", L"anexo_na_tabela", "2.5.1",
                       kBytesForaDaAssinatura,
                       "Tabela de certificados do instalador: a tabela de certificados tem bytes além da "
                       "assinatura"},
        // Our own comparisons, which wine's checks do not make: a forged image digest, a
        // signer expired without a timestamp (wine judges it at its signing time). The log
        // shows WinVerifyTrust's 0 beside our refusal.
        CasoInstalador{"ConferenciaPropriaDaAssinatura", L"assinado", "2.5.1", L"",
                       "conferência própria: conferida (resumos, algoritmos, uso para assinatura de código"},
        CasoInstalador{"DigestoDaImagemForjado", L"digesto_forjado", "2.5.1", kSemAssinatura,
                       kSistemaAceitouZvr "recusada: o resumo assinado não é o do conteúdo"},
        CasoInstalador{"VencidoComCarimboDeTempoDaValidade", L"vencido_carimbado", "2.5.1", L"",
                       ", carimbo de tempo)"},
        CasoInstalador{"CarimboDeTempo", L"carimbado", "2.5.1", L"", ", carimbo de tempo)"},
        CasoInstalador{"AssinaturaDupla", L"duplo", "2.5.1", L"", "1 assinatura(s) aninhada(s) conferida(s)"},
        // Unsigned bytes inside the PKCS#7: refused as bytes in the certificate table are.
        CasoInstalador{"AtributoNaoAssinadoDentroDaAssinatura", L"blob_nao_assinado", "2.5.1",
                       kBytesForaDaAssinatura,
                       "a assinatura contém o que ela não cobre (1.3.6.1.4.1.42921.1.2.1)"},
        CasoInstalador{"AssinaturaAninhadaDeOutraEmpresa", L"duplo_outra", "2.5.1", kBytesForaDaAssinatura,
                       "assinatura aninhada recusada: assinante \"Outra Empresa Ltda\""},
        CasoInstalador{"RenovacaoComChaveNova", L"renovado", "2.5.1", L"",
                       "nome comum \"ZVR Sistemas\" aceito"},
        CasoInstalador{"OutraEmpresa", L"outra_empresa", "2.5.1", EditorNaoAceito(L"Outra Empresa Ltda"),
                       "nome comum \"Outra Empresa Ltda\" fora da lista (" ZVR_EDITORES_DESCRITOS ")"},
        // The publisher's certificate added to the signature signs nothing.
        CasoInstalador{"OutraEmpresaComOCertificadoDaZvrJunto", L"outra_com_zvr", "2.5.1",
                       EditorNaoAceito(L"Outra Empresa Ltda"),
                       "nome comum \"Outra Empresa Ltda\" fora da lista"},
        // "ZVR Sistemas", a NUL, and more: read whole, it is not the pinned name.
        CasoInstalador{"NomeComNulRecusado", L"nome_com_nul", "2.5.1",
                       EditorNaoAceito(L"(nome com caractere nulo)"),
                       "nome comum \"(nome com caractere nulo)\" fora da lista"},
        CasoInstalador{"SemAssinaturaContinuaRecusado", L"sem_assinatura", "2.5.1", kSemAssinatura,
                       "assinante: nenhum"},
        CasoInstalador{"VersaoQueConfere", L"versao_2_5_1", "2.5.1", L"",
                       "Versão do instalador: 2.5.1.0 (ProductVersion \"2.5.1\"), confere com a oferecida"},
        CasoInstalador{"VersaoQueNaoConfere", L"versao_6_9", "7.0",
                       VersaoDiferente(L"7.0", L"6.9.0.0 (ProductVersion \"6.9\")"),
                       "não confere com a oferecida 7.0"},
        // A version without a leading number is compared all the same.
        CasoInstalador{"VersaoSemNumeroNaoPulaAComparacao", L"versao_6_9", "v9",
                       VersaoDiferente(L"v9", L"6.9.0.0 (ProductVersion \"6.9\")"),
                       "não confere com a oferecida v9"},
        CasoInstalador{"VersaoComVQueConfere", L"versao_2_5_1", "v2.5.1", L"",
                       "confere com a oferecida v2.5.1"},
        CasoInstalador{"SemRecursoDeVersaoPassaEFicaNoLog", L"assinado", "7.0", L"",
                       "instalador sem recurso de versão"},
        // A real installer: it reads its own file again once started, which the held
        // handle must let it do.
        CasoInstalador{"InstaladorNsisReal", L"nsis", "2.5.1", L"",
                       "Versão do instalador: 2.5.1.0 (ProductVersion \"2.5.1\"), confere com a oferecida"}),
    IdDoCaso<CasoInstalador>);

// A signer expired without a timestamp: wine's WinVerifyTrust accepts it (it judges the chain
// at the signature's own signing time), our own check refuses it, and the box is the clock's,
// since a wrong date on this computer is the likely cause.
TEST_F(Confianca, VencidoSemCarimboDeTempoMostraORelogio) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"vencido");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    const CaixaMensagem caixa = Caixa(20000);
    EXPECT_EQ(caixa.sTitulo, L"Erro...");
    EXPECT_EQ(
        caixa.sTexto.rfind(
            L"Não foi possível conferir a segurança da atualização: a data e a hora deste computador (", 0),
        0u)
        << Utf8(caixa.sTexto);
    EXPECT_NE(caixa.sTexto.find(L"podem estar erradas"), std::wstring::npos) << Utf8(caixa.sTexto);
    Responder(caixa, IDOK);
    EsperarFimComSaidaZero();
    EXPECT_TRUE(Instaladores().empty());
    ::Sleep(300);
    EXPECT_TRUE(InstaladoresIniciados().empty());
    EXPECT_TRUE(Contem(
        Log(), kSistemaAceitouZvr "recusada: o certificado do assinante não era válido na data julgada"))
        << Log();
}

struct CasoLocal {
    const char* id;
    std::string local;  // line 1 after "URL="
};

class LocalDeDownload : public Confianca, public ::testing::WithParamInterface<CasoLocal> {};

TEST_P(LocalDeDownload, QueNaoEHttpERecusadoAntesDaPergunta) {
    const CasoLocal& c = GetParam();
    // An installer ready where a file or share location would lead.
    NaBase(L"planta\\quarvo_2_5_1.exe",
           LerArquivo(CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\assinado.exe"));
    ServidorComVersao("URL=" + c.local + "\r\nVERSAO=2.5.1\r\n");
    Iniciar();
    Verificar();
    CaixaDeAviso(L"Erro...", kLocalInvalido, L"erro");
    EXPECT_TRUE(SemCaixa(400));
    EXPECT_FALSE(programa->Terminou(0)) << "a janela principal fica";
    EXPECT_EQ(Pedidos().size(), 1u) << "nada além do arquivo de versão";
    EXPECT_TRUE(Instaladores().empty());
    FecharPrincipal();
    EXPECT_TRUE(InstaladoresIniciados().empty());
    std::string sLocal = c.local;
    std::transform(sLocal.begin(), sLocal.end(), sLocal.begin(),
                   [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; });
    EXPECT_TRUE(
        Contem(Log(), "Local de download recusado (só http:// e https://): \"" + ComoNoLog(sLocal) + "\""))
        << Log();
}

INSTANTIATE_TEST_SUITE_P(, LocalDeDownload,
                         ::testing::Values(CasoLocal{"ArquivoLocal", "file:///C:/ZVR/planta"},
                                           CasoLocal{"Unidade", "C:\\ZVR\\planta"},
                                           CasoLocal{"Compartilhamento", "\\\\127.0.0.1\\zvr"},
                                           CasoLocal{"Vazio", ""}),
                         IdDoCaso<CasoLocal>);

// The revocation cases: installers whose certificates name a revocation list on this run's
// test server (scripts/assinar-revogacao, run by scripts/test when its server has started).
struct CasoRevogacao {
    const char* id;
    const wchar_t* variante;
    std::wstring sErro;  // empty: the installer is started
    const char* noLog;
    bool listaPedida;  // the list is asked of the test server
};

class Revogacao : public Confianca, public ::testing::WithParamInterface<CasoRevogacao> {
protected:
    static std::wstring Pasta() { return CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\revogacao\\"; }
};

TEST_P(Revogacao, RevogadoRecusadoListaInacessivelAceitaEAnotada) {
    const CasoRevogacao& c = GetParam();
    ASSERT_TRUE(Existe(Pasta() + L"servidor")) << "faltam os instaladores: scripts/assinar-revogacao";
    ASSERT_EQ(LerArquivo(Pasta() + L"servidor"), Url())
        << "feitos para outro servidor: scripts/assinar-revogacao PASTA " << Url();
    const std::string sCaminhoLista = LerArquivo(Pasta() + L"caminho_crl");
    NoServidor(sCaminhoLista, LerArquivo(Pasta() + L"lista.crl"));
    ServidorComVersao(ArquivoVersao("2.5.1"));
    NoServidor("zvr/quarvo_2_5_1.exe", LerArquivo(Pasta() + c.variante + L".exe"));
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    if (c.sErro.empty()) {
        EsperarFimComSaidaZero(40000);
        EXPECT_EQ(EsperarInstalador().size(), 1u) << Log();
        EXPECT_TRUE(Contem(Log(), "instalador iniciado")) << Log();
    } else {
        CaixaDeAviso(L"Erro...", c.sErro, L"erro", 40000);
        EsperarFimComSaidaZero();
        EXPECT_TRUE(Instaladores().empty()) << "o instalador recusado é apagado";
        ::Sleep(300);
        EXPECT_TRUE(InstaladoresIniciados().empty());
        EXPECT_TRUE(Contem(Log(), "instalador de certificado revogado, apagado")) << Log();
    }
    EXPECT_TRUE(Contem(Log(), c.noLog)) << c.noLog << "\n" << Log();
    const std::vector<std::string> pedidos = Pedidos();
    const bool pedida = std::any_of(pedidos.begin(), pedidos.end(),
                                    [&](const std::string& p) { return Contem(p, "/" + sCaminhoLista); });
    // Fetched once per address and kept by the system: asked at most once, and not at all
    // when another case of this run fetched it already.
    if (!c.listaPedida) {
        EXPECT_FALSE(pedida);
    }
}

// A list that trickles in (the slow location, 48 KB/s, and far more than that in 15 s): the
// lookup gives up within its bound, and the update goes on.
TEST_F(Confianca, ListaDeRevogacaoLentaNaoPrendeAAtualizacao) {
    const std::wstring sPasta = CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\revogacao\\";
    ASSERT_TRUE(Existe(sPasta + L"crl_lenta.exe")) << "faltam os instaladores: scripts/assinar-revogacao";
    ASSERT_EQ(LerArquivo(sPasta + L"servidor"), Url())
        << "feitos para outro servidor: scripts/assinar-revogacao";
    NoServidor("lento/" + LerArquivo(sPasta + L"caminho_crl"), std::string(4 * 1024 * 1024, '\x30'));
    ServidorComVersao(ArquivoVersao("2.5.1"));
    NoServidor("zvr/quarvo_2_5_1.exe", LerArquivo(sPasta + L"crl_lenta.exe"));
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    const ULONGLONG inicio = ::GetTickCount64();
    EsperarFimComSaidaZero(60000);
    const ULONGLONG ms = ::GetTickCount64() - inicio;
    EXPECT_EQ(EsperarInstalador().size(), 1u) << Log();
    EXPECT_TRUE(Contem(Log(), "revogação: não foi possível consultar")) << Log();
    // 15 s for the lists, plus the download and the start; far below the 85 s of the whole list.
    EXPECT_LT(ms, 30000u) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    , Revogacao,
    ::testing::Values(CasoRevogacao{"NaoRevogado", L"com_crl", L"",
                                    "revogação: consultada, nenhum certificado revogado", true},
                      CasoRevogacao{"Revogado", L"revogado", kCertificadoRevogado,
                                    "revogação: certificado revogado (cadeia 0x", true},
                      // A list that cannot be had does not stop an update: the log says so.
                      CasoRevogacao{
                          "ListaInacessivel", L"crl_inacessivel", L"",
                          "revogação: não foi possível consultar (lista inacessível, sem resposta ou não "
                          "indicada); aceito",
                          false},
                      // The build's own test certificates name no list.
                      CasoRevogacao{"CertificadoSemLista", L"..\\assinado", L"",
                                    "revogação: não foi possível consultar", false}),
    IdDoCaso<CasoRevogacao>);

struct CasoHost {
    const char* id;
    std::string host;  // HOST of the settings; "{url}" stands for the test server
};

class HostDasConfiguracoes : public Confianca, public ::testing::WithParamInterface<CasoHost> {};

// A HOST that is not an http(s) address: nothing is contacted (a share's server would get
// the user's credentials), the usual box, the main window stays, the log says why.
TEST_P(HostDasConfiguracoes, QueNaoEHttpNaoEContatado) {
    const CasoHost& c = GetParam();
    std::string sHost = c.host;
    if (const size_t i = sHost.find("{url}"); i != std::string::npos) sHost.replace(i, 5, Url());
    NoServidor("zvr/quarvo.ver", ArquivoVersao("2.5.1"));
    NaBase(L"update.ini", Ini({{"HOST", sHost}, {"FILE", "Quarvo.exe"}}));
    Iniciar();
    Verificar();
    CaixaDeAviso(L"Informação...", kSemConexao, L"informacao");
    EXPECT_TRUE(SemCaixa(400));
    EXPECT_FALSE(programa->Terminou(0)) << "a janela principal fica";
    FecharPrincipal();
    EXPECT_TRUE(Pedidos().empty());
    EXPECT_TRUE(Contem(
        Log(), "HOST recusado (só http:// e https://): \"" + ComoNoLog(sHost) + "/\"; nada foi contatado"))
        << Log();
}

INSTANTIATE_TEST_SUITE_P(, HostDasConfiguracoes,
                         ::testing::Values(CasoHost{"Compartilhamento", "\\\\127.0.0.1\\zvr"},
                                           CasoHost{"CompartilhamentoComBarras", "//127.0.0.1/zvr"},
                                           CasoHost{"Arquivo", "file:///C:/ZVR/planta"},
                                           CasoHost{"Ftp", "ftp://127.0.0.1/zvr"},
                                           CasoHost{"SemServidor", "http:///zvr"},
                                           CasoHost{"ServidorSemEsquema", "127.0.0.1/zvr"},
                                           CasoHost{"EsquemaDentro", "x{url}/zvr"}),
                         IdDoCaso<CasoHost>);

TEST_F(Confianca, InstaladorQueOShellNaoIniciaEDitoEFicaNaPasta) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"nao_inicia");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    const std::wstring sCaminho = kAtualizacoes + L"quarvo_2_5_1.exe";
    CaixaDeAviso(L"Informação...",
                 L"A atualização foi baixada, mas o instalador não pôde ser iniciado. Ele está em " +
                     sCaminho +
                     L"; você pode iniciá-lo por ali. Caso o problema persista, entre em contato com o "
                     L"suporte técnico.",
                 L"informacao", 20000);
    EsperarFimComSaidaZero();
    EXPECT_EQ(Instaladores(), std::vector<std::wstring>{L"quarvo_2_5_1.exe"})
        << "fica para ser iniciado à mão";
    const std::string log = Log();
    EXPECT_TRUE(Contem(log, "O instalador não pôde ser iniciado: ShellExecute devolveu ")) << log;
    EXPECT_FALSE(Contem(log, "instalador iniciado")) << log;
}

TEST_F(Confianca, TextoDoServidorChegaAoLogEscapado) {
    // ESC, BEL, a vertical tab and a C1 control (0x81 is the same code point in every
    // Western code page) in the version, then the text of an escaped line break: refused for
    // its control characters, and logged so that the text cannot pass for an escape.
    ServidorComVersao("URL=" + Url() + "/zvr\r\nVERSAO=2\x1b[2J\x07\x0b\x81x\\x0a\r\n");
    Iniciar();
    Verificar();
    Responder(Caixa(), IDOK);
    FecharPrincipal();
    const std::string log = Log();
    EXPECT_TRUE(Contem(log, "2\\x1b[2J\\x07\\x0b\\x81x\\\\x0a")) << log;
    for (const char c : log) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_FALSE(b < 0x20 && b != '\r' && b != '\n') << "controle cru no log: " << int(b);
    }
    // Line ends only at the end of lines, as CR LF.
    for (const std::string& linha : Linhas(log)) EXPECT_EQ(linha.find('\r'), std::string::npos);

    // The doctor's report, and its standard error, which repeats the failed step's reason.
    const SaidaConsole doutor =
        ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", UrlServidor() + L"/zvr"});
    EXPECT_EQ(doutor.codigo, 1u) << doutor.sTexto;
    EXPECT_TRUE(Contem(doutor.sErro, "2\\x1b[2J\\x07")) << doutor.sErro;
    for (const std::string* saida : {&doutor.sTexto, &doutor.sErro}) {
        for (const char c : *saida) {
            const auto b = static_cast<unsigned char>(c);
            EXPECT_FALSE(b < 0x20 && b != '\r' && b != '\n') << "controle cru na saída do doutor: " << int(b);
        }
    }
}

TEST_F(Confianca, LogNuncaEGravadoAtravesDeUmHardLink) {
    const std::wstring sAlvo = kBase + L"alheio.txt";
    NaBase(L"alheio.txt", "de outra pessoa");
    ::CreateDirectoryW(kAtualizacoes.c_str(), nullptr);
    ASSERT_TRUE(::CreateHardLinkW(kLog.c_str(), sAlvo.c_str(), nullptr)) << ::GetLastError();
    ServidorComVersao("URL=x\r\nVERSAO=\r\n");
    Iniciar();
    Verificar();
    EXPECT_TRUE(SemCaixa(1000));
    FecharPrincipal();
    EXPECT_EQ(LerArquivo(sAlvo), "de outra pessoa");
}

}  // namespace
}  // namespace teste
