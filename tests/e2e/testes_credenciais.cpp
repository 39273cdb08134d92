// A publisher's private update folder behind HTTP Basic authentication (the test server's
// /privado/, user and password in scripts/lib/nginx.sh), and one whose access is refused:
// the password in HOST is sent and shown nowhere, and each refusal is told as what it is.
#include "e2e/Cenario.h"

namespace teste {
namespace {

constexpr char kSenha[] = "segredo35x";

// The test server's address with a user and password before its host.
std::string ComCredenciais(const std::string& sUsuarioESenha) {
    const std::string sUrl = Cenario::Url();
    const size_t esquema = sUrl.find("://") + 3;
    return sUrl.substr(0, esquema) + sUsuarioESenha + "@" + sUrl.substr(esquema);
}

// The host and port of the test server, as the boxes name it.
std::wstring Servidor() {
    const std::string sUrl = Cenario::Url();
    return W(sUrl.substr(sUrl.find("://") + 3));
}

// Every file under sPasta, its subfolders included, as bytes.
std::vector<std::pair<std::wstring, std::string>> Arquivos(const std::wstring& sPasta) {
    std::vector<std::pair<std::wstring, std::string>> arquivos;
    for (const std::wstring& sNome : Conteudo(sPasta)) {
        const std::wstring sCaminho = sPasta + sNome;
        const DWORD atributos = ::GetFileAttributesW(sCaminho.c_str());
        if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            for (auto& a : Arquivos(sCaminho + L"\\")) arquivos.push_back(std::move(a));
        } else {
            arquivos.emplace_back(sCaminho, LerArquivo(sCaminho));
        }
    }
    return arquivos;
}

class Credenciais : public Cenario {
protected:
    void ComHost(const std::string& sHost) {
        NaBase(L"update.ini", Ini({{"HOST", sHost}, {"FILE", "Quarvo.exe"}}));
    }
};

TEST_F(Credenciais, SenhaCertaNoHostAtualizaESenhaNaoFicaEmLugarNenhum) {
    const std::string sHost = ComCredenciais(std::string("cliente:") + kSenha) + "/privado";
    ComHost(sHost);
    NoServidor("privado/quarvo.ver", ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    EsperarFimComSaidaZero();
    EXPECT_EQ(EsperarInstalador().size(), 1u);
    // The password was sent: the private folder answered.
    EXPECT_TRUE(Pediu(Pedidos(), "GET /privado/quarvo.ver 200")) << ::testing::PrintToString(Pedidos());

    const std::string sLog = Log();
    EXPECT_NE(sLog.find("servidor http://***@" + Utf8(Servidor()) + "/privado/"), std::string::npos) << sLog;
    // Nowhere but in the settings themselves.
    for (const auto& [sCaminho, conteudo] : Arquivos(kBase)) {
        if (sCaminho != kBase + L"update.ini") {
            EXPECT_EQ(conteudo.find(kSenha), std::string::npos) << Utf8(sCaminho);
        }
    }

    // The doctor, text and JSON, says that the HOST gives a user and password, and shows neither.
    const SaidaConsole texto = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", W(sHost)});
    EXPECT_EQ(texto.codigo, 0u) << texto.sTexto << texto.sErro;
    EXPECT_NE(texto.sTexto.find("HOST=http://***@"), std::string::npos) << texto.sTexto;
    EXPECT_NE(texto.sTexto.find("com usuário e senha no HOST"), std::string::npos) << texto.sTexto;
    const SaidaConsole json =
        ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", W(sHost), L"--json"});
    EXPECT_EQ(json.codigo, 0u) << json.sTexto;
    EXPECT_NE(json.sTexto.find("\"credenciais\":true"), std::string::npos) << json.sTexto;
    for (const SaidaConsole* saida : {&texto, &json}) {
        EXPECT_EQ(saida->sTexto.find(kSenha), std::string::npos) << saida->sTexto;
        EXPECT_EQ(saida->sErro.find(kSenha), std::string::npos) << saida->sErro;
    }
}

struct CasoRecusa {
    const char* id;
    const char* credenciais;  // "usuario:senha" before the host; "": none
    const char* pasta;
    const char* status;     // what the server answered
    const wchar_t* inicio;  // the box's text before the server's name
    const wchar_t* fim;     // and after it
    const char* doutor;     // what the doctor says
};

class RecusaDoServidor : public Credenciais, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaDoServidor, ContadaComoOQueENaoComoAConexao) {
    const CasoRecusa& c = GetParam();
    const std::string sHost =
        (*c.credenciais != '\0' ? ComCredenciais(c.credenciais) : Url()) + "/" + c.pasta;
    ComHost(sHost);
    NoServidor(std::string(c.pasta) + "/quarvo.ver", ArquivoVersao("2.5.1"));
    Iniciar();
    Verificar();
    CaixaDeAviso(L"Informação...", c.inicio + Servidor() + c.fim, L"informacao");
    EXPECT_TRUE(SemCaixa(500));
    EXPECT_FALSE(programa->Terminou(0));
    // Not tried again: what cannot get better. (With a password, wininet's one try is two
    // requests: the first without it, the second answering the server's challenge.)
    const auto pedidos = Pedidos();
    const std::string sPedido = std::string("GET /") + c.pasta + "/quarvo.ver " + c.status;
    EXPECT_TRUE(Pediu(pedidos, sPedido)) << ::testing::PrintToString(pedidos);
    EXPECT_LE(pedidos.size(), 2u) << ::testing::PrintToString(pedidos);
    const std::string sLog = Log();
    EXPECT_NE(sLog.find(std::string("HTTP ") + c.status), std::string::npos) << sLog;
    EXPECT_EQ(sLog.find("nova tentativa"), std::string::npos) << sLog;
    FecharPrincipal();

    const SaidaConsole saida = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", W(sHost)});
    EXPECT_EQ(saida.codigo, 1u);
    EXPECT_NE(saida.sTexto.find(c.doutor), std::string::npos) << saida.sTexto;
    EXPECT_EQ(saida.sTexto.find("errada"), std::string::npos) << saida.sTexto;
}

INSTANTIATE_TEST_SUITE_P(
    , RecusaDoServidor,
    ::testing::Values(
        CasoRecusa{
            "SemSenha", "", "privado", "401", L"O servidor de atualização ",
            L" pede um usuário e uma senha, que as configurações deste computador não informam. Entre em "
            L"contato com o suporte técnico.",
            "o endereço não informa usuário e senha"},
        CasoRecusa{
            "SenhaErrada", "cliente:errada", "privado", "401", L"O servidor de atualização ",
            L" recusou o usuário e a senha informados nas configurações deste computador. Entre em contato "
            L"com o suporte técnico.",
            "o endereço informa usuário e senha, e o servidor os recusou"},
        CasoRecusa{"AcessoRecusado", "", "proibido", "403", L"O servidor de atualização ",
                   L" recusou o acesso às atualizações. Entre em contato com o suporte técnico.",
                   "o cliente diria que o servidor recusou o acesso"}),
    IdDoCaso<CasoRecusa>);

}  // namespace
}  // namespace teste
