// DPI: every layout number is written at 96 dpi and scaled here, in one place.
#pragma once

#include <windows.h>

namespace plataforma {

constexpr UINT DpiPadrao = 96;

// A 96-dpi length at the given DPI.
inline int Escalar(int valor96, UINT dpi) {
    return ::MulDiv(valor96, static_cast<int>(dpi), static_cast<int>(DpiPadrao));
}

// The window's DPI (per monitor from Windows 10 on; the system DPI before that).
UINT DpiDaJanela(HWND hwnd);

// The DPI of the primary screen, for sizes needed before a window exists.
UINT DpiDoSistema();

// Grows a client rectangle into the window rectangle for the given styles and DPI.
void AjustarRetanguloJanela(RECT& retangulo, DWORD estilo, DWORD estiloEx, UINT dpi);

}  // namespace plataforma
