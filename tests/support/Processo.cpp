// Starting the program and finding its windows.
#include "support/Processo.h"

#include <psapi.h>

#include <stdexcept>

#include <gtest/gtest.h>

#include "support/Ambiente.h"

namespace teste {

ProgramaEmTeste::ProgramaEmTeste() {
    std::wstring sLinha = L"\"" + CaminhoWindows(Variavel(L"ZVR_EXE")) + L"\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, sLinha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio,
                          &info)) {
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

std::vector<HWND> ProgramaEmTeste::JanelasVisiveis() const {
    return teste::JanelasVisiveis(pid_);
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

SaidaConsole ExecutarConsole(const wchar_t* sVariavel, const std::vector<std::wstring>& args,
                             DWORD esperaMs) {
    std::wstring sLinha = L"\"" + CaminhoWindows(Variavel(sVariavel)) + L"\"";
    for (const auto& a : args) sLinha += L" \"" + a + L"\"";
    SECURITY_ATTRIBUTES herdavel{sizeof herdavel, nullptr, TRUE};
    HANDLE leitura = nullptr;
    HANDLE escrita = nullptr;
    if (!::CreatePipe(&leitura, &escrita, &herdavel, 0)) throw std::runtime_error("CreatePipe");
    ::SetHandleInformation(leitura, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    inicio.dwFlags = STARTF_USESTDHANDLES;
    inicio.hStdInput = nullptr;
    inicio.hStdOutput = escrita;
    inicio.hStdError = escrita;
    PROCESS_INFORMATION info{};
    const BOOL criado = ::CreateProcessW(nullptr, sLinha.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                         nullptr, nullptr, &inicio, &info);
    const DWORD erro = ::GetLastError();
    ::CloseHandle(escrita);  // the child's copy is the only writer left: its end is our EOF
    if (!criado) {
        ::CloseHandle(leitura);
        throw std::runtime_error("iniciar " + Utf8(sLinha) + ": erro " + std::to_string(erro));
    }
    ::CloseHandle(info.hThread);
    SaidaConsole saida;
    const ULONGLONG limite = ::GetTickCount64() + esperaMs;
    bool venceu = false;
    for (;;) {
        DWORD disponivel = 0;
        if (!::PeekNamedPipe(leitura, nullptr, 0, nullptr, &disponivel, nullptr)) break;  // closed: all read
        if (disponivel > 0) {
            char bloco[4096];
            DWORD lidos = 0;
            if (!::ReadFile(leitura, bloco, sizeof bloco, &lidos, nullptr) || lidos == 0) break;
            saida.sTexto.append(bloco, lidos);
            continue;
        }
        // Ended with nothing left to read: done, even if a handle it passed on keeps the pipe open.
        if (::WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) {
            if (::PeekNamedPipe(leitura, nullptr, 0, nullptr, &disponivel, nullptr) && disponivel > 0)
                continue;
            break;
        }
        if (::GetTickCount64() > limite) {
            venceu = true;
            break;
        }
        ::Sleep(10);
    }
    if (venceu || ::WaitForSingleObject(info.hProcess, 5000) != WAIT_OBJECT_0) {
        ::TerminateProcess(info.hProcess, 99);
        ::WaitForSingleObject(info.hProcess, 5000);
        ADD_FAILURE() << Utf8(sLinha) << " não terminou em " << esperaMs << " ms";
    }
    ::GetExitCodeProcess(info.hProcess, &saida.codigo);
    ::CloseHandle(info.hProcess);
    ::CloseHandle(leitura);
    return saida;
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
