// Unit tests of the updater's naming and version-file rules.
#include "update/uRegras.h"
#include "platform/sistema/Ascii.h"
#include "update/uTextos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Only a-z and A-Z may change. Lower-casing "Ação ÇÃO" gives "ação ÇÃo": the A and the O move
// while Ç and Ã stay, so two names that differ only in the case of an accented letter still differ
// after folding. A version built on locale-aware case functions could fail that row.
TEST(Regras, CaixaMudaSoLetrasAscii) {
    struct Caso {
        std::wstring entrada, maiusculas, minusculas;
    };
    // The neighbours of the letter ranges (@ [ ` {) and accented letters stay as they are.
    const std::vector<Caso> casos = {
        {L"Quarvo.exe", L"QUARVO.EXE", L"quarvo.exe"},
        {L"@AZ[`az{", L"@AZ[`AZ{", L"@az[`az{"},
        {L"Ação ÇÃO", L"AçãO ÇÃO", L"ação ÇÃo"},
        {L"", L"", L""},
    };
    // Both directions start from the same input and not from each other's result, so a mistake in
    // one cannot hide behind the other. The trace names the row in a failure message, and EXPECT,
    // unlike ASSERT, lets the remaining rows run.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(ascii::Maiusculas(c.entrada), c.maiusculas);
        EXPECT_EQ(ascii::Minusculas(c.entrada), c.minusculas);
    }
}

// The stem is the name less its last three characters, whatever they are, so the dot stays:
// "Quarvo.exe" gives "Quarvo." and "abcd" gives "a". The version file's name is that stem
// lower-cased plus "ver", hence "quarvo.ver" and "aver". Names of three characters or fewer give
// an empty stem and plain "ver"; the rows for "ab" and "" guard the subtraction against going
// below zero.
TEST(Regras, RadicalENomeArquivoVersao) {
    struct Caso {
        std::wstring arquivo, radical, versao;
    };
    const std::vector<Caso> casos = {
        {L"Quarvo.exe", L"Quarvo.", L"quarvo.ver"},
        {L"QUARVO.EXE", L"QUARVO.", L"quarvo.ver"},
        {L"abcd", L"a", L"aver"},
        {L"abc", L"", L"ver"},
        {L"ab", L"", L"ver"},
        {L"", L"", L"ver"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        EXPECT_EQ(uRegras::Radical(c.arquivo), c.radical);
        EXPECT_EQ(uRegras::NomeArquivoVersao(c.arquivo), c.versao);
    }
}

// Three byte rules are combined here: LF ends a line, CR vanishes wherever it stands, and the
// first Ctrl-Z (0x1A) ends the whole input. In "ab\x1ac\nd\x1ae" reading stops after "ab", so the
// second line is empty even though an LF follows. Spaces, tabs, a BOM and NUL bytes come through
// untouched, because the later steps cut by position and would be shifted by any trimming.
TEST(Regras, PrimeirasDuasLinhas) {
    // The input and both lines are byte strings, not wide text: splitting comes before any
    // decoding, so a byte such as 0xE3 must survive as it is. The row has a description of its own
    // because the bytes would make an unreadable trace.
    struct Caso {
        const char* descricao;
        std::string bytes, linha1, linha2;
    };
    // Literals are split where a hex escape would otherwise swallow the next letter.
    const std::vector<Caso> casos = {
        {"LF", "URL=http://s/q\nVERSAO=2.5.1\n", "URL=http://s/q", "VERSAO=2.5.1"},
        {"CR LF", "URL=http://s/q\r\nVERSAO=2.5.1\r\n", "URL=http://s/q", "VERSAO=2.5.1"},
        {"lone CR dropped", "ab\rcd\nef\rgh\n", "abcd", "efgh"},
        {"CR CR LF", "ab\r\r\ncd", "ab", "cd"},
        {"CR at end of file", "ab\ncd\r", "ab", "cd"},
        {"no final newline", "abc\ndef", "abc", "def"},
        {"missing second line", "abc\n", "abc", ""},
        {"single line without newline", "abc", "abc", ""},
        {"empty file", "", "", ""},
        {"empty first line", "\ndef\n", "", "def"},
        {"only two lines read", "a\nb\nc\n", "a", "b"},
        {"spaces kept", "  a b \n\t c  \n", "  a b ", "\t c  "},
        {"Ctrl-Z ends line 1", "abc\x1a\ndef\n", "abc", ""},
        {"Ctrl-Z mid line 2",
         "abc\nde\x1a"
         "fg\nhi",
         "abc", "de"},
        {"Ctrl-Z first byte",
         "\x1a"
         "abc\ndef",
         "", ""},
        {"first Ctrl-Z wins",
         "ab\x1a"
         "c\nd\x1a"
         "e",
         "ab", ""},
        {"UTF-8 BOM kept",
         "\xEF\xBB\xBF"
         "URL=x\nV",
         "\xEF\xBB\xBF"
         "URL=x",
         "V"},
        {"8-bit and NUL bytes kept", "vers\xe3o\0x\ny"s, "vers\xe3o\0x"s, "y"},
    };
    // The row with a NUL relies on the s suffix of its literals; without it the string would be
    // built from a char pointer and end at the NUL, and the row would no longer test that the byte
    // is kept.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        const uRegras::LinhasVersao linhas = uRegras::PrimeirasDuasLinhas(c.bytes);
        EXPECT_EQ(linhas.sLinha1, c.linha1);
        EXPECT_EQ(linhas.sLinha2, c.linha2);
    }
}

