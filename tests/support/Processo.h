// The real ZVRUpdate.exe started as its own process and driven from outside through Win32:
// its windows, its buttons, its end and exit code.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/Janelas.h"

namespace teste {

class ProgramaEmTeste {
public:
    // Starts the exe named by ZVR_EXE, or the one at sExe (a Windows path).
    ProgramaEmTeste();
    explicit ProgramaEmTeste(const std::wstring& sExe);
    // Ends a program a failed test left running.
    ~ProgramaEmTeste();
    ProgramaEmTeste(const ProgramaEmTeste&) = delete;
    ProgramaEmTeste& operator=(const ProgramaEmTeste&) = delete;

    DWORD Pid() const noexcept { return pid_; }

    // The most memory the process has committed so far, in bytes.
    size_t PicoDeMemoria() const;

    // The visible top-level windows of the program just now.
    std::vector<HWND> JanelasVisiveis() const;

    // Waits for the visible window with the caption and a button with the text.
    HWND EsperarJanela(const std::wstring& sBotao, DWORD esperaMs = 8000) const;

    // True once the process has ended (within esperaMs).
    bool Terminou(DWORD esperaMs) const;
    DWORD CodigoDeSaida() const;

private:
    HANDLE processo_ = nullptr;
    DWORD pid_ = 0;
};

// Ends every process of the exe named sNome (no folder) that is still running, and returns
// their ids: a program an earlier case could not end would hold the computer's update lock
// and fail every case after it for a reason of its own.
std::vector<DWORD> EncerrarRestos(const wchar_t* sNome);

// What a console program printed on its standard output and on its standard error, and
// its exit code.
struct SaidaConsole {
    DWORD codigo = 0;
    std::string sTexto;  // standard output, UTF-8
    std::string sErro;   // standard error, UTF-8
};

// Runs the exe named by the environment variable sVariavel with these arguments (each
// quoted) in the folder sPasta (empty: this one), captures both outputs through pipes and
// waits for its end; a program still running after esperaMs is ended and the case fails.
SaidaConsole ExecutarConsole(const wchar_t* sVariavel, const std::vector<std::wstring>& args,
                             DWORD esperaMs = 60000, const std::wstring& sPasta = L"");

// What a console program showed in a console of its own: the screen each time it changed
// while the program ran (its lines, trailing blanks left out), and its exit code.
struct TelasConsole {
    DWORD codigo = 0;
    std::vector<std::wstring> telas;
};

// Runs the exe named by sVariavel in a new console, its standard output and error both that
// console, and reads the console's screen every few milliseconds until the program ends.
// This process leaves its own console for the console of the program.
TelasConsole ExecutarNumConsole(const wchar_t* sVariavel, const std::vector<std::wstring>& args,
                                DWORD esperaMs = 60000);

// A click posted to a button: its handler may run a modal loop.
void Pressionar(HWND botao);

// The window's rectangle in its parent's client area.
RECT RetanguloNoPai(HWND janela);

}  // namespace teste
