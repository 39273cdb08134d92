// janela_minima.exe [caption]: the least a Win32 program does to show a window, the yardstick
// of ZVRUpdate.exe's start-up in scripts/bench. It closes on WM_CLOSE like any window.
#include <windows.h>

#include <string>

namespace {

LRESULT CALLBACK Procedimento(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instancia, HINSTANCE, PWSTR linha, int mostrar) {
    const std::wstring sTitulo = (linha != nullptr && *linha != L'\0') ? linha : L"Janela minima";
    WNDCLASSEXW classe{};
    classe.cbSize = sizeof classe;
    classe.lpfnWndProc = Procedimento;
    classe.hInstance = instancia;
    classe.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    classe.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    classe.lpszClassName = L"JanelaMinima";
    if (::RegisterClassExW(&classe) == 0) return 1;
    // The client size of ZVRUpdate's main window, so that both paint about as much.
    const DWORD estilo = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r{0, 0, 407, 150};
    ::AdjustWindowRect(&r, estilo, FALSE);
    const HWND janela =
        ::CreateWindowExW(0, classe.lpszClassName, sTitulo.c_str(), estilo, CW_USEDEFAULT, CW_USEDEFAULT,
                          r.right - r.left, r.bottom - r.top, nullptr, nullptr, instancia, nullptr);
    if (janela == nullptr) return 1;
    ::ShowWindow(janela, mostrar);
    ::UpdateWindow(janela);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
