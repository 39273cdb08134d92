// janela_minima.exe [caption]: the least a Win32 program does to show a window, the yardstick
// of ZVRUpdate.exe's start-up in scripts/bench. It closes on WM_CLOSE like any window.
// Built twice: bare, and as janela_minima_temas.exe (JANELA_COM_TEMAS), which also does what
// any program with visual styles does before its window shows: the common controls 6 through
// ZVRUpdate's own manifest, COM, and one push button.
#include <windows.h>

#ifdef JANELA_COM_TEMAS
#include <commctrl.h>
#include <objbase.h>
#endif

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
#ifdef JANELA_COM_TEMAS
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    INITCOMMONCONTROLSEX controles{sizeof controles, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    if (!::InitCommonControlsEx(&controles)) return 1;
#endif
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
#ifdef JANELA_COM_TEMAS
    // Where ZVRUpdate has its button, at 96 dpi.
    if (::CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 191,
                          101, 185, 25, janela, nullptr, instancia, nullptr) == nullptr) {
        return 1;
    }
#endif
    ::ShowWindow(janela, mostrar);
    ::UpdateWindow(janela);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