TEST(Regras, LocalDownload) {
    struct Caso {
        std::wstring linha1, local;
    };
    const std::vector<Caso> casos = {
        {L"URL=HTTP://Servidor.COM/Quarvo/Update", L"http://servidor.com/quarvo/update"},
        {L"URL= http://S/a ", L" http://s/a "},
        {L"abcde", L"e"},
        {L"abcd", L""},
        {L"abc", L""},
        {L"", L""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha1);
        EXPECT_EQ(uRegras::LocalDownload(c.linha1), c.local);
    }
}

// The same blind cut as for the address, but of seven characters, the length of "VERSAO=":
// "abcdefgh" gives "h", and a line of seven or fewer gives an empty version. Case and blanks are
// kept here, unlike in the address, since this text is also what the user is shown; the
// lower-casing comes when the installer is named.
TEST(Regras, TextoVersao) {
    struct Caso {
        std::wstring linha2, versao;
    };
    const std::vector<Caso> casos = {
        {L"VERSAO=2.5.1B", L"2.5.1B"},
        {L"VERSAO= 2.5 Beta ", L" 2.5 Beta "},
        {L"abcdefgh", L"h"},
        {L"VERSAO=", L""},
        {L"abc", L""},
        {L"", L""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha2);
        EXPECT_EQ(uRegras::TextoVersao(c.linha2), c.versao);
    }
}

// Stem and version are joined, each dot becomes an underscore, the whole is lower-cased and ".exe"
// is added last, so that its own dot survives. "Quarvo." with "2.5.1" gives "quarvo_2_5_1.exe":
// the first underscore is the dot left at the end of the stem, which is why an empty stem gives
// "2_5.exe" with nothing in front. Repeated dots are not merged, so "2..5." becomes "2__5_".
TEST(Regras, NomeInstalador) {
    struct Caso {
        std::wstring radical, versao, nome;
    };
    const std::vector<Caso> casos = {
        {L"Quarvo.", L"2.5.1", L"quarvo_2_5_1.exe"},
        {L"Quarvo.", L"10.0.3.12", L"quarvo_10_0_3_12.exe"},
        {L"Quarvo.", L"2.5.1B", L"quarvo_2_5_1b.exe"},
        {L"QUARVO.", L"2..5.", L"quarvo_2__5_.exe"},
        {L"", L"2.5", L"2_5.exe"},
        {L"Quarvo.", L"", L"quarvo_.exe"},
        {L"", L"", L".exe"},
    };
    for (const Caso& c : casos) {
        // Two inputs make the name, so the trace shows both; the version alone would not tell
        // apart the two rows whose version is empty.
        SCOPED_TRACE(c.radical + L" + " + c.versao);
        EXPECT_EQ(uRegras::NomeInstalador(c.radical, c.versao), c.nome);
    }
}

