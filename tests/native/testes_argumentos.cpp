// Unit tests of ZVRPublicar's command line: the options of "publicar" read from the words
// the shell gives, the mistakes told, the suggestion for a typo, and one argument quoted for
// a command the user may copy.
#include "publicar/Argumentos.h"

#include <gtest/gtest.h>

#include "native/LinhaDeComando.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Opcoes = std::vector<std::pair<std::wstring, std::wstring>>;
using Palavras = std::vector<std::wstring>;

// The options of "publicar", as ZVRPublicar gives them.
const std::vector<publicar::Opcao> kPublicar = {
    {L"--versao", true},      {L"--pasta", true},    {L"--url", true},  {L"--programa", true},
    {L"--substituir", false}, {L"--simular", false}, {L"--json", false}};

TEST(Argumentos, LerArgumentos) {
    struct Caso {
        Palavras args;  // after the command
        Opcoes opcoes;
        Palavras posicionais;
        bool ajuda;
        std::wstring erro;
    };
    const std::vector<Caso> casos = {
        {{}, {}, {}, false, L""},
        {{L"--versao", L"2.5.1", L"--pasta", L"C:\\saida", L"--simular"},
         {{L"--versao", L"2.5.1"}, {L"--pasta", L"C:\\saida"}, {L"--simular", L""}},
         {},
         false,
         L""},
        {{L"--versao=2.5.1", L"--url=http://s/a=b"},
         {{L"--versao", L"2.5.1"}, {L"--url", L"http://s/a=b"}},
         {},
         false,
         L""},
        {{L"--versao="}, {{L"--versao", L""}}, {}, false, L""},
        // A value that starts with "-" is taken, unless it is one of the options.
        {{L"--versao", L"-5"}, {{L"--versao", L"-5"}}, {}, false, L""},
        {{L"--versao", L"--outra"}, {{L"--versao", L"--outra"}}, {}, false, L""},
        {{L"--versao", L"--pasta", L"x"}, {}, {}, false, L"--versao precisa de um valor"},
        {{L"--versao", L"--pasta=x"}, {}, {}, false, L"--versao precisa de um valor"},
        {{L"--versao"}, {}, {}, false, L"--versao precisa de um valor"},
        {{L"--simular=sim"}, {}, {}, false, L"--simular não leva valor: --simular=sim"},
        {{L"--json="}, {}, {}, false, L"--json não leva valor: --json="},
        {{L"--versao=1", L"--versao", L"2"}, {}, {}, false, L"--versao aparece mais de uma vez"},
        // Positional words, and everything after "--"; "-" and the empty word are words.
        {{L"a", L"--json", L"b"}, {{L"--json", L""}}, {L"a", L"b"}, false, L""},
        {{L"--", L"--versao", L"-x"}, {}, {L"--versao", L"-x"}, false, L""},
        {{L"-", L""}, {}, {L"-", L""}, false, L""},
        {{L"--json", L"--", L"--", L"x"}, {{L"--json", L""}}, {L"--", L"x"}, false, L""},
        // Help, wherever it is.
        {{L"--versao", L"1", L"-h"}, {{L"--versao", L"1"}}, {}, true, L""},
        {{L"/?"}, {}, {}, true, L""},
        {{L"--ajuda"}, {}, {}, true, L""},
        {{L"ajuda"}, {}, {L"ajuda"}, false, L""},  // a word: only the command itself may be "ajuda"
        // Unknown options, with the one meant when it is a slip of a key or two.
        {{L"--versão", L"2"}, {}, {}, false, L"opção desconhecida: --versão; você quis dizer --versao?"},
        {{L"--vesao=2"}, {}, {}, false, L"opção desconhecida: --vesao; você quis dizer --versao?"},
        {{L"-versao"}, {}, {}, false, L"opção desconhecida: -versao; você quis dizer --versao?"},
        {{L"--programma"}, {}, {}, false, L"opção desconhecida: --programma; você quis dizer --programa?"},
        {{L"--pst"}, {}, {}, false, L"opção desconhecida: --pst"},  // two off a short name: no guess
        {{L"--host", L"x"}, {}, {}, false, L"opção desconhecida: --host"},
        {{L"-x"}, {}, {}, false, L"opção desconhecida: -x"},
        {{L"-h=1"}, {}, {}, false, L"opção desconhecida: -h=1"},
        {{L"--=x"}, {}, {}, false, L"opção desconhecida: --"},
        // The first mistake ends the reading.
        {{L"--json", L"--x", L"--versao"}, {{L"--json", L""}}, {}, false, L"opção desconhecida: --x"},
    };
    for (const Caso& c : casos) {
        Palavras args = {L"publicar"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.args));
        const publicar::Argumentos lidos = publicar::LerArgumentos(args, 1, kPublicar);
        EXPECT_EQ(lidos.sErro, c.erro);
        if (!c.erro.empty()) continue;
        EXPECT_EQ(lidos.opcoes, c.opcoes);
        EXPECT_EQ(lidos.posicionais, c.posicionais);
        EXPECT_EQ(lidos.ajuda, c.ajuda);
    }
}

