// ZVRPublicar publicar: a version published into the folder nginx serves is taken by the
// real ZVRUpdate.exe end to end; every refusal leaves the folder as it was and says why on
// the standard error; a publish stopped between its two writes leaves the previous version
// in force and says so; the command line's habits, one case per row.
#include <algorithm>
#include <map>

#include "e2e/Cenario.h"
#include "EditoresFixados.h"

namespace teste {
namespace {

using Args = std::vector<std::wstring>;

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

// The standard error less the warning of a publish that cannot be bound to its version:
// the signed test installer carries no version resource.
std::string SemAvisoDeRecurso(std::string sErro) {
    const std::string sAviso = "ZVRPublicar: aviso: instalador sem recurso de versão;";
    if (sErro.rfind(sAviso, 0) == 0) {
        const size_t fim = sErro.find("\r\n");
        sErro.erase(0, fim == std::string::npos ? sErro.size() : fim + 2);
    }
    return sErro;
}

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
    // The reason on the standard error too, and what that means for the folder.
    if (c.codigo != 0) {
        std::string sMotivo = c.passo;
        if (sMotivo.rfind("✗ ", 0) == 0) sMotivo.erase(0, 4);
        EXPECT_NE(saida.sErro.find("ZVRPublicar: "), std::string::npos) << saida.sErro;
        EXPECT_NE(saida.sErro.find(sMotivo), std::string::npos) << saida.sErro;
        EXPECT_NE(saida.sErro.find("Nada foi publicado."), std::string::npos) << saida.sErro;
    } else if (std::string(c.passo).rfind("⚠ ", 0) == 0) {
        EXPECT_EQ(saida.sErro.rfind("ZVRPublicar: aviso: ", 0), 0u) << saida.sErro;
    } else {
        EXPECT_EQ(SemAvisoDeRecurso(saida.sErro), "");
    }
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
        CasoRecusa{"EnderecoComMaiusculas", L"assinado", L"3.0", L"{pasta}/Novo", {}, 1, "maiúsculas"},
        CasoRecusa{"EnderecoComEspaco", L"assinado", L"3.0", L"{pasta}/a b", {}, 1, "✗ Endereço:"},
        CasoRecusa{
            "OutroInstaladorComOMesmoNome", L"assinado", L"2.4.0", L"{pasta}", {}, 1, "✗ Pasta: já existe"},
        CasoRecusa{"ProgramaSemExe",
                   L"assinado",
                   L"3.0",
                   L"{pasta}",
                   {L"--programa", L"Quarvo"},
                   1,
                   "✗ Programa: o nome do programa \"Quarvo\" não termina em .exe: o cliente tira "
                   "os três últimos caracteres do nome e pediria o arquivo de versão \"quaver\""},
        CasoRecusa{"ProgramaComAcento",
                   L"assinado",
                   L"3.0",
                   L"{pasta}",
                   {L"--programa", L"Ação.exe"},
                   1,
                   "✗ Programa: o nome do programa \"Ação.exe\" tem letras fora do ASCII"},
        CasoRecusa{"ProgramaComPasta",
                   L"assinado",
                   L"3.0",
                   L"{pasta}",
                   {L"--programa", L"bin\\Quarvo.exe"},
                   1,
                   "✗ Programa: --programa deve ser só o nome do programa"},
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

// Another account planted links under the temporary names in the server folder: they are
// never followed (under wine, where a link to a file opens as its target even when asked for
// the link itself, the name is refused and left alone; on Windows the link itself is deleted).
TEST_F(Publicacao, TemporariosNuncaSeguemUmLinkPlantado) {
    ASSERT_TRUE(::CreateDirectoryW(Pasta().c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    for (const wchar_t* sNome : {L"quarvo_2_5_1.exe.publicando", L"quarvo.ver.publicando"}) {
        const std::wstring sAlvo = kBase + L"alvo-" + sNome;
        EscreverArquivo(sAlvo, "de outra conta");
        ASSERT_TRUE(PlantarEnlace(Pasta() + L"\\" + sNome, sAlvo));
    }
    const SaidaConsole saida = Publicar(L"2.5.1");
    EXPECT_TRUE(saida.codigo == 0 || Contem(saida.sErro, ".publicando")) << saida.sTexto << saida.sErro;
    for (const wchar_t* sNome : {L"quarvo_2_5_1.exe.publicando", L"quarvo.ver.publicando"}) {
        EXPECT_EQ(LerArquivo(kBase + L"alvo-" + sNome), "de outra conta") << Utf8(sNome);
        RemoverEnlace(Pasta() + L"\\" + sNome);  // the next case's folder is clean
    }
}

TEST_F(Publicacao, InterrompidaEntreAsDuasGravacoesDeixaAVersaoAnterior) {
    ASSERT_EQ(Publicar(L"2.5.0").codigo, 0u);
    const std::string anterior = LerArquivo(Pasta() + L"\\quarvo.ver");
    // The version file's temporary copy cannot be made: the publish stops after the
    // installer is in place and before the version file is replaced.
    ASSERT_TRUE(::CreateDirectoryW((Pasta() + L"\\quarvo.ver.publicando").c_str(), nullptr));
    // The simulation meets the same obstacle, and writes nothing.
    const auto antes = Foto();
    const SaidaConsole simulada = Publicar(L"2.5.1", L"assinado", {L"--simular"});
    EXPECT_EQ(simulada.codigo, 1u) << simulada.sTexto;
    EXPECT_NE(simulada.sTexto.find("✗ Pasta: a publicação falharia: Não foi "
                                   "possível criar o arquivo " +
                                   Utf8(Pasta()) + "\\quarvo.ver.publicando"),
              std::string::npos)
        << simulada.sTexto;
    EXPECT_NE(simulada.sErro.find("Nada foi publicado."), std::string::npos) << simulada.sErro;
    EXPECT_EQ(Foto(), antes);

    const SaidaConsole saida = Publicar(L"2.5.1");
    EXPECT_NE(saida.codigo, 0u) << saida.sTexto;
    EXPECT_TRUE(Existe(Pasta() + L"\\quarvo_2_5_1.exe"));
    EXPECT_EQ(LerArquivo(Pasta() + L"\\quarvo.ver"), anterior);
    // Said as it is: what is on disk, and what clients get now.
    EXPECT_NE(saida.sTexto.find("✗ Arquivo de versão: Não foi possível"), std::string::npos) << saida.sTexto;
    EXPECT_NE(saida.sErro.find("Publicação incompleta: o instalador " + Utf8(Pasta()) +
                               "\\quarvo_2_5_1.exe está na pasta, mas " + Utf8(Pasta()) +
                               "\\quarvo.ver não foi trocado; os clientes continuam recebendo a "
                               "versão \"2.5.0\""),
              std::string::npos)
        << saida.sErro;

    const SaidaConsole doutor = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", UrlPasta()});
    EXPECT_EQ(doutor.codigo, 0u) << doutor.sTexto;
    EXPECT_NE(doutor.sTexto.find("receberia a versão 2.5.0"), std::string::npos) << doutor.sTexto;

    // Once the way is clear, the same publish completes.
    ASSERT_TRUE(::RemoveDirectoryW((Pasta() + L"\\quarvo.ver.publicando").c_str()));
    EXPECT_EQ(Publicar(L"2.5.1").codigo, 0u);
    EXPECT_EQ(LerArquivo(Pasta() + L"\\quarvo.ver"), "URL=" + Url() + "/zvr\r\nVERSAO=2.5.1\r\n");
}

// One run of the tool per row: its arguments, its exit code, a text its standard output
// must hold and one its standard error must hold (nullptr: the standard error stays empty).
// Marks in the texts: {instalador} the signed test installer, {pasta} the served folder,
// {url} its address. A run that fails or only simulates leaves the folder as it was.
struct CasoComando {
    const char* id;
    Args args;
    const wchar_t* antes;  // a version published first; nullptr: none
    DWORD codigo;
    const char* saida;
    const char* erro;
};

class LinhaDeComando : public Publicacao, public ::testing::WithParamInterface<CasoComando> {
protected:
    static std::wstring Trocar(std::wstring s) {
        const std::pair<std::wstring, std::wstring> marcas[] = {
            {L"{instalador}", Instalador(L"assinado")}, {L"{pasta}", Pasta()}, {L"{url}", UrlPasta()}};
        for (const auto& [sMarca, sValor] : marcas) {
            for (size_t i = s.find(sMarca); i != std::wstring::npos; i = s.find(sMarca, i + sValor.size()))
                s.replace(i, sMarca.size(), sValor);
        }
        return s;
    }
    static std::string Trocar(const char* s) { return Utf8(Trocar(Largo(s))); }
    static std::wstring Largo(const std::string& s) {
        std::wstring w(s.size(), L'\0');
        w.resize(::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                       static_cast<int>(w.size())));
        return w;
    }
};

TEST_P(LinhaDeComando, CodigoESaidas) {
    const CasoComando& c = GetParam();
    if (c.antes != nullptr) {
        ASSERT_EQ(Publicar(c.antes).codigo, 0u);
    }
    const auto antes = Foto();
    Args args;
    for (const auto& a : c.args) args.push_back(Trocar(a));
    const SaidaConsole saida = Ferramenta(args);
    EXPECT_EQ(saida.codigo, c.codigo) << saida.sTexto << saida.sErro;
    if (c.saida != nullptr) {
        EXPECT_NE(saida.sTexto.find(Trocar(c.saida)), std::string::npos) << saida.sTexto;
    }
    if (c.erro != nullptr) {
        EXPECT_NE(saida.sErro.find(Trocar(c.erro)), std::string::npos) << saida.sErro;
    } else {
        EXPECT_EQ(SemAvisoDeRecurso(saida.sErro), "");
    }
    // Every way out but success says why on the standard error.
    if (c.codigo != 0) {
        EXPECT_NE(saida.sErro, "");
    }
    const bool simular = std::find(args.begin(), args.end(), L"--simular") != args.end();
    if (c.codigo != 0 || simular) {
        EXPECT_EQ(Foto(), antes);
    }
    // --json: one object on one line of the standard output, whatever happened.
    if (std::find(args.begin(), args.end(), L"--json") != args.end() && c.codigo != 2) {
        ASSERT_FALSE(saida.sTexto.empty());
        EXPECT_EQ(saida.sTexto.front(), '{') << saida.sTexto;
        EXPECT_EQ(saida.sTexto.find('\n'), saida.sTexto.size() - 1) << saida.sTexto;
        EXPECT_EQ(saida.sTexto.substr(saida.sTexto.size() - 3), "}\r\n") << saida.sTexto;
    }
}

// The arguments of a good publish of 3.0, with extras and the given --pasta.
Args Publicar30(Args extras = {}, const std::wstring& sPasta = L"{pasta}") {
    Args args = {L"publicar", L"{instalador}", L"--versao", L"3.0", L"--pasta", sPasta, L"--url", L"{url}"};
    args.insert(args.end(), extras.begin(), extras.end());
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    , LinhaDeComando,
    ::testing::Values(
        // Options and their mistakes.
        CasoComando{"OpcaoComIgual",
                    {L"publicar", L"{instalador}", L"--versao=3.0", L"--pasta={pasta}", L"--url={url}"},
                    nullptr,
                    0,
                    "Gravado {pasta}\\quarvo_3_0.exe",
                    nullptr},
        CasoComando{"TracoTracoAntesDoInstalador",
                    {L"publicar", L"--versao", L"3.0", L"--pasta", L"{pasta}", L"--url", L"{url}", L"--",
                     L"{instalador}"},
                    nullptr,
                    0,
                    "Gravado {pasta}\\quarvo.ver",
                    nullptr},
        CasoComando{
            "VersionNoLugarDeVersao",
            {L"publicar", L"{instalador}", L"--version", L"3.0", L"--pasta", L"{pasta}", L"--url", L"{url}"},
            nullptr,
            2,
            nullptr,
            "ZVRPublicar: opção desconhecida: --version; você quis dizer --versao?"},
        CasoComando{"OpcaoCurtaDesconhecida", Publicar30({L"-q"}), nullptr, 2, nullptr,
                    "opção desconhecida: -q\r\n"},
        CasoComando{"OpcaoRepetida", Publicar30({L"--versao", L"3.1"}), nullptr, 2, nullptr,
                    "--versao aparece mais de uma vez"},
        CasoComando{"ValorQueFalta",
                    {L"publicar", L"{instalador}", L"--versao", L"--pasta", L"{pasta}", L"--url", L"{url}"},
                    nullptr,
                    2,
                    nullptr,
                    "--versao precisa de um valor"},
        CasoComando{"ComandoComErro",
                    {L"publica", L"{instalador}"},
                    nullptr,
                    2,
                    nullptr,
                    "comando desconhecido: publica; você quis dizer publicar?"},
        CasoComando{"SemComando", {}, nullptr, 2, "Uso:", "falta o comando"},
        CasoComando{"Ajuda", {L"publicar", L"--help"}, nullptr, 0, "--simular", nullptr},
        // The program's name: quoted in the check to run next when it has a space.
        CasoComando{"ProgramaComEspaco", Publicar30({L"--programa", L"Meu Programa.exe"}), nullptr, 0,
                    "  ZVRPublicar verificar --host {url} --programa \"Meu Programa.exe\"", nullptr},
        // The folder: made when missing, said so; --simular meets what the real run would.
        CasoComando{"PastaNovaECriada", Publicar30({}, L"{pasta}\\nova\\quarvo"), nullptr, 0,
                    "✓ Pasta: criada {pasta}\\nova\\quarvo", nullptr},
        CasoComando{"SimularPastaNova", Publicar30({L"--simular"}, L"{pasta}\\nova\\quarvo"), nullptr, 0,
                    "✓ Pasta: criaria {pasta}\\nova\\quarvo", nullptr},
        CasoComando{"SimularPastaDentroDeUmArquivo", Publicar30({L"--simular"}, L"{pasta}\\quarvo.ver\\sub"),
                    L"2.5.0", 1, "✗ Pasta: \"{pasta}\\quarvo.ver\" é um arquivo", "Nada foi publicado."},
        // The version it replaces, and a warning when the new one is not higher.
        CasoComando{"DizAVersaoQueSubstitui", Publicar30(), L"2.5.0", 0,
                    "✓ Versão anterior: \"2.5.0\", em {pasta}\\quarvo.ver", nullptr},
        CasoComando{"PrimeiraVersao", Publicar30(), nullptr, 0,
                    "✓ Versão anterior: nenhuma, ainda não há {pasta}\\quarvo.ver", nullptr},
        CasoComando{"VersaoMenorAvisa", Publicar30(), L"3.0.1", 0,
                    "⚠ Versão: \"3.0\" não é maior que \"3.0.1\", a "
                    "versão que substitui: o cliente não compara versões",
                    "ZVRPublicar: aviso: \"3.0\" não é maior que \"3.0.1\""},
        CasoComando{
            "DezDepoisDeNoveNaoAvisa",
            {L"publicar", L"{instalador}", L"--versao", L"2.10", L"--pasta", L"{pasta}", L"--url", L"{url}"},
            L"2.9",
            0,
            "Gravado {pasta}\\quarvo_2_10.exe",
            nullptr},
        // --json: the same report for scripts, success or failure.
        CasoComando{"JsonPublicado", Publicar30({L"--json"}), L"2.5.0", 0,
                    "{\"ok\":true,\"simulacao\":false,\"programa\":\"Quarvo.exe\",\"versao\":\"3.0\","
                    "\"substitui\":\"2.5.0\"",
                    nullptr},
        // A warning is a step that fails nothing.
        CasoComando{"JsonAvisa", Publicar30({L"--json"}), L"3.0.1", 0,
                    "{\"passo\":\"ordem\",\"ok\":true,\"aviso\":true,\"titulo\":\"Versão\",\"texto\":"
                    "\"\\\"3.0\\\" não é maior que \\\"3.0.1\\\"",
                    "ZVRPublicar: aviso: \"3.0\" não é maior que \"3.0.1\""},
        CasoComando{"JsonRecusado",
                    {L"publicar", L"{instalador}", L"--versao", L"3 ", L"--pasta", L"{pasta}", L"--url",
                     L"{url}", L"--json"},
                    nullptr,
                    1,
                    "\"falha\":\"versao\"",
                    "tem espaço no início ou no fim"},
        // verificar: its settings file, its address.
        CasoComando{"VerificarComUrlNoLugarDoArquivo",
                    {L"verificar", L"{url}"},
                    nullptr,
                    2,
                    nullptr,
                    "\"{url}\" é um endereço, não um arquivo de configuração; "
                    "para conferir o servidor por ele, use: ZVRPublicar verificar --host {url}"},
        CasoComando{"VerificarHostFtp",
                    {L"verificar", L"--host", L"ftp://127.0.0.1/zvr"},
                    nullptr,
                    2,
                    nullptr,
                    "--host deve ser o endereço da pasta no servidor, com http:// ou https://"},
        CasoComando{"VerificarHostSemEsquema",
                    {L"verificar", L"--host", L"127.0.0.1/zvr"},
                    nullptr,
                    2,
                    nullptr,
                    "--host deve ser o endereço"},
        CasoComando{"VerificarProgramaSemExe",
                    {L"verificar", L"--host", L"{url}", L"--programa", L"Quarvo"},
                    nullptr,
                    2,
                    nullptr,
                    "não termina em .exe"},
        CasoComando{"VerificarOpcaoComErro",
                    {L"verificar", L"--hots", L"{url}"},
                    nullptr,
                    2,
                    nullptr,
                    "você quis dizer --host?"},
        CasoComando{"VerificarFalhaNaSaidaDeErros",
                    {L"verificar", L"--host", L"{url}"},
                    nullptr,
                    1,
                    "✗ Download do arquivo de versão: HTTP 404",
                    "ZVRPublicar: um cliente com estas configurações não receberia a atualização"},
        CasoComando{"VerificarJsonComFalha",
                    {L"verificar", L"--host", L"{url}", L"--json"},
                    nullptr,
                    1,
                    "\"falha\":\"download_versao\"",
                    "não receberia a atualização"}),
    IdDoCaso<CasoComando>);

// A program name with a space: published, and found by the check the tool suggests.
TEST_F(Publicacao, ProgramaComEspacoEncontradoPeloVerificar) {
    const SaidaConsole saida = Publicar(L"2.5.1", L"assinado", {L"--programa", L"Meu Programa.exe"});
    ASSERT_EQ(saida.codigo, 0u) << saida.sTexto << saida.sErro;
    EXPECT_TRUE(Existe(Pasta() + L"\\meu programa_2_5_1.exe"));
    const SaidaConsole doutor =
        Ferramenta({L"verificar", L"--host", UrlPasta(), L"--programa", L"Meu Programa.exe"});
    EXPECT_EQ(doutor.codigo, 0u) << doutor.sTexto << doutor.sErro;
    EXPECT_NE(doutor.sTexto.find("receberia a versão 2.5.1"), std::string::npos) << doutor.sTexto;
}

// --version tells the version resource of the exe itself.
TEST_F(Publicacao, VersionDizAVersaoDoRecurso) {
    const std::wstring sExe = CaminhoWindows(Variavel(L"ZVR_PUBLICAR"));
    DWORD ignorado = 0;
    std::vector<unsigned char> dados(::GetFileVersionInfoSizeW(sExe.c_str(), &ignorado));
    ASSERT_FALSE(dados.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(sExe.c_str(), 0, static_cast<DWORD>(dados.size()), dados.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT tamanho = 0;
    ASSERT_TRUE(::VerQueryValueW(dados.data(), L"\\", reinterpret_cast<void**>(&info), &tamanho));
    const std::string sVersao = std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(info->dwFileVersionLS));
    const SaidaConsole saida = Ferramenta({L"--version"});
    EXPECT_EQ(saida.codigo, 0u);
    EXPECT_EQ(saida.sTexto, "ZVRPublicar " + sVersao + "\r\n");
    EXPECT_EQ(saida.sErro, "");
}

// A bare file name is the settings file of the current folder, as a user means it.
TEST_F(Publicacao, VerificarComNomeSimplesLeOArquivoDaPastaAtual) {
    ASSERT_EQ(Publicar(L"2.5.0").codigo, 0u);
    NaBase(L"upd.ini", Ini({{"HOST", Url() + "/zvr"}, {"FILE", "Quarvo.exe"}}));
    const SaidaConsole saida = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"upd.ini"}, 60000, kBase);
    EXPECT_EQ(saida.codigo, 0u) << saida.sTexto;
    EXPECT_NE(saida.sTexto.find("✓ Configurações: C:\\ZVR\\upd.ini: HOST=" + Url() + "/zvr"),
              std::string::npos)
        << saida.sTexto;
    EXPECT_NE(saida.sTexto.find("receberia a versão 2.5.0"), std::string::npos) << saida.sTexto;
    EXPECT_EQ(saida.sErro, "");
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
        CasoRecusa{"OutraEmpresa",
                   L"outra_empresa",
                   L"3.0",
                   L"{pasta}",
                   {},
                   1,
                   "✗ Assinatura: o instalador foi assinado por \"Outra Empresa Ltda\", que não "
                   "é um editor aceito (aceitos: " ZVR_EDITORES_DESCRITOS ")"},
        CasoRecusa{"OutraEmpresaComOCertificadoDaZvrJunto",
                   L"outra_com_zvr",
                   L"3.0",
                   L"{pasta}",
                   {},
                   1,
                   "✗ Assinatura: o instalador foi assinado por \"Outra Empresa Ltda\""},
        CasoRecusa{"VersaoDoRecursoDiferente",
                   L"versao_6_9",
                   L"7.0",
                   L"{pasta}",
                   {},
                   1,
                   "✗ Versão do instalador: 6.9.0.0 (ProductVersion \"6.9\"), não confere "
                   "com a oferecida 7.0"},
        CasoRecusa{"BytesNaTabelaDeCertificados",
                   L"anexo_na_tabela",
                   L"3.0",
                   L"{pasta}",
                   {},
                   1,
                   "✗ Tabela de certificados: a tabela de certificados tem bytes além da assinatura"},
        // Unsigned bytes inside the signature itself, and a nested signature of another
        // company; a forged image digest and an expired signer, which wine lets through.
        CasoRecusa{
            "AtributoNaoAssinado",
            L"blob_nao_assinado",
            L"3.0",
            L"{pasta}",
            {},
            1,
            "✗ Tabela de certificados: a assinatura contém dados que ela não cobre (1.3.6.1.4.1.42921.1.2.1)"},
        CasoRecusa{
            "AninhadaDeOutraEmpresa",
            L"duplo_outra",
            L"3.0",
            L"{pasta}",
            {},
            1,
            "✗ Tabela de certificados: a assinatura contém dados que ela não cobre (assinatura aninhada "
            "recusada"},
        CasoRecusa{"DigestoForjado",
                   L"digesto_forjado",
                   L"3.0",
                   L"{pasta}",
                   {},
                   1,
                   "✗ Assinatura: a assinatura não confere com o conteúdo"},
        CasoRecusa{"VencidoSemCarimbo",
                   L"vencido",
                   L"3.0",
                   L"{pasta}",
                   {},
                   1,
                   "✗ Assinatura: o certificado do assinante não era válido na data da assinatura"},
        CasoRecusa{"DuploEAceito", L"duplo", L"3.0", L"{pasta}", {L"--simular"}, 0, "✓ Instalador: "},
        // A version without a leading number is bound all the same.
        CasoRecusa{"VersaoSemNumeroRecusada",
                   L"versao_6_9",
                   L"v9",
                   L"{pasta}",
                   {},
                   1,
                   "✗ Versão do instalador: 6.9.0.0 (ProductVersion \"6.9\"), não confere "
                   "com a oferecida v9"},
        // Accepted: the renewed certificate (with a warning: it carries no version resource),
        // and the version its resource names.
        CasoRecusa{"RenovacaoAceitaSemRecursoAvisa",
                   L"renovado",
                   L"3.0",
                   L"{pasta}",
                   {L"--simular"},
                   0,
                   "⚠ Versão do instalador: instalador sem recurso de versão; aceito sem comparar com a "
                   "oferecida 3.0: os clientes não podem conferir"},
        CasoRecusa{"VersaoDoRecursoIgual",
                   L"versao_6_9",
                   L"6.9",
                   L"{pasta}",
                   {L"--simular"},
                   0,
                   "✓ Versão do instalador: 6.9.0.0 (ProductVersion \"6.9\"), confere com a "
                   "oferecida 6.9"}),
    IdDoCaso<CasoRecusa>);

}  // namespace
}  // namespace teste
