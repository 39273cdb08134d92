// ZVRPublicar publicar: a version published into the folder nginx serves is taken by the
// real ZVRUpdate.exe end to end; every refusal leaves the folder as it was; a publish
// stopped between its two writes leaves the previous version in force.
#include <algorithm>
#include <map>

#include "e2e/Cenario.h"

namespace teste {
namespace {

using Args = std::vector<std::wstring>;

std::wstring W(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

class Publicacao : public Cenario {
protected:
    static SaidaConsole Ferramenta(const Args& args) { return ExecutarConsole(L"ZVR_PUBLICAR", args); }

    // The folder nginx serves as /zvr.
    static std::wstring Pasta() { return PastaWww() + L"zvr"; }
    static std::wstring UrlPasta() { return W(Url()) + L"/zvr"; }
    static std::wstring Instalador(const std::wstring& sVariante) {
        return CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\" + sVariante + L".exe";
    }

    static SaidaConsole Publicar(const std::wstring& sVersao, const std::wstring& sVariante = L"assinado",
                                 Args extras = {}) {
        Args args = {L"publicar", Instalador(sVariante), L"--versao", sVersao, L"--pasta", Pasta(), L"--url",
                     UrlPasta()};
        args.insert(args.end(), extras.begin(), extras.end());
        return Ferramenta(args);
    }

    // Every file of the folder with its bytes.
    static std::map<std::wstring, std::string> Foto() {
        std::map<std::wstring, std::string> foto;
        for (const auto& sNome : Conteudo(Pasta() + L"\\")) {
            const std::wstring s = Pasta() + L"\\" + sNome;
            foto[sNome] =
                ::GetFileAttributesW(s.c_str()) & FILE_ATTRIBUTE_DIRECTORY ? "<pasta>" : LerArquivo(s);
        }
        return foto;
    }
};

struct CasoPublicado {
    const char* id;
    std::wstring versao;
    std::wstring nome;  // the installer's name on the server and in Atualizacoes
};

class VersaoPublicada : public Publicacao, public ::testing::WithParamInterface<CasoPublicado> {};

TEST_P(VersaoPublicada, EInstaladaPeloCliente) {
    const CasoPublicado& c = GetParam();
    const std::string assinado = LerArquivo(Instalador(L"assinado"));
    // An older version first: it stays on the server.
    ASSERT_EQ(Publicar(L"2.4.0").codigo, 0u);
    const SaidaConsole saida = Publicar(c.versao);
    ASSERT_EQ(saida.codigo, 0u) << saida.sTexto;
    std::vector<std::wstring> esperado = {L"quarvo.ver", L"quarvo_2_4_0.exe", c.nome};
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(Conteudo(Pasta() + L"\\"), esperado);
    EXPECT_EQ(LerArquivo(Pasta() + L"\\" + c.nome), assinado);
    EXPECT_EQ(LerArquivo(Pasta() + L"\\quarvo.ver"),
              "URL=" + Url() + "/zvr\r\nVERSAO=" + Utf8(c.versao) + "\r\n");

    // The doctor with the client's own settings file, then the client itself.
    NaBase(L"update.ini", Ini({{"HOST", Url() + "/zvr"}, {"FILE", "Quarvo.exe"}}));
    const SaidaConsole doutor = Ferramenta({L"verificar"});
    EXPECT_EQ(doutor.codigo, 0u) << doutor.sTexto;
    EXPECT_NE(doutor.sTexto.find("✓ Veredito: um cliente com estas configurações "
                                 "receberia a versão " +
                                 Utf8(c.versao)),
              std::string::npos)
        << doutor.sTexto;
    Iniciar();
    const CaixaMensagem caixa = PerguntaFeita();
    EXPECT_EQ(caixa.sTexto, Pergunta(c.versao));
    Responder(caixa, IDYES);
    EsperarFimComSaidaZero();
    EXPECT_EQ(LerArquivo(kAtualizacoes + c.nome), assinado);
    EXPECT_EQ(EsperarInstalador().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, VersaoPublicada,
                         ::testing::Values(CasoPublicado{"Simples", L"2.5.1", L"quarvo_2_5_1.exe"},
                                           CasoPublicado{"VariosPontosEMaiusculas", L"10.0.3.12B",
                                                         L"quarvo_10_0_3_12b.exe"}),
                         IdDoCaso<CasoPublicado>);

struct CasoRecusa {
    const char* id;
    std::wstring variante;
    std::wstring versao;
    std::wstring url;  // "{pasta}" stands for the served folder's address
    Args extras;
    DWORD codigo;
    const char* passo;  // the line that says why ("✗ Versão", ...)
};

class Recusa : public Publicacao, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(Recusa, DeixaAPastaComoEstava) {
    const CasoRecusa& c = GetParam();
    ASSERT_EQ(Publicar(L"2.5.0").codigo, 0u);
    // A different build under the name 2.4.0 would take.
    NoServidor("zvr/quarvo_2_4_0.exe", "outro build");
    const auto antes = Foto();
    std::wstring sUrl = c.url;
    if (const size_t i = sUrl.find(L"{pasta}"); i != std::wstring::npos) sUrl.replace(i, 7, UrlPasta());
    Args args = {L"publicar", Instalador(c.variante), L"--versao", c.versao, L"--pasta", Pasta(), L"--url",
                 sUrl};
    args.insert(args.end(), c.extras.begin(), c.extras.end());
    const SaidaConsole saida = Ferramenta(args);
    EXPECT_EQ(saida.codigo, c.codigo) << saida.sTexto;
    EXPECT_NE(saida.sTexto.find(c.passo), std::string::npos) << saida.sTexto;
    EXPECT_EQ(Foto(), antes);
}

INSTANTIATE_TEST_SUITE_P(
    , Recusa,
    ::testing::Values(
        CasoRecusa{
            "SemAssinatura", L"sem_assinatura", L"3.0", L"{pasta}", {}, 1, "✗ Assinatura: o arquivo não tem"},
        CasoRecusa{
            "Adulterado", L"adulterado", L"3.0", L"{pasta}", {}, 1, "✗ Assinatura: a assinatura não confere"},
        CasoRecusa{"AssinanteSemRaizConfiavel",
                   L"raiz_desconhecida",
                   L"3.0",
                   L"{pasta}",
                   {},
                   1,
                   "✗ Assinatura: o certificado do assinante"},
        CasoRecusa{"VersaoVazia", L"assinado", L"", L"{pasta}", {}, 1, "✗ Versão: a versão está vazia"},
        CasoRecusa{"EspacoDepois", L"assinado", L"3.0 ", L"{pasta}", {}, 1, "✗ Versão: a versão \"3.0 \""},
        CasoRecusa{"EspacoAntes", L"assinado", L" 3.0", L"{pasta}", {}, 1, "✗ Versão: a versão \" 3.0\""},
        CasoRecusa{"Barra", L"assinado", L"3/0", L"{pasta}", {}, 1, "recusa num nome de arquivo: \"/\""},
        CasoRecusa{"Caminho", L"assinado", L"..\\3", L"{pasta}", {}, 1, "recusa num nome de arquivo: \"\\\""},
        CasoRecusa{"LongaDemais",
                   L"assinado",
                   std::wstring(65, L'9'),
                   L"{pasta}",
                   {},
                   1,
                   "✗ Versão: a versão tem 65"},
        CasoRecusa{"Acento", L"assinado", L"3.0-versão", L"{pasta}", {}, 1, "fora do ASCII"},
        CasoRecusa{"EnderecoFtp", L"assinado", L"3.0", L"ftp://127.0.0.1/zvr", {}, 1, "✗ Endereço:"},
        CasoRecusa{"EnderecoSemEsquema", L"assinado", L"3.0", L"127.0.0.1/zvr", {}, 1, "✗ Endereço:"},
        CasoRecusa{"EnderecoComMaiusculas",
                   L"assinado",
                   L"3.0",
                   L"{pasta}/Novo",
                   {},
                   1,
                   "maiú"
                   "sculas"},
        CasoRecusa{"EnderecoComEspaco", L"assinado", L"3.0", L"{pasta}/a b", {}, 1, "✗ Endereço:"},
        CasoRecusa{
            "OutroInstaladorComOMesmoNome", L"assinado", L"2.4.0", L"{pasta}", {}, 1, "✗ Pasta: já existe"},
        CasoRecusa{"Simulacao", L"assinado", L"3.0", L"{pasta}", {L"--simular"}, 0, "Gravaria"}),
    IdDoCaso<CasoRecusa>);

TEST_F(Publicacao, SubstituirTrocaUmInstaladorDiferenteDeMesmoNome) {
    ASSERT_EQ(Publicar(L"2.5.0").codigo, 0u);
    NoServidor("zvr/quarvo_2_4_0.exe", "outro build");
    EXPECT_NE(Publicar(L"2.4.0").codigo, 0u);
    const SaidaConsole saida = Publicar(L"2.4.0", L"assinado", {L"--substituir"});
    EXPECT_EQ(saida.codigo, 0u) << saida.sTexto;
    EXPECT_EQ(LerArquivo(Pasta() + L"\\quarvo_2_4_0.exe"), LerArquivo(Instalador(L"assinado")));
}

TEST_F(Publicacao, InterrompidaEntreAsDuasGravacoesDeixaAVersaoAnterior) {
    ASSERT_EQ(Publicar(L"2.5.0").codigo, 0u);
    const std::string anterior = LerArquivo(Pasta() + L"\\quarvo.ver");
    // The version file's temporary copy cannot be made: the publish stops after the
    // installer is in place and before the version file is replaced.
    ASSERT_TRUE(::CreateDirectoryW((Pasta() + L"\\quarvo.ver.publicando").c_str(), nullptr));
    const SaidaConsole saida = Publicar(L"2.5.1");
    EXPECT_NE(saida.codigo, 0u) << saida.sTexto;
    EXPECT_TRUE(Existe(Pasta() + L"\\quarvo_2_5_1.exe"));
    EXPECT_EQ(LerArquivo(Pasta() + L"\\quarvo.ver"), anterior);

    const SaidaConsole doutor = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", UrlPasta()});
    EXPECT_EQ(doutor.codigo, 0u) << doutor.sTexto;
    EXPECT_NE(doutor.sTexto.find("receberia a versão 2.5.0"), std::string::npos) << doutor.sTexto;

    // Once the way is clear, the same publish completes.
    ASSERT_TRUE(::RemoveDirectoryW((Pasta() + L"\\quarvo.ver.publicando").c_str()));
    EXPECT_EQ(Publicar(L"2.5.1").codigo, 0u);
    EXPECT_EQ(LerArquivo(Pasta() + L"\\quarvo.ver"), "URL=" + Url() + "/zvr\r\nVERSAO=2.5.1\r\n");
}

}  // namespace
}  // namespace teste

namespace teste {
namespace {

// The publisher's own refusals: a signer that is not pinned (also with the publisher's
// certificate riding along), and a version resource that disagrees with --versao.
INSTANTIATE_TEST_SUITE_P(
    Editor, Recusa,
    ::testing::Values(
        CasoRecusa{"OutraEmpresa", L"outra_empresa", L"3.0", L"{pasta}", {}, 1,
                   "\xe2\x9c\x97 Assinatura: o instalador foi assinado por \"Outra Empresa Ltda\", que n\xc3\xa3o "
                   "\xc3\xa9 um editor aceito (aceitos: \"ZVR Sistemas\")"},
        CasoRecusa{"OutraEmpresaComOCertificadoDaZvrJunto", L"outra_com_zvr", L"3.0", L"{pasta}", {}, 1,
                   "\xe2\x9c\x97 Assinatura: o instalador foi assinado por \"Outra Empresa Ltda\""},
        CasoRecusa{"VersaoDoRecursoDiferente", L"versao_6_9", L"7.0", L"{pasta}", {}, 1,
                   "\xe2\x9c\x97 Vers\xc3\xa3o do instalador: 6.9.0.0 (ProductVersion \"6.9\"), n\xc3\xa3o confere "
                   "com a oferecida 7.0"},
        // Accepted: the renewed certificate, and the version its resource names.
        CasoRecusa{"RenovacaoAceita", L"renovado", L"3.0", L"{pasta}", {L"--simular"}, 0,
                   "\xe2\x9c\x93 Vers\xc3\xa3o do instalador: instalador sem recurso de vers\xc3\xa3o"},
        CasoRecusa{"VersaoDoRecursoIgual", L"versao_6_9", L"6.9", L"{pasta}", {L"--simular"}, 0,
                   "\xe2\x9c\x93 Vers\xc3\xa3o do instalador: 6.9.0.0 (ProductVersion \"6.9\"), confere com a "
                   "oferecida 6.9"}),
    IdDoCaso<CasoRecusa>);

}  // namespace
}  // namespace teste
