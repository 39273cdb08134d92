// DPI queries: the per-monitor functions of Windows 10 are looked up at run time so the
// program still starts on Windows 7, where the system DPI is used instead.
#include "platform/janelas/Escala.h"

#include "platform/sistema/Erros.h"

namespace plataforma {

namespace {

template <typename F>
F FuncaoDeUser32(const char* nome) {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(user32, nome)));
}

using FnGetDpiForWindow = UINT(WINAPI*)(HWND);
using FnAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

}  // namespace

UINT DpiDoSistema() {
    const HDC tela = ::GetDC(/*hWnd*/ nullptr);
    if (tela == nullptr) return DpiPadrao;
    const int dpi = ::GetDeviceCaps(tela, LOGPIXELSY);
    ::ReleaseDC(nullptr, tela);
    return dpi > 0 ? static_cast<UINT>(dpi) : DpiPadrao;
}

UINT DpiDaJanela(HWND hwnd) {
    static const auto getDpiForWindow = FuncaoDeUser32<FnGetDpiForWindow>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && hwnd != nullptr) {
        const UINT dpi = getDpiForWindow(hwnd);
        if (dpi != 0) return dpi;
    }
    return DpiDoSistema();
}

void AjustarRetanguloJanela(RECT& retangulo, DWORD estilo, DWORD estiloEx, UINT dpi) {
    static const auto ajustarParaDpi = FuncaoDeUser32<FnAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
    const BOOL ok = ajustarParaDpi != nullptr
                        ? ajustarParaDpi(&retangulo, estilo, /*bMenu*/ FALSE, estiloEx, dpi)
                        : ::AdjustWindowRectEx(&retangulo, estilo, /*bMenu*/ FALSE, estiloEx);
    if (!ok) LancarUltimoErro(L"calcular o tamanho da janela");
}

}  // namespace plataforma