TEST(Argumentos, TemEValor) {
    const publicar::Argumentos lidos =
        publicar::LerArgumentos({L"publicar", L"--versao=", L"--json"}, 1, kPublicar);
    EXPECT_TRUE(lidos.Tem(L"--versao"));
    EXPECT_EQ(lidos.Valor(L"--versao"), L"");
    EXPECT_TRUE(lidos.Tem(L"--json"));
    EXPECT_FALSE(lidos.Tem(L"--pasta"));
    EXPECT_EQ(lidos.Valor(L"--pasta"), L"");
    // Read from the index given: the words before it are the command's.
    const publicar::Argumentos doSegundo =
        publicar::LerArgumentos({L"--nao-lido", L"verificar", L"--json"}, 2, kPublicar);
    EXPECT_EQ(doSegundo.sErro, L"");
    EXPECT_TRUE(doSegundo.Tem(L"--json"));
}

TEST(Argumentos, SugestaoDeComando) {
    const std::vector<std::wstring_view> comandos = {L"publicar", L"verificar"};
    EXPECT_EQ(publicar::Sugestao(L"publcar", comandos), L"; você quis dizer publicar?");
    EXPECT_EQ(publicar::Sugestao(L"verificra", comandos), L"; você quis dizer verificar?");
    EXPECT_EQ(publicar::Sugestao(L"Verifica", comandos), L"; você quis dizer verificar?");
    EXPECT_EQ(publicar::Sugestao(L"instalar", comandos), L"");
    EXPECT_EQ(publicar::Sugestao(L"x", {}), L"");
}

TEST(Argumentos, PedidoDeAjuda) {
    for (const wchar_t* s : {L"--help", L"-h", L"/?", L"ajuda", L"--ajuda"})
        EXPECT_TRUE(publicar::PedidoDeAjuda(s)) << s;
    for (const wchar_t* s : {L"", L"help", L"-help", L"--HELP", L"/h", L"-?"})
        EXPECT_FALSE(publicar::PedidoDeAjuda(s)) << s;
}

TEST(Argumentos, ArgumentoDeComandoVoltaComoFoiEscrito) {
    struct Caso {
        std::wstring arg, escrito;
    };
    const std::vector<Caso> casos = {
        {L"http://s/zvr", L"http://s/zvr"},
        {L"C:\\ZVR\\update.ini", L"C:\\ZVR\\update.ini"},  // backslashes alone are literal
        {L"C:\\pasta\\", L"C:\\pasta\\"},
        {L"", L"\"\""},
        {L"a b", L"\"a b\""},
        {L"a\tb", L"\"a\tb\""},
        {L"diz \"oi\"", L"\"diz \\\"oi\\\"\""},
        {L"C:\\minha pasta\\", L"\"C:\\minha pasta\\\\\""},  // the closing quote is not escaped
        {L"C:\\minha pasta\\\\", L"\"C:\\minha pasta\\\\\\\\\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},  // a backslash before a quote
        {L"\"", L"\"\\\"\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.arg));
        const std::wstring escrito = publicar::ArgumentoDeComando(c.arg);
        EXPECT_EQ(escrito, c.escrito);
        // Read back by Windows, as one argument among others.
        EXPECT_EQ(testes::DividirComoOWindows(L"--host " + escrito + L" --json"),
                  (Palavras{L"--host", c.arg, L"--json"}));
    }
}

}  // namespace
