// Finding and reading a message box of another thread or process through Win32, and
// answering it, the way a person at the desk would see and press it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace teste {

struct CaixaMensagem {
    HWND hwnd = nullptr;
    std::wstring sTitulo;
    std::wstring sTexto;
    std::vector<int> botoes;  // IDOK, IDYES, IDNO... in window order
    int padrao = 0;           // the button drawn as the default
    std::wstring sIcone;      // "pergunta", "informacao", "erro", "aviso" or "" (none)
    HWND dono = nullptr;
};

// Waits for a visible message box of the process (0: any process) and reads it.
std::optional<CaixaMensagem> EsperarCaixa(DWORD pid, DWORD esperaMs);

// Presses one of the box's buttons (posted, so the caller never blocks) and waits until
// the box has gone.
void Responder(const CaixaMensagem& caixa, int idBotao);

// Visible message boxes of the process just now.
std::vector<HWND> CaixasAbertas(DWORD pid);

}  // namespace teste