TEST(Regras, UrlInstalador) {
    struct Caso {
        std::wstring local, url;
    };
    // One fixed installer name serves all the rows, so the address alone decides the result. The
    // name does not contain "update_qvo.exe", so a row that takes the wrong branch shows at once.
    const std::wstring nome = L"quarvo_2_5_1.exe";
    const std::vector<Caso> casos = {
        {L"http://s/quarvo", L"http://s/quarvo/quarvo_2_5_1.exe"},
        {L"http://s/quarvo/", L"http://s/quarvo//quarvo_2_5_1.exe"},
        {L"", L"/quarvo_2_5_1.exe"},
        {L"http://s/update_qvo.exe", L"http://s/update_qvo.exe"},
        {L"update_qvo.exe", L"update_qvo.exe"},
        {L"http://s/update_qvo.exe?v=2", L"http://s/update_qvo.exe?v=2"},
        {L"http://s/update_qvo.exe/pasta", L"http://s/update_qvo.exe/pasta"},
        {L"http://s/update_qvo.ex", L"http://s/update_qvo.ex/quarvo_2_5_1.exe"},
        // Compared as given: callers pass it already lower-cased by LocalDownload.
        {L"http://s/UPDATE_QVO.EXE", L"http://s/UPDATE_QVO.EXE/quarvo_2_5_1.exe"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.local);
        EXPECT_EQ(uRegras::UrlInstalador(c.local, nome), c.url);
    }
}

TEST(Regras, DoArquivoDeVersaoAOferta) {
    struct Caso {
        std::string arquivoVersao;
        std::wstring local, versao, nome, url;
    };
    // Line bytes here are ASCII, so widening them byte by byte is what the client's decoding
    // gives.
    const std::vector<Caso> casos = {
        {"URL=HTTP://S/Quarvo/UPDATE_QVO.EXE\r\nVERSAO=2.5.1B\r\n", L"http://s/quarvo/update_qvo.exe",
         L"2.5.1B", L"quarvo_2_5_1b.exe", L"http://s/quarvo/update_qvo.exe"},
        {"URL=HTTP://S/Quarvo\r\nVERSAO=2.5.1B\r\n", L"http://s/quarvo", L"2.5.1B", L"quarvo_2_5_1b.exe",
         L"http://s/quarvo/quarvo_2_5_1b.exe"},
        // A label of another length shifts the value: the client skips without looking.
        {"LOCAL=http://s\nVER=2.5\n", L"l=http://s", L"", L"quarvo_.exe", L"l=http://s/quarvo_.exe"},
        {"URL=http://s", L"http://s", L"", L"quarvo_.exe", L"http://s/quarvo_.exe"},
        {"", L"", L"", L"quarvo_.exe", L"/quarvo_.exe"},
        {"URL=http://s\nVERSAO=..\\..\\x", L"http://s", L"..\\..\\x", L"quarvo___\\__\\x.exe",
         L"http://s/quarvo___\\__\\x.exe"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivoVersao);
        const uRegras::LinhasVersao linhas = uRegras::PrimeirasDuasLinhas(c.arquivoVersao);
        const std::wstring linha1(linhas.sLinha1.begin(), linhas.sLinha1.end());
        const std::wstring linha2(linhas.sLinha2.begin(), linhas.sLinha2.end());
        // LerOferta takes the stem, not the program's file name. Passing "Quarvo.exe" itself would
        // carry "exe" into the installer's name. A hostile-looking version such as "..\..\x" is
        // still turned into a name here; refusing it is the job of the later check on the version,
        // not of this step.
        const uRegras::OfertaVersao oferta =
            uRegras::LerOferta(linha1, linha2, uRegras::Radical(L"Quarvo.exe"));
        // The offer carries the two source lines unchanged beside the values derived from them, so
        // the original wording stays at hand after the address has been cut and lower-cased.
        EXPECT_EQ(oferta.sLinha1, linha1);
        EXPECT_EQ(oferta.sLinha2, linha2);
        EXPECT_EQ(oferta.sLocal, c.local);
        EXPECT_EQ(oferta.sVersao, c.versao);
        EXPECT_EQ(oferta.sNomeInstalador, c.nome);
        EXPECT_EQ(oferta.sUrlInstalador, c.url);
    }
}

