// The message boxes, the default error report, INI reading and shell opening, against
// real Win32 under wine. A box is shown on the test's main thread, as the program does,
// while a second thread reads it from the screen and presses a button.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Funcoes.h"
#include "platform/janelas/Aplicacao.h"
#include "support/Ambiente.h"
#include "support/PastaTemporaria.h"
#include "support/CaixaMensagem.h"

namespace {

// Runs mostrar (which blocks in a message box) while another thread reads the box and
// presses idBotao. A box without that button gets its first button pressed instead, so
// that a wrong box fails the test rather than hanging it.
std::optional<teste::CaixaMensagem> LerEResponder(const std::function<void()>& mostrar, int idBotao,
                                                  DWORD esperaMs = 10000) {
    std::optional<teste::CaixaMensagem> lida;
    std::thread leitor([&lida, idBotao, esperaMs] {
        lida = teste::EsperarCaixa(::GetCurrentProcessId(), esperaMs);
        if (!lida) return;
        const auto& botoes = lida->botoes;
        const bool tem = std::find(botoes.begin(), botoes.end(), idBotao) != botoes.end();
        const int botao = tem ? idBotao : (botoes.empty() ? IDOK : botoes.front());
        // A click posted before the box takes input can be lost: press again until it goes.
        for (int i = 0; i < 20 && ::IsWindow(lida->hwnd); ++i) {
            teste::Responder(*lida, botao);
            ::Sleep(250);
        }
    });
    try {
        mostrar();
    } catch (...) {
        leitor.join();
        throw;
    }
    leitor.join();
    return lida;
}

enum class Rotina { Pergunta, Informacao, Erro };

struct CasoCaixa {
    const char* sNome;
    Rotina rotina;
    const wchar_t* sPadrao;  // Pergunta only
    std::wstring sTexto;
    int resposta;
    // What the box must look like, and what Pergunta must return.
    std::wstring sTitulo;
    std::vector<int> botoes;
    int padrao;
    std::wstring sIcone;
    std::optional<bool> resultado;
};

TEST(Caixas, TituloTextoBotoesIconeEResposta) {
    const std::wstring sPergunta = L"Pergunta...";
    const std::vector<int> simNao{IDYES, IDNO};
    const std::vector<int> ok{IDOK};
    const CasoCaixa casos[] = {
        {"S, Sim", Rotina::Pergunta, L"S", L"Deseja atualizar agora?", IDYES, sPergunta, simNao, IDYES,
         L"pergunta", true},
        {"s minusculo, Nao", Rotina::Pergunta, L"s", L"Versão 2.0 disponível.\r\nDeseja atualizar agora?",
         IDNO, sPergunta, simNao, IDYES, L"pergunta", false},
        {"N, Sim", Rotina::Pergunta, L"N", L"Continuar?", IDYES, sPergunta, simNao, IDNO, L"pergunta", true},
        {"n minusculo, Nao", Rotina::Pergunta, L"n", L"Linha 1\rLinha 2", IDNO, sPergunta, simNao, IDNO,
         L"pergunta", false},
        {"Informacao", Rotina::Informacao, nullptr, L"Sistema atualizado!\r\n\r\nVersão 1.2", IDOK,
         L"Informação...", ok, IDOK, L"informacao", std::nullopt},
        {"Erro", Rotina::Erro, nullptr, L"Arquivo de configuração não encontrado", IDOK, L"Erro...", ok, IDOK,
         L"erro", std::nullopt},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sNome);
        std::optional<bool> resultado;
        const auto caixa = LerEResponder(
            [&] {
                switch (caso.rotina) {
                    case Rotina::Pergunta:
                        resultado = Funcoes::Pergunta(caso.sTexto, caso.sPadrao);
                        break;
                    case Rotina::Informacao:
                        Funcoes::Informacao(caso.sTexto);
                        break;
                    case Rotina::Erro:
                        Funcoes::Erro(caso.sTexto);
                        break;
                }
            },
            caso.resposta);
        ASSERT_TRUE(caixa.has_value()) << "no message box appeared";
        EXPECT_EQ(caixa->sTitulo, caso.sTitulo);
        EXPECT_EQ(caixa->sTexto, caso.sTexto);
        EXPECT_EQ(caixa->botoes, caso.botoes);
        EXPECT_EQ(caixa->padrao, caso.padrao);
        EXPECT_EQ(caixa->sIcone, caso.sIcone);
        EXPECT_EQ(resultado, caso.resultado);
    }
}

