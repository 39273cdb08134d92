// Unit tests of web addresses as shown (credentials masked) and as sent (percent-encoded).
#include "platform/sistema/Enderecos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& s) {
    std::string r;
    for (const wchar_t c : s) r += c < 0x80 ? static_cast<char>(c) : '?';
    return r;
}

TEST(Enderecos, ParaMostrarMascaraUsuarioESenha) {
    struct Caso {
        std::wstring texto;
        std::wstring mostrado;
    };
    const std::vector<Caso> casos = {
        {L"https://usuario:senha@servidor/pasta", L"https://***@servidor/pasta"},
        {L"http://usuario@servidor:8080/", L"http://***@servidor:8080/"},
        {L"HTTP://u:s@h", L"HTTP://***@h"},
        // A password with "@", ":" or spaces: up to the last "@" before the path.
        {L"https://u:p@ss:w ord@servidor/x@y", L"https://***@servidor/x@y"},
        {L"https://servidor/pasta/arquivo@2x.exe", L"https://servidor/pasta/arquivo@2x.exe"},
        {L"https://servidor?a=b@c", L"https://***@c"},  // more hidden than needed, never less
        // Every address of a log line, in quotes or after a label, and the same one twice.
        {L"Verificação iniciada com C:\\ZVR\\update.ini: servidor https://u:s@srv/pasta/, programa Quarvo.exe",
         L"Verificação iniciada com C:\\ZVR\\update.ini: servidor https://***@srv/pasta/, programa Quarvo.exe"},
        {L"HOST recusado: \"ftp://u:s@srv\"; nada foi contatado",
         L"HOST recusado: \"ftp://***@srv\"; nada foi contatado"},
        {L"URL=http://a:b@x/i; redirecionado para https://c:d@y/i; https://z/i",
         L"URL=http://***@x/i; redirecionado para https://***@y/i; https://z/i"},
        {L"Configurações: --host: HOST=https://u:s@srv, programa Quarvo.exe, limite de tempo 30 s",
         L"Configurações: --host: HOST=https://***@srv, programa Quarvo.exe, limite de tempo 30 s"},
        // A line break ends what may be masked; a path's "\" too.
        {L"https://srv\r\nu@x", L"https://srv\r\nu@x"},
        {L"https://u:s@srv\\pasta", L"https://***@srv\\pasta"},
        // Nothing to mask.
        {L"https://servidor/pasta", L"https://servidor/pasta"},
        {L"usuario@servidor", L"usuario@servidor"},
        {L"://@", L"://***@"},
        {L"", L""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(Utf8(c.texto));
        EXPECT_EQ(plataforma::EnderecoParaMostrar(c.texto), c.mostrado);
        // What is shown never shows more when it is shown again.
        EXPECT_EQ(plataforma::EnderecoParaMostrar(c.mostrado), c.mostrado);
    }
}

TEST(Enderecos, CredenciaisEServidor) {
    struct Caso {
        std::wstring url;
        bool credenciais;
        std::wstring servidor;
    };
    const std::vector<Caso> casos = {
        {L"https://usuario:senha@servidor:8443/pasta", true, L"servidor:8443"},
        {L"http://usuario@servidor/", true, L"servidor"},
        {L"http://servidor", false, L"servidor"},
        {L"http://servidor?x", false, L"servidor"},
        {L"https://servidor/a@b", false, L"servidor"},
        {L"sem esquema@servidor/", false, L""},
        {L"", false, L""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(Utf8(c.url));
        EXPECT_EQ(plataforma::TemCredenciais(c.url), c.credenciais);
        EXPECT_EQ(plataforma::ServidorDe(c.url), c.servidor);
    }
}

TEST(Enderecos, ParaPedirCodificaEmUtf8) {
    struct Caso {
        std::wstring url;
        std::wstring pedido;
    };
    const std::vector<Caso> casos = {
        {L"http://servidor/atualizações/quarvo.ver", L"http://servidor/atualiza%C3%A7%C3%B5es/quarvo.ver"},
        {L"http://servidor/minha pasta/a b.exe", L"http://servidor/minha%20pasta/a%20b.exe"},
        // Already encoded, and ASCII's own punctuation: left as they are.
        {L"http://servidor/a%20b/c?d=e&f#g", L"http://servidor/a%20b/c?d=e&f#g"},
        // The server's name is not the path's business; the user and password are encoded too.
        {L"https://usuário:sénha@servidor:8443/ç", L"https://usu%C3%A1rio:s%C3%A9nha@servidor:8443/%C3%A7"},
        {L"http://servidor?q=ação", L"http://servidor?q=a%C3%A7%C3%A3o"},
        // Three and four UTF-8 bytes; a lone surrogate as U+FFFD.
        {L"http://s/\u20ac", L"http://s/%E2%82%AC"},
        {std::wstring(L"http://s/") + static_cast<wchar_t>(0xD83D) + static_cast<wchar_t>(0xDE00),
         L"http://s/%F0%9F%98%80"},
        {std::wstring(L"http://s/") + static_cast<wchar_t>(0xD83D) + L"x", L"http://s/%EF%BF%BDx"},
        {std::wstring(L"http://s/") + static_cast<wchar_t>(0xDE00), L"http://s/%EF%BF%BD"},
        {L"http://servidor/", L"http://servidor/"},
        {L"pasta com espaço", L"pasta%20com%20espa%C3%A7o"},
        {L"http://s/a\tb\x7F", L"http://s/a%09b%7F"},
        {L"", L""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(Utf8(c.url));
        EXPECT_EQ(plataforma::EnderecoParaPedir(c.url), c.pedido);
    }
}

}  // namespace
