// The catalogue of a check's ends: every end has its box and its text, a cause on this
// computer is never told as the network's, and every text is whole sentences of one literal.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "update/uCausasLocais.h"
#include "update/uDesfechos.h"
#include "update/uTextos.h"

namespace {

using uDesfechos::Caixa;
using uDesfechos::Desfecho;
using uDesfechos::Natureza;

// Checks the table that ties each end of an update check to its box, text and log line. The rows
// of uDesfechos::Linhas drive the first three tests. The third also reads uTextos.cpp when it
// runs: Fonte loads it, Literais splits each definition into its literals, Utf8 turns the wide
// text into the source's encoding, and Frases cuts it into the sentences to look for. The last
// test compares filled texts word for word, so a change of wording there must be made in the test
// too.
std::string Utf8(std::wstring_view s) {
    std::string r;
    for (const wchar_t c : s) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < 0x80) {
            r += static_cast<char>(u);
        } else if (u < 0x800) {
            // Two bytes, up to U+07FF: "ã" (U+00E3) gives 0xC0 | 3 = 0xC3, then 0x80 | 0x23 =
            // 0xA3.
            r += static_cast<char>(0xC0 | (u >> 6));
            r += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes carry 16 bits, so each wchar_t is encoded alone, up to U+FFFF.
            r += static_cast<char>(0xE0 | (u >> 12));
            r += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return r;
}

// The sentences of a text: each ends in . ! or ? before a space, or at a line break.
std::vector<std::wstring> Frases(std::wstring_view s) {
    std::vector<std::wstring> frases;
    std::wstring frase;
    for (size_t i = 0; i < s.size(); ++i) {
        // A line break closes a sentence even without punctuation, as in "Versão: 2.0". The second
        // of two breaks finds frase empty and adds nothing.
        if (s[i] == L'\r') {
            if (!frase.empty()) frases.push_back(frase);
            frase.clear();
            continue;
        }
        frase += s[i];
        // The mark counts only before a space or at the end of the text, so the dot inside "2.0"
        // cuts nothing.
        const bool fim =
            (s[i] == L'.' || s[i] == L'!' || s[i] == L'?') && (i + 1 == s.size() || s[i + 1] == L' ');
        if (fim) {
            frases.push_back(frase);
            frase.clear();
            // Without this skip the next sentence would begin with the space, and would not be
            // found when that space closes the previous literal.
            if (i + 1 < s.size()) ++i;  // the space between
        }
    }
    if (!frase.empty()) frases.push_back(frase);
    return frases;
}

std::string Fonte(const char* sArquivo) {
    // ZVR_FONTES is the source folder, set by the build. A file that does not open yields an empty
    // string, which the count of literals in the test then catches.
    std::ifstream f(std::string(ZVR_FONTES) + "/" + sArquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The texts of the source, each as its literals (unescaped, UTF-8): `const wchar_t kX[] =
// L"..." L"...";`.
std::vector<std::vector<std::string>> Literais(const std::string& fonte) {
    std::vector<std::vector<std::string>> textos;
    for (size_t i = fonte.find("const wchar_t k"); i != std::string::npos;
         i = fonte.find("const wchar_t k", i + 1)) {
        size_t j = fonte.find("] =", i);
        if (j == std::string::npos) break;
        std::vector<std::string> literais;
        // Only a ';' outside quotes ends the definition, since the inner loop consumes those
        // within a literal. The L prefixes and the spaces between literals are skipped.
        for (j += 3; j < fonte.size() && fonte[j] != ';'; ++j) {
            if (fonte[j] != '"') continue;
            std::string literal;
            for (++j; j < fonte.size() && fonte[j] != '"'; ++j) {
                if (fonte[j] == '\\' && j + 1 < fonte.size()) {
                    ++j;
                    literal += fonte[j] == 'r' ? '\r' : fonte[j] == 'n' ? '\n' : fonte[j];
                } else {
                    literal += fonte[j];
                }
            }
            literais.push_back(literal);
        }
        textos.push_back(literais);
    }
    return textos;
}

// Tests for two exact openings, not for lower case in general; the space at the end makes
// "cliente" a whole word.
bool Minuscula(std::wstring_view s) {
    return s.starts_with(L"o cliente ") || s.starts_with(L"um cliente ");
}

TEST(Desfechos, CadaUmTemSuaCaixaSeuTextoESuaLinha) {
    // JanelaFechada must stay the last value of Desfecho: an end added after it makes this count
    // fail.
    ASSERT_EQ(uDesfechos::Linhas().size(), static_cast<size_t>(Desfecho::JanelaFechada) + 1);
    for (const uDesfechos::Linha& l : uDesfechos::Linhas()) {
        const auto i = static_cast<int>(l.desfecho);
        // Compares addresses: De must return this very row, not an equal copy. Two rows for the
        // same end would also fail here, because De can return only one of them.
        EXPECT_EQ(&uDesfechos::De(l.desfecho), &l) << i;
        if (uDesfechos::CaixaDe(l.desfecho) == Caixa::Nenhuma) {
            // The user's stops and the plain ends show nothing: the log says why.
            EXPECT_EQ(l.sTexto, nullptr) << i;
            ASSERT_NE(l.sLog, nullptr) << i;
            EXPECT_FALSE(std::wstring_view(l.sLog).empty()) << i;
        } else {
            ASSERT_NE(l.sTexto, nullptr) << i;
            EXPECT_FALSE(std::wstring_view(l.sTexto).empty()) << i;
        }
        EXPECT_TRUE(Minuscula(uDesfechos::OutroCliente(l.desfecho))) << i;
    }
    // The rule stated once, seen from its rows.
    EXPECT_EQ(uDesfechos::CaixaDe(Desfecho::DiscoCheio), Caixa::Erro);
    EXPECT_EQ(uDesfechos::CaixaDe(Desfecho::InstaladorSemAssinatura), Caixa::Erro);
    EXPECT_EQ(uDesfechos::CaixaDe(Desfecho::VersaoNaoObtida), Caixa::Informacao);
    EXPECT_EQ(uDesfechos::CaixaDe(Desfecho::OutraCopia), Caixa::Informacao);
    EXPECT_EQ(uDesfechos::CaixaDe(Desfecho::Cancelado), Caixa::Nenhuma);
}

TEST(Desfechos, UmaCausaLocalTemOIconeDeErroENaoFalaDaInternet) {
    // The number only labels a failure: the end's in the first loop, the system's code in the
    // second.
    const auto semInternet = [](std::wstring_view s, int i) {
        EXPECT_EQ(s.find(L"internet"), std::wstring_view::npos) << i << ": " << Utf8(s);
        EXPECT_EQ(s.find(L"conexão"), std::wstring_view::npos) << i << ": " << Utf8(s);
    };
    for (const uDesfechos::Linha& l : uDesfechos::Linhas()) {
        if (l.natureza != Natureza::CausaLocal) continue;
        EXPECT_EQ(uDesfechos::CaixaDe(l.natureza), Caixa::Erro);
        // sTexto needs no null check: a local cause has an error box, and the test above requires
        // a text wherever there is a box. The variant is optional.
        semInternet(l.sTexto, static_cast<int>(l.desfecho));
        if (l.sVariante != nullptr) semInternet(l.sVariante, static_cast<int>(l.desfecho));
    }
    // Every code the system may give reaches an end of that kind, with its text filled.
    for (const std::uint32_t codigo :
         {0u, 2u, 3u, 5u, 19u, 32u, 33u, 39u, 112u, 206u, 267u, 1224u, 1295u, 87u}) {
        // Runs each code with no stated need and with 5 MB needed (5 << 20) against 1 MB free (1
        // << 20), since the sizes can change the wording.
        for (const std::uint64_t necessarios : {std::uint64_t{0}, std::uint64_t{5} << 20}) {
            const uCausasLocais::FalhaLocal falha{codigo, L"Parâmetro incorreto",
                                                  L"C:\\ZVR\\Atualizacoes\\a.exe", necessarios, 1 << 20};
            const Desfecho d = uCausasLocais::DesfechoDe(falha);
            EXPECT_EQ(uDesfechos::De(d).natureza, Natureza::CausaLocal) << codigo;
            const std::wstring sTexto = uCausasLocais::Texto(falha);
            semInternet(sTexto, static_cast<int>(codigo));
            // None of the values passed in holds a '%', so one found here is a placeholder left
            // unfilled.
            EXPECT_EQ(sTexto.find(L'%'), std::wstring::npos) << codigo;
        }
    }
}

TEST(Desfechos, CadaTextoEFrasesInteirasNumSoLiteral) {
    const std::vector<std::vector<std::string>> literais = Literais(Fonte("update/uTextos.cpp"));
    // Stops at once when the source was not read or its definitions no longer match the pattern
    // Literais looks for; otherwise each text would be reported as missing.
    ASSERT_GT(literais.size(), 30u);
    // The question is added by hand; the other texts come from the rows. They are compared
    // unfilled, placeholders included, as they stand in the source.
    std::vector<const wchar_t*> textos{uTextos::kPergunta};
    for (const uDesfechos::Linha& l : uDesfechos::Linhas()) {
        for (const wchar_t* s : {l.sTexto, l.sVariante})
            if (s != nullptr) textos.push_back(s);
    }
    for (const wchar_t* sTexto : textos) {
        const std::wstring_view s(sTexto);
        ASSERT_FALSE(s.empty());
        EXPECT_TRUE(std::iswupper(s.front())) << Utf8(s);
        EXPECT_TRUE(s.ends_with(L'.') || s.ends_with(L'!') || s.ends_with(L'?')) << Utf8(s);
        // Its definition in the source, and in it each sentence inside one literal: a search
        // for what the user read finds it whole, never cut between literals or made of pieces.
        const std::vector<std::string>* definicao = nullptr;
        // A definition is recognised by its joined literals, which must equal the whole text.
        for (const auto& l : literais) {
            std::string junto;
            for (const std::string& parte : l) junto += parte;
            if (junto == Utf8(s)) definicao = &l;
        }
        // Must stop the test here, as the loop below dereferences definicao.
        ASSERT_NE(definicao, nullptr) << "not one literal of uTextos.cpp: " << Utf8(s);
        for (const std::wstring& frase : Frases(s)) {
            bool inteira = false;
            // A sentence written as L"Corrija-a e " L"tente novamente." is in neither literal, so
            // it fails.
            for (const std::string& literal : *definicao)
                inteira = inteira || literal.find(Utf8(frase)) != std::string::npos;
            EXPECT_TRUE(inteira) << "cut between literals: " << Utf8(frase);
        }
    }
    // A text with its values has no placeholder left.
    for (const uDesfechos::Linha& l : uDesfechos::Linhas()) {
        using uTextos::Texto;
        // Goes through the rows without a text too, so Texto must cope with a null sTexto. Three
        // values are given to every row, whether or not its text uses them.
        const std::wstring s = uDesfechos::Texto(l.desfecho, {Texto(L"a"), Texto(L"b"), Texto(L"c")});
        EXPECT_EQ(s.find(L'%'), std::wstring::npos) << Utf8(s);
    }
}

TEST(Desfechos, OsTextosComValoresSaoOsDeSempre) {
    // The folder goes in with its final backslash and comes out without it, as "C:\ZVR,".
    EXPECT_EQ(
        uTextos::ProgramaLongoDemais(L"C:\\ZVR\\"),
        L"O nome do programa nas configurações deste computador (FILE) é longo demais para um arquivo na "
        L"pasta C:\\ZVR, por isso a atualização não foi baixada. Entre em contato com o suporte técnico.");
    // With no server date the text leaves out the comparison of clocks and ends with the support
    // advice.
    EXPECT_EQ(uTextos::VersaoExpirada(L"01/01/2027 10:00", L"05/01/2027 10:00", L""),
              L"O arquivo de versão do servidor de atualização expirou em 01/01/2027 10:00 e, por segurança, "
              L"nenhuma atualização foi oferecida. Entre em contato com o suporte técnico.");
    // With a server date the ending changes to the clock advice. The two dates are 3 days and 1
    // hour apart, in keeping with "mais de um dia".
    EXPECT_EQ(
        uTextos::VersaoExpirada(L"01/01/2027 10:00", L"05/01/2027 10:00", L"02/01/2027 09:00"),
        L"O arquivo de versão do servidor de atualização expirou em 01/01/2027 10:00 e, por segurança, "
        L"nenhuma atualização foi oferecida. A data deste computador (05/01/2027 10:00) difere da do "
        L"servidor (02/01/2027 09:00) em mais de um dia: a data do computador pode estar errada. Corrija-a e "
        L"tente novamente.");
    // The computer's time comes first and the server's second. Both are plain strings, so swapping
    // them would compile and blame the wrong clock.
    EXPECT_EQ(
        uTextos::RelogioErrado(L"05/01/2027 10:00", L"02/01/2027 09:00"),
        L"Não foi possível conferir a segurança da atualização: a data e a hora deste computador (05/01/2027 "
        L"10:00) podem estar erradas. O servidor de atualização informa 02/01/2027 09:00. Acerte a data e a "
        L"hora do Windows e tente novamente.");
    EXPECT_EQ(
        uDesfechos::Texto(Desfecho::ServidorPedeSenha, {uTextos::Texto(L"127.0.0.1:8080")}),
        L"O servidor de atualização 127.0.0.1:8080 pede um usuário e uma senha, que as configurações deste "
        L"computador não informam. Entre em contato com o suporte técnico.");
    // The offered version comes first, then the one the installer declares, each shown as given:
    // "2.0" is not padded to four parts.
    EXPECT_EQ(
        uTextos::VersaoDiferente(L"2.0", L"1.9.0.0"),
        L"O instalador baixado não é da versão 2.0 oferecida: ele diz ser da versão 1.9.0.0. Por segurança, "
        L"ele não foi executado. Entre em contato com o suporte técnico.");
    // Lines are parted by \r alone, the same character at which Frases cuts.
    EXPECT_EQ(
        uTextos::TextoPergunta(L"2.0"),
        L"Existe uma nova versão do Sistema disponível para download.\r\rVersão: 2.0\r\rDeseja atualizar agora?");
}

}  // namespace
