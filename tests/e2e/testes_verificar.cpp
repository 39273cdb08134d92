// ZVRPublicar verificar against servers that are right and wrong: each wrong one is named
// by the step a client would fail at, with a non-zero exit and the verdict on the standard
// error; the right one gets the verdict and an empty standard error.
#include <shlobj.h>

#include "e2e/Cenario.h"
#include "support/ServidorTeste.h"
#include "EditoresFixados.h"

namespace teste {
namespace {

// The doctor's temporary folders left under the temporary folder.
std::vector<std::wstring> PastasTemporarias() {
    wchar_t sTemp[MAX_PATH + 1] = L"";
    ::GetTempPathW(MAX_PATH + 1, sTemp);
    std::vector<std::wstring> achadas;
    for (const auto& sNome : Conteudo(sTemp)) {
        if (sNome.rfind(L"ZVRPublicar-", 0) == 0) achadas.push_back(sNome);
    }
    return achadas;
}

struct CasoDoutor {
    const char* id;
    const char* host;           // HOST for --host; see Trocar for its marks
    const char* arquivoVersao;  // put at zvr/quarvo.ver; "": none; "{vazio}": an empty file
    const wchar_t* instalador;  // the test installer at zvr/quarvo_2_5_1.exe; nullptr: none
    const char* linha;          // the line that must be there
    const char* falha;          // the failed step's id in the JSON; nullptr: none
    const char* caminho = "zvr/quarvo_2_5_1.exe";  // where the installer is put
};

class Doutor : public Cenario, public ::testing::WithParamInterface<CasoDoutor> {
protected:
    // The servers of the cases: an HTML page where a text file should be, an installer cut
    // short, and the HTTPS server whose certificate names another host.
    const std::string sHtml = "<!DOCTYPE html><html><body>Página não encontrada</body></html>";
    const ServidorTeste html{ServidorTeste::Modo::Completo, sHtml.size(), sHtml.size(), sHtml,
                             "text/html; charset=utf-8"};
    const ServidorTeste curto{ServidorTeste::Modo::Curto, 100000, 1000};
    // The signed installer from a server that offers neither ranges nor a validator.
    static ServidorTeste::Arquivo SemRetomada() {
        ServidorTeste::Arquivo a;
        a.conteudo = LerArquivo(CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\assinado.exe");
        a.sEtag.clear();
        a.intervalos = false;
        return a;
    }
    const ServidorTeste semRetomada{SemRetomada()};

    // The case's text with its marks ({servidor}, {html}, {curto}, {https_outro_nome})
    // replaced by those servers' addresses.
    std::string Trocar(std::string s) const {
        const std::pair<std::string, std::string> marcas[] = {
            {"{servidor}", Url()},
            {"{html}", html.Url()},
            {"{curto}", curto.Url()},
            {"{sem_retomada}", semRetomada.Url()},
            {"{https_outro_nome}", Utf8(Variavel(L"ZVR_URL_HTTPS_OUTRO_NOME"))},
        };
        for (const auto& [sMarca, sValor] : marcas) {
            for (size_t i = s.find(sMarca); i != std::string::npos; i = s.find(sMarca, i))
                s.replace(i, sMarca.size(), sValor);
        }
        return s;
    }
};

TEST_P(Doutor, ApontaOPassoQueFalhariaOuOVeredito) {
    const CasoDoutor& c = GetParam();
    if (std::string(c.arquivoVersao) == "{vazio}") {
        NoServidor("zvr/quarvo.ver", "");
    } else if (*c.arquivoVersao != '\0') {
        NoServidor("zvr/quarvo.ver", Trocar(c.arquivoVersao));
    }
    if (c.instalador != nullptr) InstaladorNoServidor(c.caminho, c.instalador);
    const std::wstring sHost = W(Trocar(c.host));

    const SaidaConsole texto = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", sHost});
    EXPECT_EQ(texto.codigo == 0, c.falha == nullptr) << texto.sTexto;
    EXPECT_NE(texto.sTexto.find(c.linha), std::string::npos) << texto.sTexto;
    // One ✗ at most, and no step after it but the verdict.
    const size_t x = texto.sTexto.find("✗");
    if (c.falha != nullptr) {
        ASSERT_NE(x, std::string::npos) << texto.sTexto;
        EXPECT_NE(texto.sTexto.find("✗ Veredito: um cliente com estas configurações "
                                    "não receberia a atualização: falha no passo"),
                  std::string::npos)
            << texto.sTexto;
        EXPECT_EQ(texto.sTexto.find("✓", x), std::string::npos) << texto.sTexto;
        EXPECT_NE(
            texto.sErro.find(
                "ZVRPublicar: um cliente com estas configurações não receberia a atualização: falha no passo"),
            std::string::npos)
            << texto.sErro;
    } else {
        EXPECT_EQ(x, std::string::npos) << texto.sTexto;
        EXPECT_EQ(texto.sErro, "");
    }

    const SaidaConsole json = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", sHost, L"--json"});
    EXPECT_EQ(json.codigo, texto.codigo) << json.sTexto;
    EXPECT_EQ(json.sTexto.front(), '{') << json.sTexto;
    const std::string sFalha =
        c.falha == nullptr ? "\"falha\":null" : "\"falha\":\"" + std::string(c.falha) + "\"";
    EXPECT_NE(json.sTexto.find(sFalha), std::string::npos) << json.sTexto;
    EXPECT_NE(json.sTexto.find(c.falha == nullptr ? "\"ok\":true" : "\"ok\":false"), std::string::npos)
        << json.sTexto;
    // One object on one line; the reason of a failure beside it, on the standard error.
    EXPECT_EQ(json.sTexto.find('\n'), json.sTexto.size() - 1) << json.sTexto;
    EXPECT_EQ(json.sErro.empty(), c.falha == nullptr) << json.sErro;
    // Steps say ok or not; warnings are listed apart, each by its id (plain http:// warns).
    EXPECT_NE(json.sTexto.find("\"passos\":[{\"passo\":\"configuracoes\",\"ok\":true,\"titulo\":"
                               "\"Configurações\",\"texto\":\"--host: HOST="),
              std::string::npos)
        << json.sTexto;
    if (sHost.rfind(L"http://", 0) == 0) {
        EXPECT_NE(json.sTexto.find("\"avisos\":[{\"aviso\":\"host_http\",\"titulo\":\"HOST\",\"texto\":"
                                   "\"\\\"http://"),
                  std::string::npos)
            << json.sTexto;
        EXPECT_EQ(json.sTexto.find("\"passo\":\"host_http\""), std::string::npos) << json.sTexto;
    }

    EXPECT_TRUE(PastasTemporarias().empty()) << Utf8(PastasTemporarias().front());
    EXPECT_TRUE(NoCache(L"quarvo").empty()) << Utf8(NoCache(L"quarvo").front());
}

INSTANTIATE_TEST_SUITE_P(
    , Doutor,
    ::testing::Values(
        CasoDoutor{"Bom", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n", L"assinado",
                   "✓ Veredito: um cliente com estas configurações receberia a versão 2.5.1", nullptr},
        CasoDoutor{
            "BomComRetomada", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n", L"assinado",
            "✓ Retomada: o servidor aceita pedidos de parte do arquivo (Accept-Ranges: bytes) e o identifica "
            "(ETag \"",
            nullptr},
        // A warning, not a failure: the verdict and the exit code stay those of a good server.
        CasoDoutor{
            "InstaladorSemRetomada", "{servidor}/zvr", "URL={sem_retomada}/zvr\r\nVERSAO=2.5.1\r\n",
            L"assinado",
            "⚠ Retomada: o servidor não anuncia pedidos de parte do arquivo (Accept-Ranges: bytes) e não "
            "identifica o arquivo (ETag ou Last-Modified): um download interrompido recomeça do zero",
            nullptr},
        CasoDoutor{"ArquivoDeVersao404", "{servidor}/nada", "", nullptr,
                   "código HTTP 404; o arquivo não está nesse endereço: confira o HOST e se a pasta "
                   "preparada por ZVRPublicar publicar foi copiada para lá",
                   "download_versao"},
        CasoDoutor{"ArquivoDeVersaoVazio", "{servidor}/zvr", "{vazio}", nullptr,
                   "✗ Linha 1: o arquivo de versão está vazio: o cliente não "
                   "ofereceria nada; gere-o de novo com ZVRPublicar publicar e copie-o para o servidor",
                   "linha1"},
        CasoDoutor{
            "MarcaDeOrdemDeBytes", "{servidor}/zvr", "\xEF\xBB\xBFURL={servidor}/zvr\r\nVERSAO=2.5.1\r\n",
            L"assinado",
            "✗ Linha 1: o arquivo de versão começa com a marca de ordem de bytes (BOM) de um editor que grava UTF-8; o cliente a leria como parte "
            "do rótulo \"URL=\" e usaria \"",
            "linha1"},
        CasoDoutor{"PaginaHtmlNoLugarDoArquivoDeVersao", "{html}/zvr", "", nullptr,
                   "✗ Conteúdo: o servidor enviou uma página HTML (tipo text/html", "tipo_versao"},
        CasoDoutor{"SemORotuloDaLinha1", "{servidor}/zvr", "{servidor}/zvr\r\nVERSAO=2.5.1\r\n", L"assinado",
                   "✗ Linha 1: deveria começar com o rótulo \"URL=\", mas começa com \"http\"", "linha1"},
        // The client skips seven characters whatever they are, and offers ".5.1": the label is
        // a warning, and the verdict is where that offer fails, at its installer's download.
        CasoDoutor{
            "RotuloDeSeisCaracteresNaLinha2", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO2.5.1\r\n",
            L"assinado",
            "⚠ Linha 2: deveria começar com o rótulo \"VERSAO=\", mas começa com \"VERSAO2\"; o cliente "
            "descartaria esses sete caracteres e leria a versão \".5.1\"",
            "download_instalador"},
        CasoDoutor{
            "VersaoQueOClienteRecusa", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5/1\r\n",
            L"assinado",
            "✗ Linha 2: a versão \"2.5/1\" tem caracteres que o cliente recusa num nome de arquivo: \"/\"",
            "linha2"},
        // The client offers a version with a space at its end, and names the installer with it.
        CasoDoutor{
            "EspacoDepoisDaVersao", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1 \r\n", L"assinado",
            "⚠ Linha 2: a versão \"2.5.1 \" tem espaço no início ou no fim, que o cliente levaria para o "
            "nome do instalador; o cliente ofereceria a versão assim mesmo",
            nullptr, "zvr/quarvo_2_5_1 .exe"},
        // ...and an installer whose version resource says 2.5.1 is then not the one offered.
        CasoDoutor{
            "EspacoDepoisDaVersaoComRecursoDeVersao", "{servidor}/zvr",
            "URL={servidor}/zvr\r\nVERSAO=2.5.1 \r\n", L"versao_2_5_1",
            "✗ Versão do instalador: 2.5.1.0 (ProductVersion \"2.5.1\"), não confere com a oferecida 2.5.1 ",
            "versao_instalador", "zvr/quarvo_2_5_1 .exe"},
        // A scheme without a host is taken by the client: offered, and its download fails.
        CasoDoutor{"EnderecoSemServidorNaLinha1", "{servidor}/zvr", "URL=http://\r\nVERSAO=2.5.1\r\n",
                   nullptr,
                   "⚠ Linha 1: o endereço dos instaladores \"http://\" não tem servidor depois de \"://\": o "
                   "cliente ofereceria a versão, mas o download do instalador falharia",
                   "download_instalador"},
        CasoDoutor{"LinhaDoisVazia", "{servidor}/zvr", "URL={servidor}/zvr\r\n\r\n", nullptr,
                   "✗ Linha 2: a versão está vazia: o cliente não ofereceria nada", "linha2"},
        CasoDoutor{"Instalador404", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n", nullptr,
                   "código HTTP 404; o instalador não está no endereço da linha 1: copie-o para o servidor "
                   "(antes do arquivo de versão), com o nome que ZVRPublicar publicar lhe deu",
                   "download_instalador"},
        CasoDoutor{"InstaladorMaisCurtoQueOAnunciado", "{servidor}/zvr",
                   "URL={curto}/zvr\r\nVERSAO=2.5.1\r\n", nullptr, "1000 de 100000 bytes",
                   "download_instalador"},
        CasoDoutor{"InstaladorSemAssinatura", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n",
                   L"sem_assinatura", "✗ Assinatura: o arquivo não tem assinatura digital", "assinatura"},
        CasoDoutor{"CertificadoDeOutroNomePorHttps", "{https_outro_nome}/zvr",
                   "URL={https_outro_nome}/zvr\r\nVERSAO=2.5.1\r\n", L"assinado",
                   "o certificado HTTPS do servidor foi recusado", "download_versao"},
        // The signer against the pinned names, the version resource against the offer, and
        // a warning for plain http:// that fails nothing.
        CasoDoutor{"AssinanteAceito", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n",
                   L"versao_2_5_1",
                   "✓ Assinatura: válida, assinante \"ZVR Sistemas\", um dos editores aceitos "
                   "(" ZVR_EDITORES_DESCRITOS ")",
                   nullptr},
        CasoDoutor{"VersaoDoInstaladorQueConfere", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n",
                   L"versao_2_5_1",
                   "✓ Versão do instalador: 2.5.1.0 (ProductVersion \"2.5.1\"), confere com a "
                   "oferecida 2.5.1",
                   nullptr},
        CasoDoutor{"OutraEmpresa", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n",
                   L"outra_com_zvr",
                   "✗ Assinatura: o instalador foi assinado por \"Outra Empresa Ltda\", que não "
                   "é um editor aceito (aceitos: " ZVR_EDITORES_DESCRITOS ")",
                   "assinatura"},
        CasoDoutor{"VersaoDoInstaladorDiferente", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n",
                   L"versao_6_9",
                   "✗ Versão do instalador: 6.9.0.0 (ProductVersion \"6.9\"), não confere "
                   "com a oferecida 2.5.1",
                   "versao_instalador"},
        CasoDoutor{"BytesNaTabelaDeCertificados", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n",
                   L"anexo_na_tabela",
                   "✗ Tabela de certificados: a tabela de certificados tem bytes além da assinatura",
                   "tabela_certificados"},
        CasoDoutor{"HttpSemCriptografiaAvisa", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n",
                   L"assinado", "⚠ HOST: \"http://127.0.0.1:", nullptr}),
    IdDoCaso<CasoDoutor>);

class DoutorComConfiguracoes : public Cenario {};

// A HOST of the settings that is not http(s): the doctor fails as the client would, and
// contacts nothing either.
TEST_F(DoutorComConfiguracoes, HostQueNaoEHttpFalhaSemContatar) {
    NaBase(L"update.ini", Ini({{"HOST", "\\\\127.0.0.1\\zvr"}, {"FILE", "Quarvo.exe"}}));
    const SaidaConsole saida = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", kBase + L"update.ini"});
    EXPECT_EQ(saida.codigo, 1u) << saida.sTexto;
    EXPECT_NE(saida.sTexto.find("HOST não é um endereço http:// ou https://; o cliente não o contataria"),
              std::string::npos)
        << saida.sTexto;
    EXPECT_TRUE(Pedidos().empty());
}

// The doctor's verdict is the client's: a version with a space at its end is offered by both,
// the doctor with a warning beside it.
TEST_F(DoutorComConfiguracoes, EspacoDepoisDaVersaoOferecidoPorAmbos) {
    ServidorComVersao("URL=" + Url() + "/zvr\r\nVERSAO=2.5.1 \r\n");
    InstaladorNoServidor("zvr/quarvo_2_5_1 .exe", L"assinado");
    const SaidaConsole saida = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", kBase + L"update.ini"});
    EXPECT_EQ(saida.codigo, 0u) << saida.sTexto;
    EXPECT_NE(saida.sTexto.find("⚠ Linha 2: a versão \"2.5.1 \" tem espaço no início ou no fim"),
              std::string::npos)
        << saida.sTexto;
    EXPECT_NE(
        saida.sTexto.find("✓ Veredito: um cliente com estas configurações receberia a versão 2.5.1 \r\n"),
        std::string::npos)
        << saida.sTexto;
    EXPECT_EQ(saida.sErro, "");

    Iniciar();
    const CaixaMensagem caixa = PerguntaFeita();
    EXPECT_EQ(caixa.sTexto, Pergunta(L"2.5.1 "));
    Responder(caixa, IDNO);
    EsperarFimComSaidaZero();
}

class DoutorNumConsole : public Cenario {};

// In a console, a long download shows how far it is on a line of the standard error, which
// is gone when the step's own line comes. Into a pipe (the cases above) nothing of it shows.
TEST_F(DoutorNumConsole, DownloadLongoMostraOProgresso) {
    NoServidor("zvr/quarvo.ver", ComServidor("URL={servidor}/lento/zvr\r\nVERSAO=2.5.1\r\n"));
    // About six seconds at the slow location's rate; not signed, so the check ends with ✗.
    NoServidor("lento/zvr/quarvo_2_5_1.exe", std::string(300 * 1024, 'x'));
    const TelasConsole r = ExecutarNumConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", W(Url()) + L"/zvr"});
    EXPECT_EQ(r.codigo, 1u);
    std::string sTelas;
    bool progresso = false;
    for (const std::wstring& sTela : r.telas) {
        sTelas += Utf8(sTela) + "----\n";
        if (sTela.find(L"Download do instalador: ") != std::wstring::npos &&
            sTela.find(L" KB de 300 KB (") != std::wstring::npos)
            progresso = true;
    }
    EXPECT_TRUE(progresso) << sTelas;
    ASSERT_FALSE(r.telas.empty());
    EXPECT_NE(r.telas.back().find(L"✓ Download do instalador: HTTP 200"), std::wstring::npos) << sTelas;
    EXPECT_NE(r.telas.back().find(L"✗ Assinatura"), std::wstring::npos) << sTelas;
    EXPECT_EQ(r.telas.back().find(L"KB de 300 KB"), std::wstring::npos) << sTelas;
}

}  // namespace
}  // namespace teste