// Each refused character is tried alone, inside a name and at its end. The three places matter: a
// check that looked only at the first character would pass the first case, and one that stopped at
// a NUL would accept "quarvo.exe" followed by one.
TEST(Regras, NomeArquivoSimplesRecusaCaracteres) {
    // The s suffix makes the first piece a std::wstring, so each + appends one character. The NUL
    // has to be added this way, since inside a plain literal it would end the text. The controls
    // are samples with both ends of their range, 0x01 and 0x1F, plus DEL at 0x7F.
    const std::wstring recusados =
        L"\\/:*?\"<>|"s + L'\0' + L'\x01' + L'\t' + L'\n' + L'\r' + L'\x1f' + L'\x7f';
    for (const wchar_t c : recusados) {
        // Traced as a number because most of these are controls that would not show, or would
        // break the message.
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_FALSE(uRegras::NomeArquivoSimples(std::wstring(1, c)));
        EXPECT_FALSE(uRegras::NomeArquivoSimples(L"quarvo" + std::wstring(1, c) + L"2.exe"));
        EXPECT_FALSE(uRegras::NomeArquivoSimples(L"quarvo.exe" + std::wstring(1, c)));
    }
}

// More than one reason can apply to the same version, and the rows fix which is reported: refused
// characters first, then a version that is too long, then a path that does not fit. So a version
// that is both over its bound and full of path characters gives Caracteres, and a long version
// with a long program name gives LongaDemais.
TEST(Regras, VersaoQueNaoNomeiaUmInstaladorERecusada) {
    const std::wstring pasta = L"C:\\ZVR\\Atualizacoes\\";
    struct Caso {
        const char* nome;
        std::wstring versao;
        std::wstring pasta;
        uRegras::VersaoRecusada esperado;
        // Rows that leave this out use the ordinary stem; it is set only where the program's own
        // name has to use up the room in the path.
        std::wstring radical = L"Quarvo.";
    };
    const std::wstring longa(uRegras::kMaiorVersao, L'9');
    // The lengths are chosen around a path of 259 characters. The folder takes 20. A stem of 230
    // with "2.5.1" and ".exe" makes a name of 239, and 20 + 239 = 259 still fits. A stem of 237
    // makes 246, and 266 does not. The folder of 254 leaves no room even for the 16 characters of
    // "quarvo_2_5_1.exe".
    const std::vector<Caso> casos = {
        {"comum", L"2.5.1", pasta, uRegras::VersaoRecusada::Nenhuma},
        {"no limite", longa, pasta, uRegras::VersaoRecusada::Nenhuma},
        {"um acima do limite", longa + L"9", pasta, uRegras::VersaoRecusada::LongaDemais},
        {"dez mil caracteres", std::wstring(10000, L'1'), pasta, uRegras::VersaoRecusada::LongaDemais},
        // A version within its bound whose path does not fit: the name of the program and the
        // folder leave it no room.
        {"caminho além do MAX_PATH", L"2.5.1", L"C:\\" + std::wstring(250, L'p') + L"\\",
         uRegras::VersaoRecusada::ProgramaLongo},
        {"FILE de 240 caracteres", L"2.5.1", pasta, uRegras::VersaoRecusada::ProgramaLongo,
         std::wstring(236, L'q') + L"."},
        {"FILE de 233 caracteres, que deixa lugar à versão", L"2.5.1", pasta,
         uRegras::VersaoRecusada::Nenhuma, std::wstring(229, L'q') + L"."},
        {"versão longa vence o FILE longo", longa + L"9", pasta, uRegras::VersaoRecusada::LongaDemais,
         std::wstring(236, L'q') + L"."},
        {"caracteres de caminho vencem o tamanho", L"..\\" + longa, pasta,
         uRegras::VersaoRecusada::Caracteres},
        {"barra", L"2/5", pasta, uRegras::VersaoRecusada::Caracteres},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The installer's name is built by the real function and not written into the rows, so the
        // check sees the same length the program would.
        const std::wstring instalador = uRegras::NomeInstalador(c.radical, c.versao);
        EXPECT_EQ(uRegras::AvaliarVersao(c.versao, instalador, c.pasta), c.esperado);
    }
}

