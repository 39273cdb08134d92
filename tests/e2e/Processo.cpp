// Starting the program and finding its windows.
#include "e2e/Processo.h"

#include <psapi.h>

#include <stdexcept>

#include "support/Ambiente.h"

namespace teste {

ProgramaEmTeste::ProgramaEmTeste() {
    // The path is quoted because CreateProcessW, given no application name, splits the command
    // line at spaces. It may also write into that buffer, so a modifiable local string is passed
    // instead of a literal.
    std::wstring sLinha = L"\"" + CaminhoWindows(Variavel(L"ZVR_EXE")) + L"\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, sLinha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &inicio, &info)) {
        // Thrown from the constructor, so the destructor doesn't run and no handle is left to
        // close.
        throw std::runtime_error("iniciar ZVRUpdate.exe: erro " + std::to_string(::GetLastError()));
    }
    ::CloseHandle(info.hThread);
    processo_ = info.hProcess;
    pid_ = info.dwProcessId;
}

ProgramaEmTeste::~ProgramaEmTeste() {
    // A wait of zero merely asks whether the process is still running. One left open by a failed
    // case is ended with code 99, then given up to five seconds to go, so that it doesn't disturb
    // the next case.
    if (::WaitForSingleObject(processo_, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(processo_, 99);
        ::WaitForSingleObject(processo_, 5000);
    }
    ::CloseHandle(processo_);
}

std::vector<HWND> ProgramaEmTeste::JanelasVisiveis() const {
    return teste::JanelasVisiveis(pid_);
}

HWND ProgramaEmTeste::EsperarJanela(const std::wstring& sBotao, DWORD esperaMs) const {
    // The unsigned subtraction below survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is
    // 32 ms. The do loop looks once even when esperaMs is 0.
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
    // While the process runs the system reports STILL_ACTIVE (259) here, so the value means
    // something after Terminou has returned true.
    DWORD codigo = 0;
    ::GetExitCodeProcess(processo_, &codigo);
    return codigo;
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
