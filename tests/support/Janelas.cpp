// Window enumeration, window text and the pixels on the screen, over user32 and GDI.
#include "support/Janelas.h"

#include <cstring>
#include <exception>

namespace teste {

namespace {

// The callbacks below are called from user32: nothing may leave them by an exception (an
// allocation that fails stops the enumeration, and the caller raises it afterwards).

struct Coleta {
    DWORD pid;
    std::vector<HWND> janelas;
    // Set when push_back throws. JanelasVisiveis rethrows it once EnumWindows has returned, when
    // no user32 frame is left on the stack.
    std::exception_ptr erro;
};

BOOL CALLBACK ColetarJanela(HWND hwnd, LPARAM dados) noexcept {
    auto* coleta = reinterpret_cast<Coleta*>(dados);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if ((coleta->pid == 0 || pid == coleta->pid) && ::IsWindowVisible(hwnd)) {
        try {
            coleta->janelas.push_back(hwnd);
        } catch (...) {
            coleta->erro = std::current_exception();
            return FALSE;
        }
    }
    return TRUE;
}

struct BuscaFilho {
    // Borrowed from Filho's caller; EnumChildWindows returns only after the last callback, so the
    // string outlives its use.
    const std::wstring* texto;
    HWND achado;
    std::exception_ptr erro;
};

BOOL CALLBACK CompararFilho(HWND hwnd, LPARAM dados) noexcept {
    auto* busca = reinterpret_cast<BuscaFilho*>(dados);
    try {
        // The whole text must match exactly, case and any & mark included. The first match ends
        // the search.
        if (TextoDaJanela(hwnd) == *busca->texto) {
            busca->achado = hwnd;
            return FALSE;
        }
    } catch (...) {
        busca->erro = std::current_exception();
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::wstring TextoDaJanela(HWND janela) {
    const int n = ::GetWindowTextLengthW(janela);
    // The extra character is room for the null that GetWindowTextW writes. A five-letter title
    // needs a buffer of 6, and the resize to the count actually copied leaves 5.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    s.resize(static_cast<size_t>(::GetWindowTextW(janela, s.data(), n + 1)));
    return s;
}

std::vector<HWND> JanelasVisiveis(DWORD pid) {
    Coleta coleta{pid, {}, nullptr};
    ::EnumWindows(ColetarJanela, reinterpret_cast<LPARAM>(&coleta));
    if (coleta.erro) std::rethrow_exception(coleta.erro);
    return coleta.janelas;
}

HWND Filho(HWND janela, const std::wstring& sTexto) {
    BuscaFilho busca{&sTexto, nullptr, nullptr};
    ::EnumChildWindows(janela, CompararFilho, reinterpret_cast<LPARAM>(&busca));
    if (busca.erro) std::rethrow_exception(busca.erro);
    return busca.achado;
}

std::vector<COLORREF> Pixels(int w, int h, const std::function<void(HDC memoria, HDC tela)>& desenhar) {
    std::vector<COLORREF> pixels(static_cast<size_t>(w * h));
    const HDC tela = ::GetDC(nullptr);
    const HDC memoria = ::CreateCompatibleDC(tela);
    BITMAPINFO info{};
    // The negative height puts the top row first in memory. At 32 bits a pixel the rows have no
    // padding, so w * h * 4 bytes are the whole image.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(tela, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ antigo = ::SelectObject(memoria, bitmap);
    desenhar(memoria, tela);
    ::GdiFlush();
    // GDI batches its drawing, so the bits are read only after the flush, and before DeleteObject
    // frees them.
    std::memcpy(pixels.data(), bits, pixels.size() * 4);
    ::SelectObject(memoria, antigo);
    ::DeleteObject(bitmap);
    ::DeleteDC(memoria);
    ::ReleaseDC(nullptr, tela);
    // Clears the unused high byte, so that equal colours compare equal. Blue is the low byte here,
    // unlike in a COLORREF built by RGB().
    for (auto& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

std::vector<COLORREF> PixelsDaTela(const RECT& r) {
    // Right and bottom are exclusive: left 10 and right 110 give 100 columns.
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    return Pixels(
        w, h, [&](HDC memoria, HDC tela) { ::BitBlt(memoria, 0, 0, w, h, tela, r.left, r.top, SRCCOPY); });
}

}  // namespace teste