// Two limits apply at once. The folder is 7 characters long, so names of 252 and 253 land on 259
// and 260 while both are under 255: here the total decides. MAX_PATH is 260 with the closing NUL,
// which leaves 259 for the text.
TEST(Regras, CaminhoCabe) {
    const std::wstring base = L"C:\\ZVR\\";
    EXPECT_TRUE(uRegras::CaminhoCabe(base, std::wstring(252, L'a')));   // 259 in all
    EXPECT_FALSE(uRegras::CaminhoCabe(base, std::wstring(253, L'a')));  // 260
    // With no folder both totals are well below 260, so only the limit on a single name, 255
    // characters, can tell these two apart.
    EXPECT_TRUE(uRegras::CaminhoCabe(L"", std::wstring(255, L'a')));
    EXPECT_FALSE(uRegras::CaminhoCabe(L"", std::wstring(256, L'a')));  // one name of a path
}

// The complement of the refused characters: what must still pass. Blank and tilde are the first
// and last printable ASCII characters, next to the controls on one side and DEL on the other. "."
// and ".." are refused because they name folders, but only as the whole name: "..a" and ".exe" are
// ordinary files.
TEST(Regras, NomeArquivoSimples) {
    struct Caso {
        std::wstring nome;
        bool simples;
    };
    const std::vector<Caso> casos = {
        {L"quarvo_2_5_1b.exe", true},
        {L"Quarvo.exe", true},
        {L"a", true},
        {L" ~", true},
        {L"nome com espaços.exe", true},
        {L"ação.v2.exe", true},
        {L".exe", true},
        {L"..a", true},
        {L"", false},
        {L".", false},
        {L"..", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(uRegras::NomeArquivoSimples(c.nome), c.simples);
    }
}

TEST(Textos, TextoPergunta) {
    // The version between two fixed parts, the breaks bare CRs as users have always seen them.
    const std::wstring inicio = L"Existe uma nova versão do Sistema disponível para download.\r\rVersão: ";
    const std::wstring fim = L"\r\rDeseja atualizar agora?";
    // The list holds pointers to literals and each turn builds its own std::wstring from one,
    // which is why the loop variable is a value and not a reference to an element.
    for (const std::wstring versao : {L"2.5.1B", L"", L" 2.5 Beta ", L"10.0.3.12"}) {
        SCOPED_TRACE(testing::PrintToString(versao));
        const std::wstring texto = uTextos::TextoPergunta(versao);
        EXPECT_EQ(texto, inicio + versao + fim);
        // Two breaks stand before "Versão:" and two before the question. The count and the search
        // for LF would catch a change to CR LF even if the expected text above were changed along
        // with it.
        EXPECT_EQ(std::count(texto.begin(), texto.end(), L'\r'), 4);
        EXPECT_EQ(texto.find(L'\n'), std::wstring::npos);
    }
}

// Zero is the answer for anything unusable, which works because the accepted range is 1 to 3600.
// Only ASCII digits count: no sign, blank, unit or exponent, and no digits of another script.
// Leading zeros are allowed, so "0090" is 90, while 3601 gives 0 and is not cut down to 3600.
TEST(Regras, TempoLimite) {
    struct Caso {
        std::wstring valor;
        std::uint32_t segundos;
    };
    const std::vector<Caso> casos = {
        {L"1", 1},    {L"30", 30},   {L"0090", 90}, {L"3600", 3600}, {L"0", 0},   {L"3601", 0},
        {L"9999", 0}, {L"10000", 0}, {L"", 0},      {L" 30", 0},     {L"30 ", 0}, {L"30s", 0},
        {L"-5", 0},   {L"+5", 0},    {L"1e3", 0},   {L"٣٠", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.valor.begin(), c.valor.end()));
        EXPECT_EQ(uRegras::TempoLimite(c.valor), c.segundos);
    }
}

