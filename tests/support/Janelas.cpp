// Window enumeration and window text, over user32.
#include "support/Janelas.h"

namespace teste {

namespace {

struct Coleta {
    DWORD pid;
    std::vector<HWND> janelas;
};

BOOL CALLBACK ColetarJanela(HWND hwnd, LPARAM dados) {
    auto* coleta = reinterpret_cast<Coleta*>(dados);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if ((coleta->pid == 0 || pid == coleta->pid) && ::IsWindowVisible(hwnd)) coleta->janelas.push_back(hwnd);
    return TRUE;
}

struct BuscaFilho {
    const std::wstring* texto;
    HWND achado;
};

BOOL CALLBACK CompararFilho(HWND hwnd, LPARAM dados) {
    auto* busca = reinterpret_cast<BuscaFilho*>(dados);
    if (TextoDaJanela(hwnd) == *busca->texto) {
        busca->achado = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::wstring TextoDaJanela(HWND janela) {
    const int n = ::GetWindowTextLengthW(janela);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    s.resize(static_cast<size_t>(::GetWindowTextW(janela, s.data(), n + 1)));
    return s;
}

std::vector<HWND> JanelasVisiveis(DWORD pid) {
    Coleta coleta{pid, {}};
    ::EnumWindows(ColetarJanela, reinterpret_cast<LPARAM>(&coleta));
    return coleta.janelas;
}

HWND Filho(HWND janela, const std::wstring& sTexto) {
    BuscaFilho busca{&sTexto, nullptr};
    ::EnumChildWindows(janela, CompararFilho, reinterpret_cast<LPARAM>(&busca));
    return busca.achado;
}

}  // namespace teste
