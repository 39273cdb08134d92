// Names as customers write them: a HOST with an accented folder in an update.ini that
// Notepad saved as "Unicode", and a program name in FILE too long for the client's folders.
#include "e2e/Cenario.h"

namespace teste {
namespace {

// A settings file as Notepad's "Unicode": UTF-16 little-endian after its byte-order mark.
std::string Utf16(const std::wstring& s) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : s) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

class Nomes : public Cenario {};

TEST_F(Nomes, PastaAcentuadaDeUmUpdateIniUnicodeEPedidaEmUtf8) {
    // The folder on the server; line 1 is read in the system's code page (1252 here).
    const std::string sPasta =
        "atualiza\xE7\xF5"
        "es";
    NaBase(L"update.ini", Utf16(L"[UPDATE]\r\nHOST=" + W(Url()) + L"/atualizações\r\nFILE=Quarvo.exe\r\n"));
    NoServidor(sPasta + "/quarvo.ver", ArquivoVersao("2.5.1", Url() + "/" + sPasta));
    InstaladorNoServidor(sPasta + "/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    EsperarFimComSaidaZero();
    EXPECT_EQ(EsperarInstalador().size(), 1u);

    const auto pedidos = Pedidos();
    EXPECT_TRUE(Pediu(pedidos, "GET /atualiza%C3%A7%C3%B5es/quarvo.ver 200"))
        << ::testing::PrintToString(pedidos);
    EXPECT_TRUE(Pediu(pedidos, "GET /atualiza%C3%A7%C3%B5es/quarvo_2_5_1.exe 200"))
        << ::testing::PrintToString(pedidos);
    // What support reads stays as the customer wrote it.
    const std::string sLog = Log();
    EXPECT_NE(sLog.find(Url() + "/atualizações/quarvo.ver"), std::string::npos) << sLog;
    EXPECT_EQ(sLog.find("%C3%A7"), std::string::npos) << sLog;
}

struct CasoProgramaLongo {
    const char* id;
    size_t tamanho;        // of FILE, ".exe" included
    bool pedeVersao;       // the version file is asked for: only the installer's path does not fit
    const wchar_t* pasta;  // the folder the box names
};

class ProgramaLongo : public Cenario, public ::testing::WithParamInterface<CasoProgramaLongo> {};

TEST_P(ProgramaLongo, ACaixaCulpaAConfiguracaoENaoOServidor) {
    const CasoProgramaLongo& c = GetParam();
    const std::string sArquivo = std::string(c.tamanho - 4, 'q') + ".exe";
    const std::string sVersao = std::string(c.tamanho - 4, 'q') + ".ver";  // the stem, lower-cased, + "ver"
    NaBase(L"update.ini", Ini({{"HOST", Url() + "/zvr"}, {"FILE", sArquivo}}));
    NoServidor("zvr/" + sVersao, ArquivoVersao("2.5.1"));
    Iniciar();
    Verificar();
    CaixaDeAviso(
        L"Erro...",
        L"O nome do programa nas configurações deste computador (FILE) é longo demais para um arquivo na "
        L"pasta " +
            std::wstring(c.pasta) +
            L", por isso a atualização não foi baixada. Entre em contato com o suporte técnico.",
        L"erro");
    EXPECT_TRUE(SemCaixa(500));
    EXPECT_FALSE(programa->Terminou(0));
    const auto pedidos = Pedidos();
    EXPECT_EQ(pedidos.size(), c.pedeVersao ? 1u : 0u) << ::testing::PrintToString(pedidos);
    EXPECT_TRUE(Instaladores().empty());
    FecharPrincipal();

    // The doctor blames the same setting.
    const SaidaConsole saida = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", kBase + L"update.ini"});
    EXPECT_EQ(saida.codigo, 1u);
    EXPECT_NE(saida.sTexto.find("o cliente diria que o nome do programa nas configurações é longo demais"),
              std::string::npos)
        << saida.sTexto;
}

INSTANTIATE_TEST_SUITE_P(, ProgramaLongo,
                         ::testing::Values(CasoProgramaLongo{"De240Caracteres", 240, true,
                                                             L"C:\\ZVR\\Atualizacoes"},
                                           CasoProgramaLongo{"De255Caracteres", 255, false, L"C:\\ZVR"}),
                         IdDoCaso<CasoProgramaLongo>);

}  // namespace
}  // namespace teste