// Returns the characters at fault, each once and in the order they first appear. In "..\2/5\x" the
// backslash is met twice but listed once, before the slash; the dots are not listed at all.
TEST(Regras, CaracteresRecusados) {
    EXPECT_EQ(uRegras::CaracteresRecusados(L"2.5.1"), L"");
    EXPECT_EQ(uRegras::CaracteresRecusados(L"..\\2/5\\x"), L"\\/");
    EXPECT_EQ(uRegras::CaracteresRecusados(L"2:5?"), L":?");
}

TEST(Regras, SoEnderecosHttpEHttpsSaoBaixados) {
    struct Caso {
        std::wstring local;
        bool permitido;
    };
    const std::vector<Caso> casos = {
        {L"http://atualizacao.example.com.br/quarvo", true},
        {L"https://atualizacao.example.com.br/quarvo", true},
        {L"HTTPS://Atualizacao.example.com.br/UPDATE_QVO.EXE", true},  // the fixed-file form, any case
        {L"http://x/update_qvo.exe", true},
        {L"", false},
        {L"file:///c:/zvr/quarvo_2_5_1.exe", false},
        {L"c:\\zvr\\instaladores", false},
        {L"\\\\servidor\\pasta", false},
        {L"//servidor/pasta", false},
        {L"ftp://servidor/pasta", false},
        {L"http:/servidor", false},
        {L" http://servidor", false},  // no trimming: the client would not trim either
        {L"httpx://servidor", false},
        {L"https:", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.local));
        EXPECT_EQ(uRegras::LocalDownloadPermitido(c.local), c.permitido);
    }
}

