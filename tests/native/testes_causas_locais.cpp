// Unit tests of a local failure's cause and text, and of the name of the computer's lock.
#include "update/uCausasLocais.h"
#include "update/uRegras.h"
#include "update/uTextos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a table of Windows error codes through uCausasLocais and compares the cause and the message
// built for each one. DoCodigo sorts the code, while Texto takes the whole failure (code, system
// message, file, bytes needed, bytes free) and Contem looks for fragments of the result, so
// wording outside the fragments may change freely. The last test compares lock names from uRegras.
// The tests share no state and may run in any order.
bool Contem(const std::wstring& sTexto, const std::wstring& sTrecho) {
    return sTexto.find(sTrecho) != std::wstring::npos;
}

TEST(CausasLocais, CadaCodigoDizACausaEOQueFazer) {
    using uCausasLocais::Causa;
    struct Caso {
        std::uint32_t codigo;
        Causa causa;
        std::vector<std::wstring> trechos;  // what the box must say
    };
    // Some rows expect the full path and others only the folder, which Texto must cut from it
    // without the last backslash: "C:\ZVR\Atualizacoes." ends the sentence right there.
    const std::wstring sArquivo = L"C:\\ZVR\\Atualizacoes\\quarvo_2_5_1.exe";
    const std::vector<Caso> casos = {
        {112, Causa::DiscoCheio, {L"disco ficou cheio", L"C:\\ZVR\\Atualizacoes.", L"Libere espaço"}},
        {39, Causa::DiscoCheio, {L"disco ficou cheio"}},
        {1295, Causa::DiscoCheio, {L"Libere espaço"}},
        {32, Causa::EmUso, {sArquivo, L"em uso por outro programa", L"Feche o programa"}},
        {33, Causa::EmUso, {L"em uso por outro programa"}},
        {1224, Causa::EmUso, {L"em uso por outro programa"}},
        {5, Causa::AcessoNegado, {sArquivo, L"não tem permissão para gravar", L"administrador"}},
        {19, Causa::AcessoNegado, {L"não tem permissão"}},
        {3, Causa::Caminho, {L"Não foi possível usar a pasta C:\\ZVR\\Atualizacoes para baixar"}},
        {206, Causa::Caminho, {L"Não foi possível usar a pasta"}},
        {1117, Causa::Outra, {sArquivo, L"neste computador: o texto do sistema."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(uCausasLocais::DoCodigo(c.codigo), c.causa);
        // The system's message goes in with no full stop, yet the row for 1117 expects one after
        // it, so Texto adds it.
        const std::wstring sTexto = uCausasLocais::Texto({c.codigo, L"o texto do sistema", sArquivo, 0, 0});
        for (const std::wstring& sTrecho : c.trechos) EXPECT_TRUE(Contem(sTexto, sTrecho)) << sTexto;
        // None of them sends the user to the network.
        EXPECT_FALSE(Contem(sTexto, L"internet")) << sTexto;
    }
}

TEST(CausasLocais, DiscoPequenoDemaisDizQuantoPrecisaEQuantoHa) {
    // One byte over 5 MB still reads "5,0 MB", and 900 * 1024 reads "900 KB".
    const std::wstring sTexto =
        uCausasLocais::Texto({112, L"", L"C:\\ZVR\\Atualizacoes\\q.exe", 5 * 1024 * 1024 + 1, 900 * 1024});
    EXPECT_TRUE(
        Contem(sTexto, L"precisa de 5,0 MB na pasta C:\\ZVR\\Atualizacoes, e o disco tem 900 KB livres"))
        << sTexto;
}

TEST(CausasLocais, ATravaTemUmNomePorPastaEmQualquerGrafia) {
    // Backslashes become slashes and the letters upper case. "Global\" is seven characters, hence
    // the search from position 7 below.
    EXPECT_EQ(uRegras::NomeDaExclusao(L"C:\\ZVR\\"), L"Global\\ZVRUpdate C:/ZVR/");
    EXPECT_EQ(uRegras::NomeDaExclusao(L"c:\\zvr\\"), uRegras::NomeDaExclusao(L"C:\\ZVR\\"));
    EXPECT_NE(uRegras::NomeDaExclusao(L"D:\\ZVR\\"), uRegras::NomeDaExclusao(L"C:\\ZVR\\"));
    // Past its namespace, a kernel object's name holds no "\".
    EXPECT_EQ(uRegras::NomeDaExclusao(L"C:\\A\\B\\").find(L'\\', 7), std::wstring::npos);
}

}  // namespace
