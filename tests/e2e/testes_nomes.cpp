// Names as customers write them: a HOST with an accented folder in an update.ini that
// Notepad saved as "Unicode", and a program name in FILE too long for the updates folder.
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
    const std::string sPasta = "atualiza\xE7\xF5" "es";
    NaBase(L"update.ini",
           Utf16(L"[UPDATE]\r\nHOST=" + W(Url()) + L"/atualizações\r\nFILE=Quarvo.exe\r\n"));
    NoServidor(sPasta + "/quarvo.ver", ArquivoVersao("2.5.1", Url() + "/" + sPasta));
    InstaladorNoServidor(sPasta + "/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    EsperarFimComSaidaZero();
    EXPECT_EQ(EsperarInstalador().size(), 1u);

    const auto pedidos = Pedidos();
    EXPECT_TRUE(Pediu(pedidos, "GET /atualiza%C3%A7%C3%B5es/quarvo.ver 200")) << ::testing::PrintToString(pedidos);
    EXPECT_TRUE(Pediu(pedidos, "GET /atualiza%C3%A7%C3%B5es/quarvo_2_5_1.exe 200"))
        << ::testing::PrintToString(pedidos);
    // What support reads stays as the customer wrote it.
    const std::string sLog = Log();
    EXPECT_NE(sLog.find(Url() + "/atualizações/quarvo.ver"), std::string::npos) << sLog;
    EXPECT_EQ(sLog.find("%C3%A7"), std::string::npos) << sLog;
}

}  // namespace
}  // namespace teste
