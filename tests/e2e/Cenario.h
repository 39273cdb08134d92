// One end-to-end case: the base folder C:\ZVR\ as the case wants it, the files the test
// server holds, the program started, and what it showed and requested.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/Processo.h"
#include "support/Ambiente.h"
#include "support/CaixaMensagem.h"

namespace teste {

inline const std::wstring kBase = L"C:\\ZVR\\";
inline const std::wstring kBotaoVerificar = L"Verificar Atualiza\u00e7\u00f5es";

class Cenario : public ::testing::Test {
protected:
    void SetUp() override;

    // Writes a file of the base folder (name relative to C:\ZVR\).
    void NaBase(const std::wstring& sNome, const std::string& conteudo);

    // A settings file in section UPDATE, with CR LF line ends.
    static std::string Ini(const std::vector<std::pair<std::string, std::string>>& chaves,
                           const std::string& sSecao = "UPDATE");

    // Puts a file on the test server (path relative to the document root, with "/").
    void NoServidor(const std::string& sCaminho, const std::string& conteudo);

    // Starts the program and waits for its main window.
    void Iniciar();

    // Presses "Verificar Atualizações" of the main window.
    void Verificar();

    // The next message box of the program; fails the test when none comes.
    CaixaMensagem Caixa(DWORD esperaMs = 8000);

    // No message box of the program appears within esperaMs.
    bool SemCaixa(DWORD esperaMs);

    // The requests nginx logged since the case began.
    std::vector<std::string> Pedidos() const { return LogDeAcesso(); }

    std::unique_ptr<ProgramaEmTeste> programa;
    HWND principal = nullptr;
};

}  // namespace teste
