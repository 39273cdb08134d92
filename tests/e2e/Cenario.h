// One end-to-end case: the base folder C:\ZVR\ as the case wants it, the files the test
// server holds, the program started, and what it showed and requested.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/Processo.h"
#include "support/Ambiente.h"
#include "support/CaixaMensagem.h"

namespace teste {

inline const std::wstring kBase = L"C:\\ZVR\\";
inline const std::wstring kBotaoVerificar = L"Verificar Atualizações";
inline const std::wstring kAtualizacoes = L"C:\\ZVR\\Atualizacoes\\";
inline const std::wstring kLog = L"C:\\ZVR\\Atualizacoes\\ZVRUpdate.log";
// Where the program keeps the installer of version 2.5.1, the one most cases publish.
inline const std::wstring kInstalador = L"C:\\ZVR\\Atualizacoes\\quarvo_2_5_1.exe";

// The information boxes of a check that could not fetch the version file, and of an
// installer that could not be downloaded.
inline const std::wstring kSemConexao =
    L"Não foi possível verificar se existem atualizações disponíveis! "
    L"Verifique sua conexão de internet e tente novamente, caso o problema persista, "
    L"entre em contato com o suporte técnico.";
inline const std::wstring kInstaladorNaoBaixado =
    L"Não foi possível baixar a atualização! Verifique sua conexão de "
    L"internet e tente novamente, caso o problema persista, entre em contato com o suporte "
    L"técnico.";
// The error box of an installer that is not the publisher's signed one.
inline const std::wstring kSemAssinatura =
    L"O instalador baixado não possui uma assinatura digital válida de um editor "
    L"confiável e, por segurança, não foi executado. Entre em contato com o "
    L"suporte técnico.";
// Where the test installer notes that it was started (set in main for every child).
inline const std::wstring kMarcaInstalador = L"C:\\zvr-instalador-iniciado.txt";

// The question's text for a version on offer.
std::wstring Pergunta(const std::wstring& sVersao);

// Whether a logged request ("GET /path status bytes") starts with sInicio.
bool Pediu(const std::vector<std::string>& pedidos, const std::string& sInicio);

// A control found by its text, at its place in its parent at 96 dpi.
struct ControleEsperado {
    std::wstring sTexto;
    POINT posicao;
    SIZE tamanho;  // {0, 0}: sized by its text
};
void ConferirControles(HWND janela, const std::vector<ControleEsperado>& controles);

// A table of end-to-end cases is a TEST_P: each case has its own fixture and result line,
// named by the case's `id`.
template <typename Caso>
std::string IdDoCaso(const ::testing::TestParamInfo<Caso>& info) {
    return info.param.id;
}

class Cenario : public ::testing::Test {
public:
    // The test server's address, as the settings file holds it.
    static std::string Url() { return Utf8(UrlServidor()); }

    // sTexto with every "{servidor}" replaced by Url(): case tables are made before the
    // test server's address is known.
    static std::string ComServidor(std::string sTexto);

protected:
    void SetUp() override;

    // Writes a file of the base folder (name relative to C:\ZVR\).
    void NaBase(const std::wstring& sNome, const std::string& conteudo);

    // A settings file in section UPDATE, with CR LF line ends.
    static std::string Ini(const std::vector<std::pair<std::string, std::string>>& chaves,
                           const std::string& sSecao = "UPDATE");

    // Puts a file on the test server (path relative to the document root, with "/").
    void NoServidor(const std::string& sCaminho, const std::string& conteudo);

    // update.ini pointing at /zvr of the test server (or of sServidor, another address of the
    // same files) for Quarvo.exe, and the version file quarvo.ver there.
    void ServidorComVersao(const std::string& conteudo, const std::string& sServidor = Url());

    // One of the test installers (assinado, sem_assinatura, adulterado, raiz_desconhecida)
    // on the test server.
    void InstaladorNoServidor(const std::string& sCaminho, const std::wstring& sVariante);

    // The lines the test installer wrote: its path, a tab, its command line.
    static std::vector<std::string> InstaladoresIniciados();

    // Waits for the started installer's note (ShellExecute returns before the started
    // program runs) and for the installer to have ended.
    static std::vector<std::string> EsperarInstalador();

    // The folders the program made in the user's temporary folder to start installers from.
    static std::vector<std::wstring> PastasDeInicio();

    // The installer's note says it ran as sNome from a folder the program made for it in the
    // user's temporary folder, with that folder as its working folder.
    static ::testing::AssertionResult IniciadoDaPastaPropria(const std::string& sNota,
                                                             const std::wstring& sNome);

    // Starts the program (or the copy of it at sExe) and waits for its main window.
    void Iniciar(const std::wstring& sExe = L"");

    // Presses "Verificar Atualizações" of the main window.
    void Verificar();

    // Presses "Verificar Atualizações" and returns the box that follows, which must be the
    // question.
    CaixaMensagem PerguntaFeita();

    // The next message box of the program; fails the test when none comes.
    CaixaMensagem Caixa(DWORD esperaMs = 8000);

    // The next box must be one with only an OK button, this caption, text and icon
    // ("informacao" or "erro"); it is answered with OK.
    void CaixaDeAviso(const std::wstring& sTitulo, const std::wstring& sTexto, const std::wstring& sIcone,
                      DWORD esperaMs = 8000);

    // No message box of the program appears within esperaMs.
    bool SemCaixa(DWORD esperaMs);

    // Waits for the download window.
    HWND JanelaDownload(DWORD esperaMs = 8000) const;

    // The program ends within esperaMs with exit code 0.
    void EsperarFimComSaidaZero(DWORD esperaMs = 15000);

    // Closes the main window as the user would; the program ends with exit code 0.
    void FecharPrincipal();

    // The requests nginx logged since the case began.
    std::vector<std::string> Pedidos() const { return LogDeAcesso(); }

    // What the updates folder holds besides the support log.
    static std::vector<std::wstring> Instaladores();

    // The support log of the program, as text ("" when there is none).
    static std::string Log();

    // Files of the internet cache whose names start with sPrefixo (any case).
    static std::vector<std::wstring> NoCache(const std::wstring& sPrefixo);

    // The main window answers a message within a second, as a window that is not hung.
    bool PrincipalResponde() const;

    std::unique_ptr<ProgramaEmTeste> programa;
    HWND principal = nullptr;
};

// The download window's line under the bar: the child at 35,111 of the inner panel (at 96
// dpi), under Cancelar; nullptr when there is none.
HWND LinhaDoDownload(HWND janela);

// The texts a control showed while it was watched, each with when it began (GetTickCount64).
struct TextoVisto {
    ULONGLONG desde;
    std::wstring sTexto;
};
// Reads the control's text every few milliseconds until it is gone, fim() says so or limiteMs
// have passed.
std::vector<TextoVisto> Acompanhar(HWND controle, const std::function<bool()>& fim, DWORD limiteMs = 120000);

// The bytes a line of the download window starts with ("12,3 MB de ...": 12.3 × 2^20); -1
// when it starts with none.
double BytesDaLinha(const std::wstring& sLinha);

// The version file of the usual case: the installers lie in /zvr of the test server, or at
// sLocal when given.
std::string ArquivoVersao(const std::string& sVersao, const std::string& sLocal = "");

}  // namespace teste
