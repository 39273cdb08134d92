// ZVRPublicar verificar against servers that are right and wrong: each wrong one is named
// by the step a client would fail at, with a non-zero exit; the right one gets the verdict.
#include <shlobj.h>

#include "e2e/Cenario.h"
#include "support/ServidorTeste.h"

namespace teste {
namespace {

std::wstring W(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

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
    const char* arquivoVersao;  // put at zvr/quarvo.ver; empty: none
    const wchar_t* instalador;  // the test installer at zvr/quarvo_2_5_1.exe; nullptr: none
    const char* linha;          // the line that must be there
    const char* falha;          // the failed step's id in the JSON; nullptr: none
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
    if (*c.arquivoVersao != '\0') NoServidor("zvr/quarvo.ver", Trocar(c.arquivoVersao));
    if (c.instalador != nullptr) InstaladorNoServidor("zvr/quarvo_2_5_1.exe", c.instalador);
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
    } else {
        EXPECT_EQ(x, std::string::npos) << texto.sTexto;
    }

    const SaidaConsole json = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", sHost, L"--json"});
    EXPECT_EQ(json.codigo, texto.codigo) << json.sTexto;
    EXPECT_EQ(json.sTexto.front(), '{') << json.sTexto;
    const std::string sFalha =
        c.falha == nullptr ? "\"falha\":null" : "\"falha\":\"" + std::string(c.falha) + "\"";
    EXPECT_NE(json.sTexto.find(sFalha), std::string::npos) << json.sTexto;
    EXPECT_NE(json.sTexto.find(c.falha == nullptr ? "\"ok\":true" : "\"ok\":false"), std::string::npos)
        << json.sTexto;

    EXPECT_TRUE(PastasTemporarias().empty()) << Utf8(PastasTemporarias().front());
    EXPECT_TRUE(NoCache(L"quarvo").empty()) << Utf8(NoCache(L"quarvo").front());
}

INSTANTIATE_TEST_SUITE_P(
    , Doutor,
    ::testing::Values(
        CasoDoutor{"Bom", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n", L"assinado",
                   "✓ Veredito: um cliente com estas configurações receberia a versão 2.5.1", nullptr},
        CasoDoutor{"BomComRetomada", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n", L"assinado",
                   "✓ Retomada: o servidor aceita pedidos de parte do arquivo (Accept-Ranges: bytes) e o identifica "
                   "(ETag \"",
                   nullptr},
        // A warning, not a failure: the verdict and the exit code stay those of a good server.
        CasoDoutor{"InstaladorSemRetomada", "{servidor}/zvr", "URL={sem_retomada}/zvr\r\nVERSAO=2.5.1\r\n",
                   L"assinado",
                   "⚠ Retomada: o servidor não anuncia pedidos de parte do arquivo (Accept-Ranges: bytes) e não "
                   "identifica o arquivo (ETag ou Last-Modified): um download interrompido recomeça do zero",
                   nullptr},
        CasoDoutor{"ArquivoDeVersao404", "{servidor}/nada", "", nullptr,
                   "✗ Download do arquivo de versão: HTTP 404", "download_versao"},
        CasoDoutor{"PaginaHtmlNoLugarDoArquivoDeVersao", "{html}/zvr", "", nullptr,
                   "✗ Conteúdo: o servidor enviou uma página HTML (tipo text/html", "tipo_versao"},
        CasoDoutor{"SemORotuloDaLinha1", "{servidor}/zvr", "{servidor}/zvr\r\nVERSAO=2.5.1\r\n", L"assinado",
                   "✗ Linha 1: deveria começar com o rótulo \"URL=\", mas começa com \"http\"", "linha1"},
        CasoDoutor{"RotuloDeTresCaracteresNaLinha2", "{servidor}/zvr",
                   "URL={servidor}/zvr\r\nVERSAO2.5.1\r\n", L"assinado",
                   "✗ Linha 2: deveria começar com o rótulo \"VERSAO=\"", "linha2"},
        CasoDoutor{
            "VersaoQueOClienteRecusa", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5/1\r\n",
            L"assinado",
            "✗ Linha 2: a versão \"2.5/1\" tem caracteres que o cliente recusa num nome de arquivo: \"/\"",
            "linha2"},
        CasoDoutor{"EspacoDepoisDaVersao", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1 \r\n",
                   L"assinado", "✗ Linha 2: a versão \"2.5.1 \" tem espaço", "linha2"},
        CasoDoutor{"Instalador404", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n", nullptr,
                   "✗ Download do instalador: HTTP 404", "download_instalador"},
        CasoDoutor{"InstaladorMaisCurtoQueOAnunciado", "{servidor}/zvr",
                   "URL={curto}/zvr\r\nVERSAO=2.5.1\r\n", nullptr, "1000 de 100000 bytes",
                   "download_instalador"},
        CasoDoutor{"InstaladorSemAssinatura", "{servidor}/zvr", "URL={servidor}/zvr\r\nVERSAO=2.5.1\r\n",
                   L"sem_assinatura", "✗ Assinatura: o arquivo não tem assinatura digital", "assinatura"},
        CasoDoutor{"CertificadoDeOutroNomePorHttps", "{https_outro_nome}/zvr",
                   "URL={https_outro_nome}/zvr\r\nVERSAO=2.5.1\r\n", L"assinado",
                   "o certificado HTTPS do servidor foi recusado", "download_versao"}),
    IdDoCaso<CasoDoutor>);

}  // namespace
}  // namespace teste