TEST(Caixas, RelatorioDeErroPadraoPoeOPontoFinalSoAcimaDoPonto) {
    const struct {
        std::wstring sMensagem;
        std::wstring sMostrada;
    } casos[] = {
        {L"abc", L"abc."},
        {L"abc.", L"abc."},
        {L"abc!", L"abc!"},  // '!' is below '.'
        {L"abc)", L"abc)"},
        {L"abc-", L"abc-"},   // just below '.'
        {L"abc/", L"abc/."},  // just above '.'
        {L"x9", L"x9."},
        {L"Falha na transferência", L"Falha na transferência."},
        {L"Não foi possível baixar (código 0x800C0008)", L"Não foi possível baixar (código 0x800C0008)"},
        {L"", L""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(teste::Utf8(L"\"" + caso.sMensagem + L"\""));
        const auto caixa =
            LerEResponder([&] { plataforma::Application.ShowException(caso.sMensagem); }, IDOK);
        ASSERT_TRUE(caixa.has_value()) << "no message box appeared";
        EXPECT_EQ(caixa->sTitulo, L"ZVRUpdate");
        EXPECT_EQ(caixa->sTexto, caso.sMostrada);
        EXPECT_EQ(caixa->botoes, std::vector<int>{IDOK});
        EXPECT_EQ(caixa->sIcone, L"erro");
    }
}

using LerIni = teste::PastaTemporaria;

TEST_F(LerIni, ValoresDoArquivoReal) {
    // Not a repeating pattern, so a cut anywhere but at 2047 shows.
    std::string sLongo;
    for (int i = 0; sLongo.size() < 3000; ++i) sLongo += std::to_string(i) + ",";
    sLongo.resize(3000);
    const std::wstring sArquivo = sPasta + L"update.ini";
    teste::EscreverArquivo(sArquivo,
                           "[OUTRA]\r\n"
                           "HOST=http://errado/\r\n"
                           "[UPDATE]\r\n"
                           "HOST=http://192.168.0.10/atualizacoes/\r\n"
                           "FILE=Quarvo.exe\r\n"
                           "ESPACOS=Meu Programa  Novo\r\n"
                           "LONGO=" +
                               sLongo + "\r\n");
    const std::wstring sLongoW(sLongo.begin(), sLongo.end());

    const struct {
        std::wstring sArquivo, sSecao, sChave, sEsperado;
    } casos[] = {
        {sArquivo, L"update", L"host", L"http://192.168.0.10/atualizacoes/"},
        {sArquivo, L"Update", L"File", L"Quarvo.exe"},
        {sArquivo, L"UPDATE", L"FILE", L"Quarvo.exe"},
        {sArquivo, L"outra", L"host", L"http://errado/"},
        {sArquivo, L"update", L"espacos", L"Meu Programa  Novo"},
        {sArquivo, L"update", L"longo", sLongoW.substr(0, 2047)},
        {sArquivo, L"update", L"naoexiste", L""},
        {sArquivo, L"naoexiste", L"host", L""},
        {sPasta + L"naoexiste.ini", L"update", L"host", L""},
        {sPasta + L"pasta-que-nao-existe\\update.ini", L"update", L"host", L""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(teste::Utf8(caso.sArquivo + L" [" + caso.sSecao + L"] " + caso.sChave));
        std::wstring sValor = L"(exception)";
        EXPECT_NO_THROW(sValor = Funcoes::LerIni(caso.sArquivo, caso.sSecao, caso.sChave));
        EXPECT_EQ(sValor, caso.sEsperado);
    }
}

using Executar = teste::PastaTemporaria;

TEST_F(Executar, AbreOArquivoComOsParametros) {
    // A batch file's default action runs it; it leaves its first parameter in a marker.
    const std::wstring sMarcador = sPasta + L"marcador.txt";
    teste::EscreverArquivo(sPasta + L"abrir.bat", "@echo off\r\necho %~1>\"%~dp0marcador.txt\"\r\n");
    Funcoes::Executar(sPasta + L"abrir.bat", L"\"com espaco\"");
    for (int i = 0; i < 300 && !teste::Existe(sMarcador); ++i) ::Sleep(50);
    ASSERT_TRUE(teste::Existe(sMarcador)) << "the batch file did not run";
    std::string sConteudo;
    // The batch file may still be writing it.
    for (int i = 0; i < 40; ++i) {
        try {
            sConteudo = teste::LerArquivo(sMarcador);
            if (sConteudo.find('\n') != std::string::npos) break;
        } catch (const std::exception&) {
        }
        ::Sleep(50);
    }
    EXPECT_EQ(sConteudo, "com espaco\r\n");
}

TEST_F(Executar, ArquivoInexistenteNaoMostraNadaNemLanca) {
    // A box from the shell would block the call: the reader answers it, and fails the test.
    const auto caixa = LerEResponder(
        [&] { EXPECT_NO_THROW(Funcoes::Executar(sPasta + L"nao-existe.exe", L"")); }, IDOK, 1500);
    EXPECT_FALSE(caixa.has_value()) << teste::Utf8(caixa->sTitulo + L": " + caixa->sTexto);
}

}  // namespace
