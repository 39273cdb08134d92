// Finding and reading the windows of another process through Win32, for the tests that
// drive the program from outside.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace teste {

std::wstring TextoDaJanela(HWND janela);

// The visible top-level windows of the process (0: of every process), in Z order.
std::vector<HWND> JanelasVisiveis(DWORD pid);

// The child window (at any depth) whose text is sTexto, or nullptr.
HWND Filho(HWND janela, const std::wstring& sTexto);

// The pixels (0x00RRGGBB, row by row from the top) of a w x h bitmap after desenhar has
// drawn on it; desenhar gets the bitmap's DC and the screen's.
std::vector<COLORREF> Pixels(int w, int h, const std::function<void(HDC memoria, HDC tela)>& desenhar);

// What the screen shows in a rectangle (screen coordinates).
std::vector<COLORREF> PixelsDaTela(const RECT& r);

}  // namespace teste
