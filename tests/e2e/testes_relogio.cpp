// This computer's clock years off, as scripts/lib/relogio runs these cases: under faketime
// (ZVR_RELOGIO names the shift), in a prefix whose wineserver keeps the same clock. A
// certificate outside its dates is told as the clock it is, never as the connection.
// x86_64 only: faketime does not move 32-bit wine's clock under qemu-user (its i386
// libfaketime misses the 64-bit-time calls that wine makes); the i686 release tells the
// clock by the same code, which these cases cannot reach there.
#include "e2e/Cenario.h"

namespace teste {
namespace {

class Relogio : public Cenario {
protected:
    void SetUp() override {
        ASSERT_FALSE(Variavel(L"ZVR_RELOGIO").empty())
            << "estes casos rodam só com o relógio deslocado: scripts/lib/relogio";
        Cenario::SetUp();
    }

    // The start of the clock's box, up to this computer's date (the faked one, read here as
    // the program reads it), and its end.
    static std::wstring InicioDaCaixa() {
        SYSTEMTIME agora{};
        ::GetLocalTime(&agora);
        wchar_t sData[16] = L"";
        ::swprintf(sData, 16, L"%02u/%02u/%04u ", agora.wDay, agora.wMonth, agora.wYear);
        return L"Não foi possível conferir a segurança da atualização: a data e a hora deste computador (" +
               std::wstring(sData);
    }
    static constexpr wchar_t kFimDaCaixa[] =
        L") podem estar erradas. Acerte a data e a hora do Windows e tente novamente.";
};

TEST_F(Relogio, CertificadoHttpsForaDaDataMostraORelogio) {
    // The test server's certificate is valid for five years from when it was made.
    const std::string sServidor = Utf8(Variavel(L"ZVR_URL_HTTPS"));
    ServidorComVersao(ArquivoVersao("2.5.1", sServidor + "/zvr"), sServidor);
    Iniciar();
    Verificar();
    const CaixaMensagem caixa = Caixa();
    EXPECT_EQ(caixa.sTitulo, L"Informação...");
    EXPECT_EQ(caixa.sTexto.rfind(InicioDaCaixa(), 0), 0u) << Utf8(caixa.sTexto);
    const std::wstring sFim = kFimDaCaixa;
    EXPECT_TRUE(caixa.sTexto.size() > sFim.size() &&
                caixa.sTexto.compare(caixa.sTexto.size() - sFim.size(), sFim.size(), sFim) == 0)
        << Utf8(caixa.sTexto);
    Responder(caixa, IDOK);
    EXPECT_TRUE(SemCaixa(500));
    EXPECT_FALSE(programa->Terminou(0));
    // The log keeps wininet's code; nothing was asked of the server.
    EXPECT_NE(Log().find("não vale na data deste computador (problema 12037"), std::string::npos) << Log();
    EXPECT_TRUE(Pedidos().empty()) << ::testing::PrintToString(Pedidos());
    FecharPrincipal();
}

}  // namespace
}  // namespace teste
