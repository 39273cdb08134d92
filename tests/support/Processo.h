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
    // Starts the exe named by ZVR_EXE.
    ProgramaEmTeste();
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

// What a console program printed (standard output and error together, as it wrote them)
// and its exit code.
struct SaidaConsole {
    DWORD codigo = 0;
    std::string sTexto;  // UTF-8
};

// Runs the exe named by the environment variable sVariavel with these arguments (each
// quoted), captures its output through a pipe and waits for its end; a program still
// running after esperaMs is ended and the case fails.
SaidaConsole ExecutarConsole(const wchar_t* sVariavel, const std::vector<std::wstring>& args,
                             DWORD esperaMs = 60000);

// A click posted to a button: its handler may run a modal loop.
void Pressionar(HWND botao);

// The window's rectangle in its parent's client area.
RECT RetanguloNoPai(HWND janela);

}  // namespace teste
