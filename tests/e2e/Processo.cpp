// Starting the program and finding its windows.
#include "e2e/Processo.h"

#include <psapi.h>

#include <stdexcept>

#include "support/Ambiente.h"

namespace teste {

std::wstring TextoDaJanela(HWND janela) {
    const int n = ::GetWindowTextLengthW(janela);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    s.resize(static_cast<size_t>(::GetWindowTextW(janela, s.data(), n + 1)));
    return s;
}

ProgramaEmTeste::ProgramaEmTeste() {
    std::wstring sLinha = L"\"" + CaminhoWindows(Variavel(L"ZVR_EXE")) + L"\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, sLinha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &inicio, &info)) {
        throw std::runtime_error("iniciar ZVRUpdate.exe: erro " + std::to_string(::GetLastError()));
    }
    ::CloseHandle(info.hThread);
    processo_ = info.hProcess;
    pid_ = info.dwProcessId;
}

ProgramaEmTeste::~ProgramaEmTeste() {
    if (::WaitForSingleObject(processo_, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(processo_, 99);
        ::WaitForSingleObject(processo_, 5000);
    }
    ::CloseHandle(processo_);
}

namespace {

struct Coleta {
    DWORD pid;
    std::vector<HWND> janelas;
};

BOOL CALLBACK ColetarJanela(HWND hwnd, LPARAM dados) {
    auto* coleta = reinterpret_cast<Coleta*>(dados);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == coleta->pid && ::IsWindowVisible(hwnd)) coleta->janelas.push_back(hwnd);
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

std::vector<HWND> ProgramaEmTeste::JanelasVisiveis() const {
    Coleta coleta{pid_, {}};
    ::EnumWindows(ColetarJanela, reinterpret_cast<LPARAM>(&coleta));
    return coleta.janelas;
}

HWND ProgramaEmTeste::EsperarJanela(const std::wstring& sBotao, DWORD esperaMs) const {
    const DWORD inicio = ::GetTickCount();
    do {
        for (HWND janela : JanelasVisiveis()) {
            if (TextoDaJanela(janela) == L"ZVR Sistemas" && Filho(janela, sBotao) != nullptr) {
                return janela;
            }
        }
        ::Sleep(20);
    } while (::GetTickCount() - inicio < esperaMs);
    return nullptr;
}

size_t ProgramaEmTeste::PicoDeMemoria() const {
    PROCESS_MEMORY_COUNTERS contadores{};
    contadores.cb = sizeof contadores;
    if (!::GetProcessMemoryInfo(processo_, &contadores, sizeof contadores)) return 0;
    return contadores.PeakPagefileUsage;
}

bool ProgramaEmTeste::Terminou(DWORD esperaMs) const {
    return ::WaitForSingleObject(processo_, esperaMs) == WAIT_OBJECT_0;
}

DWORD ProgramaEmTeste::CodigoDeSaida() const {
    DWORD codigo = 0;
    ::GetExitCodeProcess(processo_, &codigo);
    return codigo;
}

HWND Filho(HWND janela, const std::wstring& sTexto) {
    BuscaFilho busca{&sTexto, nullptr};
    ::EnumChildWindows(janela, CompararFilho, reinterpret_cast<LPARAM>(&busca));
    return busca.achado;
}

void Pressionar(HWND botao) {
    ::PostMessageW(botao, BM_CLICK, 0, 0);
}

RECT RetanguloNoPai(HWND janela) {
    RECT r{};
    ::GetWindowRect(janela, &r);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(janela), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace teste