TEST(Regras, VersaoOferecidaEADoInstalador) {
    using uRegras::ConcordanciaVersao;
    // temProduto is separate from the text so that a row can tell a missing ProductVersion from
    // one that is present but empty.
    auto fixa = [](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                   std::wstring sProduto = L"", bool temProduto = false) {
        uRegras::VersaoDoInstalador v;
        v.temFixa = true;
        v.fixa[0] = a, v.fixa[1] = b, v.fixa[2] = c, v.fixa[3] = d;
        v.temProduto = temProduto;
        v.sProduto = std::move(sProduto);
        return v;
    };
    // An installer with a ProductVersion and no fixed version. Against it "v2.5.1" disagrees and
    // does not give SemRecurso: one resource is enough to bind the offer.
    uRegras::VersaoDoInstalador soProduto;
    soProduto.temProduto = true;
    soProduto.sProduto = L"2024.10 Beta";
    struct Caso {
        std::wstring versao;
        uRegras::VersaoDoInstalador instalador;
        ConcordanciaVersao esperado;
    };
    const std::vector<Caso> casos = {
        {L"2.5.1", fixa(2, 5, 1, 0), ConcordanciaVersao::Concorda},
        {L"2.5.1.0", fixa(2, 5, 1, 0), ConcordanciaVersao::Concorda},
        {L"2", fixa(2, 0, 0, 0), ConcordanciaVersao::Concorda},
        {L"02.005.1", fixa(2, 5, 1, 0), ConcordanciaVersao::Concorda},  // a number, not a text
        // The whole text, not its leading number only.
        {L"2.5.1B", fixa(2, 5, 1, 0), ConcordanciaVersao::Discorda},
        {L"2.5.1 (beta)", fixa(2, 5, 1, 0), ConcordanciaVersao::Discorda},
        {L"2.5.1 qualquer coisa", fixa(2, 5, 1, 0), ConcordanciaVersao::Discorda},
        {L"2.5.", fixa(2, 5, 0, 0), ConcordanciaVersao::Discorda},
        {L"2.5.1 ", fixa(2, 5, 1, 0), ConcordanciaVersao::Discorda},
        {L"10.0.3.12", fixa(10, 0, 3, 12), ConcordanciaVersao::Concorda},
        {L"65535.0", fixa(65535, 0, 0, 0), ConcordanciaVersao::Concorda},
        {L"7.0", fixa(6, 9, 0, 0), ConcordanciaVersao::Discorda},
        {L"2.5.1", fixa(2, 5, 1, 1), ConcordanciaVersao::Discorda},
        {L"2.5.1", fixa(2, 5, 0, 0), ConcordanciaVersao::Discorda},
        {L"2.5.1.0.0", fixa(2, 5, 1, 0), ConcordanciaVersao::Discorda},  // five parts never fit in four
        {L"65536", fixa(0, 0, 0, 0), ConcordanciaVersao::Discorda},      // nor a part past 16 bits
        {L"99999999999999999999", fixa(0, 0, 0, 0), ConcordanciaVersao::Discorda},
        // Or the whole text equals ProductVersion, case aside, whatever the fixed version says.
        {L"2024.10 beta", fixa(24, 10, 0, 0, L"2024.10 Beta", true), ConcordanciaVersao::Concorda},
        {L"2024.10 BETA", soProduto, ConcordanciaVersao::Concorda},
        {L"2024.10", soProduto, ConcordanciaVersao::Discorda},
        {L"2024.10", fixa(24, 10, 0, 0, L"2024.10 Beta", true), ConcordanciaVersao::Discorda},
        // Nothing to compare: passes, and the caller logs it.
        {L"2.5.1", uRegras::VersaoDoInstalador{}, ConcordanciaVersao::SemRecurso},
        // An optional "v" before the number; a text without a leading number is bound all the
        // same: it disagrees unless it is the ProductVersion.
        {L"v2.5.1", fixa(2, 5, 1, 0), ConcordanciaVersao::Concorda},
        {L"V2.5", fixa(2, 5, 0, 0), ConcordanciaVersao::Concorda},
        {L"v9", fixa(6, 9, 0, 0), ConcordanciaVersao::Discorda},
        {L"v2.5.1", fixa(6, 9, 0, 0), ConcordanciaVersao::Discorda},
        {L"vv2.5.1", fixa(2, 5, 1, 0), ConcordanciaVersao::Discorda},
        {L"v", fixa(0, 0, 0, 0), ConcordanciaVersao::Discorda},
        {L".5", fixa(0, 5, 0, 0), ConcordanciaVersao::Discorda},
        {L" 2.5.1", fixa(2, 5, 1, 0), ConcordanciaVersao::Discorda},
        {L"beta", fixa(0, 0, 0, 0), ConcordanciaVersao::Discorda},
        {L"beta", fixa(6, 9, 0, 0, L"Beta", true), ConcordanciaVersao::Concorda},
        {L"v2.5.1", soProduto, ConcordanciaVersao::Discorda},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.versao) + " " +
                     testing::PrintToString(uRegras::DescreverVersaoInstalador(c.instalador)));
        EXPECT_EQ(uRegras::CompararVersaoInstalador(c.versao, c.instalador), c.esperado);
    }
    // The description prints all four parts, zeros included, and adds ProductVersion in quotes, so
    // both values that were compared can be seen in one line.
    EXPECT_EQ(uRegras::DescreverVersaoInstalador(fixa(2, 5, 1, 0, L"2.5.1", true)),
              L"2.5.1.0 (ProductVersion \"2.5.1\")");
}

