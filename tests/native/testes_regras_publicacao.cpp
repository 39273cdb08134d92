// Unit tests of the publisher's rules, and of the client reading what they write.
#include "publicar/RegrasPublicacao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/uRegras.h"

namespace {

// Prefix and folder stay fixed over the rows, so the verdict depends on the version text alone. A
// lone space is expected as Espacos, not Vazia: empty means no characters at all. A space inside
// the text is accepted, while one at either end is refused.
TEST(RegrasPublicacao, VersaoPublicada) {
    using V = publicar::VersaoPublicavel;
    const std::wstring pasta = L"C:\\ZVR\\Atualizacoes\\";
    struct Caso {
        const char* nome;
        std::wstring versao;
        V esperado;
    };
    // The two length rows are built from uRegras::kMaiorVersao, so they follow the constant if it
    // changes: exactly that many digits pass, one more gives LongaDemais.
    const std::vector<Caso> casos = {
        {"comum", L"2.5.1", V::Aceita},
        {"maiúsculas e vários pontos", L"10.0.3.12B", V::Aceita},
        {"espaço no meio", L"2.5.1 beta", V::Aceita},
        {"no limite", std::wstring(uRegras::kMaiorVersao, L'9'), V::Aceita},
        {"vazia", L"", V::Vazia},
        {"espaço depois", L"2.5.1 ", V::Espacos},
        {"espaço antes", L" 2.5.1", V::Espacos},
        {"só espaço", L" ", V::Espacos},
        {"barra", L"2/5", V::Caracteres},
        {"contrabarra", L"..\\2", V::Caracteres},
        {"dois pontos", L"2:5", V::Caracteres},
        {"tabulação", L"2.5\t1", V::Caracteres},
        {"longa demais", std::wstring(uRegras::kMaiorVersao + 1, L'9'), V::LongaDemais},
        {"acento", L"2.5.1-versão", V::ForaDoAscii},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(publicar::AvaliarVersaoPublicada(c.versao, L"Quarvo.", pasta), c.esperado);
    }
}

TEST(RegrasPublicacao, UrlPublicada) {
    using U = publicar::UrlPublicavel;
    struct Caso {
        std::wstring url;
        U esperado;
    };
    const std::vector<Caso> casos = {
        {L"http://127.0.0.1:8080/zvr", U::Aceita},
        {L"https://atualiza.exemplo.com.br/quarvo/instaladores", U::Aceita},
        {L"ftp://s/zvr", U::Esquema},
        {L"s/zvr", U::Esquema},
        {L"http://", U::Esquema},
        {L"http:///zvr", U::Esquema},
        {L"", U::Esquema},
        {L"http://s/minha pasta", U::Caracteres},
        {L"http://s/zvr?x=1", U::Caracteres},
        {L"http://s/zvr#a", U::Caracteres},
        {L"http://s/versão", U::Caracteres},
        {L"http://s/zvr\r\nVERSAO=9", U::Caracteres},
        {L"http://s/Zvr", U::Maiusculas},
        {L"HTTP://s/zvr", U::Maiusculas},
        {L"http://s/zvr/update_qvo.exe", U::InstaladorFixo},
    };
    for (const Caso& c : casos) {
        // Narrows each wide character to a char just to label a failure; the value under test
        // stays wide.
        SCOPED_TRACE(std::string(c.url.begin(), c.url.end()));
        EXPECT_EQ(publicar::AvaliarUrlPublicada(c.url), c.esperado);
    }
}

// Round trip: the bytes written by the publisher go through the client's own line splitter and
// offer reader, and must give back the same URL and version. A change of format on one side alone
// fails here.
TEST(RegrasPublicacao, OClienteLeOQueFoiPublicado) {
    struct Caso {
        std::wstring url, versao, nome;
    };
    const std::vector<Caso> casos = {
        {L"http://s/zvr", L"2.5.1", L"quarvo_2_5_1.exe"},
        {L"https://s:8443/a/b", L"10.0.3.12B", L"quarvo_10_0_3_12b.exe"},
    };
    for (const Caso& c : casos) {
        const std::string bytes = publicar::ConteudoArquivoVersao(c.url, c.versao);
        // The last line must be ended by CRLF too. The content needs at least two bytes here, or
        // the subtraction wraps and substr throws.
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        const uRegras::LinhasVersao linhas = uRegras::PrimeirasDuasLinhas(bytes);
        const uRegras::OfertaVersao oferta =
            uRegras::LerOferta(std::wstring(linhas.sLinha1.begin(), linhas.sLinha1.end()),
                               std::wstring(linhas.sLinha2.begin(), linhas.sLinha2.end()), L"Quarvo.");
        EXPECT_TRUE(publicar::TemRotulo(oferta.sLinha1, uRegras::kRotuloUrl));
        EXPECT_TRUE(publicar::TemRotulo(oferta.sLinha2, uRegras::kRotuloVersao));
        EXPECT_EQ(oferta.sLocal, c.url);
        EXPECT_EQ(oferta.sVersao, c.versao);
        EXPECT_EQ(oferta.sNomeInstalador, c.nome);
        // The client joins folder and name with one slash, so the published URL is written without
        // a trailing one.
        EXPECT_EQ(oferta.sUrlInstalador, c.url + L"/" + c.nome);
    }
}

// A label matches in either case, but it has to be complete: VERSAO without its equals sign is
// refused, and so is a line that starts directly with the address.
TEST(RegrasPublicacao, Rotulos) {
    EXPECT_TRUE(publicar::TemRotulo(L"url=http://s", uRegras::kRotuloUrl));
    EXPECT_FALSE(publicar::TemRotulo(L"UR=http://s", uRegras::kRotuloUrl));
    EXPECT_FALSE(publicar::TemRotulo(L"http://s", uRegras::kRotuloUrl));
    EXPECT_FALSE(publicar::TemRotulo(L"VERSAO", uRegras::kRotuloVersao));
}

}  // namespace
