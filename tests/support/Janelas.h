// Finding and reading the windows of another process through Win32, for the tests that
// drive the program from outside.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace teste {

std::wstring TextoDaJanela(HWND janela);

// The visible top-level windows of the process (0: of every process), in Z order.
std::vector<HWND> JanelasVisiveis(DWORD pid);

// The child window (at any depth) whose text is sTexto, or nullptr.
HWND Filho(HWND janela, const std::wstring& sTexto);

}  // namespace teste