TEST(Regras, ControlesDoServidorSaemEscapados) {
    struct Caso {
        std::wstring entrada, saida;
    };
    const std::vector<Caso> casos = {
        {L"2.5.1", L"2.5.1"},
        {L"a\r\nb", L"a\\x0d\\x0ab"},
        {std::wstring(L"a\0b", 3), L"a\\x00b"},
        {L"\x1b[31mvermelho", L"\\x1b[31mvermelho"},
        {L"\x7f\x80\x9f\xa0", L"\\x7f\\x80\\x9f\xa0"},  // DEL and C1; NBSP is text
        {L"a\x2028"
         L"b\x2029",
         L"a\\u2028b\\u2029"},
        {L"Versão ação", L"Versão ação"},
        // A backslash that could start an escape is doubled: the text "\x0a" cannot pass for
        // an escaped line break; a path's stay single.
        {L"C:\\ZVR\\Atualizacoes\\", L"C:\\ZVR\\Atualizacoes\\"},
        {L"C:\\ZVR\\update.ini C:\\users\\x C:\\xy", L"C:\\ZVR\\update.ini C:\\users\\x C:\\xy"},
        {L"a\\x0ab", L"a\\\\x0ab"},
        {L"a\\xFF", L"a\\\\xFF"},
        {L"a\\u2028", L"a\\\\u2028"},
        {L"a\\u202", L"a\\u202"},
        {L"\\\n", L"\\\\\\x0a"},
        {L"\\\\x0a", L"\\\\\\\\x0a"},
        {L"\\\\server\\share", L"\\\\\\server\\share"},
        {L"\\\x202e", L"\\\\\\u202e"},
        {L"fim\\", L"fim\\"},
        // Bidirectional controls, which would show the text in another order; their
        // neighbours (marks, joiners) are left as text.
        {L"a\x202e"
         L"b\x2066"
         L"c\x2069"
         L"d\x202a",
         L"a\\u202eb\\u2066c\\u2069d\\u202a"},
        {L"\x2029\x202f\x2065\x206a\x200f", L"\\u2029\x202f\x2065\x206a\x200f"},
    };
    // Read back as the comment says, every escaped text gives the text it came from.
    auto ler = [](const std::wstring& s) {
        std::wstring r;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // A doubled backslash has to be recognised before the escapes. Otherwise in "\\x0a"
            // the second backslash would start an escape and yield a line break where the original
            // text had a backslash.
            if (s[i] == L'\\' && i + 1 < s.size() && s[i + 1] == L'\\') {
                r += L'\\';
                ++i;
            } else if (s[i] == L'\\' && i + 1 < s.size() && (s[i + 1] == L'x' || s[i + 1] == L'u') &&
                       s.size() - i - 2 >= (s[i + 1] == L'x' ? 2u : 4u) &&
                       std::all_of(
                           s.begin() + static_cast<std::ptrdiff_t>(i + 2),
                           s.begin() + static_cast<std::ptrdiff_t>(i + 2 + (s[i + 1] == L'x' ? 2 : 4)),
                           [](wchar_t h) { return std::iswxdigit(h) != 0; })) {
                const std::size_t n = s[i + 1] == L'x' ? 2 : 4;
                r += static_cast<wchar_t>(std::stoul(std::wstring(s.substr(i + 2, n)), nullptr, 16));
                // Moves to the last digit, and the loop's own step goes past it: for "\x0a" at
                // index 0, i becomes 3 and then 4.
                i += 1 + n;
            } else {
                // A backslash that begins neither form arrives here and stands for itself, as in
                // "C:\ZVR".
                r += s[i];
            }
        }
        return r;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.entrada));
        EXPECT_EQ(uRegras::EscaparControles(c.entrada), c.saida);
        // The round trip proves that no two inputs in the table are confused by their escaped
        // form. It also checks the expected texts themselves: a wrong one that matched a wrong
        // result would not read back.
        EXPECT_EQ(ler(uRegras::EscaparControles(c.entrada)), c.entrada);
    }
}

}  // namespace
