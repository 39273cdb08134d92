// The update over HTTPS: the whole run against a server whose certificate comes from the test
// CA (trusted in the test prefix only), and the servers whose certificate must be refused.
#include <ws2tcpip.h>

#include "e2e/Cenario.h"

namespace teste {
namespace {

class Https : public Cenario {
protected:
    // Winsock, for the checks below that look at the servers' addresses from here.
    static void SetUpTestSuite() {
        WSADATA wsa{};
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    }
    static void TearDownTestSuite() { ::WSACleanup(); }

    void SetUp() override {
        Cenario::SetUp();
        ASSERT_TRUE(LocalhostEmLoopback())
            << "localhost não resolve para 127.0.0.1 neste sistema (veja /etc/hosts): os "
               "servidores HTTPS de teste são chamados por esse nome";
    }

    // An address of the test servers, named by the environment.
    static std::string Servidor(const wchar_t* sVariavel) { return Utf8(Variavel(sVariavel)); }

    // Whether something listens at the port of https://localhost:PORT, so that a refusal
    // is the certificate's doing and not a server that is not there.
    static bool Escuta(const std::string& sUrl) {
        const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        endereco.sin_port = htons(static_cast<u_short>(std::stoi(sUrl.substr(sUrl.rfind(':') + 1))));
        const bool conectou =
            s != INVALID_SOCKET &&
            ::connect(s, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) == 0;
        if (s != INVALID_SOCKET) ::closesocket(s);
        return conectou;
    }

private:
    // The certificates name localhost, so the servers are reached by that name; wininet
    // takes its IPv4 address.
    static bool LocalhostEmLoopback() {
        ADDRINFOW dica{};
        dica.ai_family = AF_INET;
        ADDRINFOW* enderecos = nullptr;
        if (::GetAddrInfoW(L"localhost", nullptr, &dica, &enderecos) != 0) return false;
        const auto* ip = reinterpret_cast<const sockaddr_in*>(enderecos->ai_addr);
        const bool loopback = ntohl(ip->sin_addr.s_addr) == INADDR_LOOPBACK;
        ::FreeAddrInfoW(enderecos);
        return loopback;
    }
};

TEST_F(Https, AtualizacaoInteiraPorHttps) {
    const std::string sServidor = Servidor(L"ZVR_URL_HTTPS");
    ServidorComVersao(ArquivoVersao("2.5.1", sServidor + "/zvr"), sServidor);
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    const CaixaMensagem caixa = PerguntaFeita();
    EXPECT_EQ(caixa.sTexto, Pergunta(L"2.5.1"));
    Responder(caixa, IDYES);
    EsperarFimComSaidaZero();

    const std::string servido = LerArquivo(CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\assinado.exe");
    EXPECT_EQ(LerArquivo(kAtualizacoes + L"quarvo_2_5_1.exe"), servido);
    const auto pedidos = Pedidos();
    EXPECT_TRUE(Pediu(pedidos, "GET /zvr/quarvo.ver 200")) << ::testing::PrintToString(pedidos);
    EXPECT_TRUE(Pediu(pedidos, "GET /zvr/quarvo_2_5_1.exe 200")) << ::testing::PrintToString(pedidos);
    EXPECT_EQ(EsperarInstalador().size(), 1u);
}

struct CasoCertificado {
    const char* id;
    const wchar_t* variavel;  // names the server's address
};

class CertificadoRecusado : public Https, public ::testing::WithParamInterface<CasoCertificado> {};

TEST_P(CertificadoRecusado, MostraAInformacaoENadaEBaixado) {
    const std::string sServidor = Servidor(GetParam().variavel);
    ASSERT_TRUE(Escuta(sServidor)) << sServidor;
    ServidorComVersao(ArquivoVersao("2.5.1", sServidor + "/zvr"), sServidor);
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    Verificar();
    CaixaDeAviso(L"Informação...", kSemConexao, L"informacao");
    EXPECT_TRUE(SemCaixa(500));
    EXPECT_FALSE(programa->Terminou(0));
    EXPECT_FALSE(Existe(kBase + L"quarvo.ver"));
    EXPECT_TRUE(Instaladores().empty());
    // The connection is refused before any request goes out.
    EXPECT_TRUE(Pedidos().empty()) << ::testing::PrintToString(Pedidos());
    FecharPrincipal();
}

INSTANTIATE_TEST_SUITE_P(, CertificadoRecusado,
                         ::testing::Values(CasoCertificado{"ParaOutroNome", L"ZVR_URL_HTTPS_OUTRO_NOME"},
                                           CasoCertificado{"DeUmaRaizDesconhecida",
                                                           L"ZVR_URL_HTTPS_RAIZ_DESCONHECIDA"}),
                         IdDoCaso<CasoCertificado>);

}  // namespace
}  // namespace teste
