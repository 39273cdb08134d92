// Starting the program and finding its windows.
#include "support/Processo.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/Ambiente.h"

namespace teste {

namespace {

// CreateProcessW for the tests. Wine now and then fails a start with ERROR_INTERNAL_ERROR:
// the new process ended before its start-up reached wineserver, so nothing of the program
// ran (seen about once in a full run). That start is tried once more, and said on stderr;
// any other failure is the case's.
BOOL Criar(std::wstring& sLinha, BOOL herdar, DWORD bandeiras, const wchar_t* sPasta, STARTUPINFOW& inicio,
           PROCESS_INFORMATION& info) {
    for (int tentativa = 1;; ++tentativa) {
        if (::CreateProcessW(nullptr, sLinha.data(), nullptr, nullptr, herdar, bandeiras, nullptr, sPasta,
                             &inicio, &info))
            return TRUE;
        const DWORD erro = ::GetLastError();
        if (erro != ERROR_INTERNAL_ERROR || tentativa == 2) {
            ::SetLastError(erro);
            return FALSE;
        }
        std::fprintf(stderr, "wine não iniciou %s (erro 1359): nova tentativa\n", Utf8(sLinha).c_str());
        ::Sleep(200);
    }
}

}  // namespace

ProgramaEmTeste::ProgramaEmTeste() : ProgramaEmTeste(CaminhoWindows(Variavel(L"ZVR_EXE"))) {}

ProgramaEmTeste::ProgramaEmTeste(const std::wstring& sExe) {
    std::wstring sLinha = L"\"" + sExe + L"\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    if (!Criar(sLinha, FALSE, 0, nullptr, inicio, info)) {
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

std::vector<DWORD> EncerrarRestos(const wchar_t* sNome) {
    std::vector<DWORD> encerrados;
    const HANDLE fotografia = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (fotografia == INVALID_HANDLE_VALUE) return encerrados;
    PROCESSENTRY32W entrada{};
    entrada.dwSize = sizeof entrada;
    for (BOOL ha = ::Process32FirstW(fotografia, &entrada); ha; ha = ::Process32NextW(fotografia, &entrada)) {
        if (::lstrcmpiW(entrada.szExeFile, sNome) != 0) continue;
        const HANDLE processo = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entrada.th32ProcessID);
        if (processo == nullptr) continue;
        if (::TerminateProcess(processo, 99)) {
            ::WaitForSingleObject(processo, 5000);
            encerrados.push_back(entrada.th32ProcessID);
        }
        ::CloseHandle(processo);
    }
    ::CloseHandle(fotografia);
    return encerrados;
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
        // Each look asks the window server about every window: under emulation a few ms of
        // the CPU the program under test needs.
        ::Sleep(50);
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

namespace {

SaidaConsole ExecutarConsoleUmaVez(std::wstring& sLinha, DWORD esperaMs, const std::wstring& sPasta) {
    SECURITY_ATTRIBUTES herdavel{sizeof herdavel, nullptr, TRUE};
    // Standard output and standard error, each through a pipe of its own.
    HANDLE leitura[2] = {};
    HANDLE escrita[2] = {};
    for (int i = 0; i < 2; ++i) {
        if (!::CreatePipe(&leitura[i], &escrita[i], &herdavel, 0)) throw std::runtime_error("CreatePipe");
        ::SetHandleInformation(leitura[i], HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    inicio.dwFlags = STARTF_USESTDHANDLES;
    inicio.hStdInput = nullptr;
    inicio.hStdOutput = escrita[0];
    inicio.hStdError = escrita[1];
    PROCESS_INFORMATION info{};
    // No console: the program's output goes to the pipes either way, and a console of its own
    // (CREATE_NO_WINDOW) costs a conhost.exe started for every run, a second of each under qemu.
    const BOOL criado =
        Criar(sLinha, TRUE, DETACHED_PROCESS, sPasta.empty() ? nullptr : sPasta.c_str(), inicio, info);
    const DWORD erro = ::GetLastError();
    // The child's copies are the only writers left: their end is our EOF.
    for (HANDLE h : escrita) ::CloseHandle(h);
    if (!criado) {
        for (HANDLE h : leitura) ::CloseHandle(h);
        throw std::runtime_error("iniciar " + Utf8(sLinha) + ": erro " + std::to_string(erro));
    }
    ::CloseHandle(info.hThread);
    SaidaConsole saida;
    std::string* destinos[2] = {&saida.sTexto, &saida.sErro};
    // Reads what is waiting in either pipe; false when nothing was.
    const auto Ler = [&]() {
        bool leu = false;
        for (int i = 0; i < 2; ++i) {
            DWORD disponivel = 0;
            if (!::PeekNamedPipe(leitura[i], nullptr, 0, nullptr, &disponivel, nullptr) || disponivel == 0)
                continue;
            char bloco[4096];
            DWORD lidos = 0;
            if (::ReadFile(leitura[i], bloco, sizeof bloco, &lidos, nullptr) && lidos > 0) {
                destinos[i]->append(bloco, lidos);
                leu = true;
            }
        }
        return leu;
    };
    const ULONGLONG limite = ::GetTickCount64() + esperaMs;
    bool venceu = false;
    for (;;) {
        if (Ler()) continue;
        // Ended with nothing left to read: done, even if a handle it passed on keeps a pipe open.
        if (::WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) {
            if (Ler()) continue;
            break;
        }
        if (::GetTickCount64() > limite) {
            venceu = true;
            break;
        }
        // Woken at once when it ends; meanwhile the pipes are looked at 40 times a second,
        // which costs the program under emulation little of the CPU it shares.
        ::WaitForSingleObject(info.hProcess, 25);
    }
    if (venceu || ::WaitForSingleObject(info.hProcess, 5000) != WAIT_OBJECT_0) {
        ::TerminateProcess(info.hProcess, 99);
        ::WaitForSingleObject(info.hProcess, 5000);
        ADD_FAILURE() << Utf8(sLinha) << " não terminou em " << esperaMs << " ms";
    }
    ::GetExitCodeProcess(info.hProcess, &saida.codigo);
    ::CloseHandle(info.hProcess);
    for (HANDLE h : leitura) ::CloseHandle(h);
    return saida;
}

}  // namespace

SaidaConsole ExecutarConsole(const wchar_t* sVariavel, const std::vector<std::wstring>& args, DWORD esperaMs,
                             const std::wstring& sPasta) {
    std::wstring sLinha = L"\"" + CaminhoWindows(Variavel(sVariavel)) + L"\"";
    for (const auto& a : args) sLinha += L" \"" + a + L"\"";
    SaidaConsole saida = ExecutarConsoleUmaVez(sLinha, esperaMs, sPasta);
    // Wine sometimes fails a new process while its DLLs start (STATUS_DLL_INIT_FAILED, seen
    // about once a full run), before any of the program ran: that start is tried once more.
    if (saida.codigo == static_cast<DWORD>(STATUS_DLL_INIT_FAILED) && saida.sTexto.empty() &&
        saida.sErro.empty()) {
        std::fprintf(stderr, "wine não iniciou as DLLs de %s (0xC0000142): nova tentativa\n",
                     Utf8(sLinha).c_str());
        ::Sleep(200);
        saida = ExecutarConsoleUmaVez(sLinha, esperaMs, sPasta);
    }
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

namespace {

// The screen of the console this process is attached to, up to the cursor's line.
std::wstring LerTela(HANDLE tela) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(tela, &info)) return {};
    const DWORD largura = static_cast<DWORD>(info.dwSize.X);
    std::wstring sTela;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring sLinha(largura, L' ');
        DWORD lidos = 0;
        ::ReadConsoleOutputCharacterW(tela, sLinha.data(), largura, COORD{0, y}, &lidos);
        sLinha.resize(lidos);
        while (!sLinha.empty() && sLinha.back() == L' ') sLinha.pop_back();
        sTela += sLinha + L"\n";
    }
    return sTela;
}

}  // namespace

TelasConsole ExecutarNumConsole(const wchar_t* sVariavel, const std::vector<std::wstring>& args,
                                DWORD esperaMs) {
    std::wstring sLinha = L"\"" + CaminhoWindows(Variavel(sVariavel)) + L"\"";
    for (const auto& a : args) sLinha += L" \"" + a + L"\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    if (!Criar(sLinha, FALSE, CREATE_NEW_CONSOLE, nullptr, inicio, info)) {
        throw std::runtime_error("iniciar " + Utf8(sLinha) + ": erro " + std::to_string(::GetLastError()));
    }
    ::CloseHandle(info.hThread);
    TelasConsole resultado;
    ::FreeConsole();
    const ULONGLONG limite = ::GetTickCount64() + esperaMs;
    // The program's console exists once it runs; attached, this process keeps it after the end.
    while (!::AttachConsole(info.dwProcessId) && ::GetTickCount64() < limite) {
        if (::WaitForSingleObject(info.hProcess, 10) == WAIT_OBJECT_0) break;
    }
    const HANDLE tela = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    bool terminou = false;
    while (!terminou) {
        terminou = ::WaitForSingleObject(info.hProcess, 20) == WAIT_OBJECT_0;
        if (tela != INVALID_HANDLE_VALUE) {
            const std::wstring sTela = LerTela(tela);
            if (resultado.telas.empty() || resultado.telas.back() != sTela) resultado.telas.push_back(sTela);
        }
        if (!terminou && ::GetTickCount64() > limite) {
            ::TerminateProcess(info.hProcess, 99);
            ::WaitForSingleObject(info.hProcess, 5000);
            ADD_FAILURE() << Utf8(sLinha) << " não terminou em " << esperaMs << " ms";
            break;
        }
    }
    if (tela != INVALID_HANDLE_VALUE) ::CloseHandle(tela);
    ::FreeConsole();
    ::GetExitCodeProcess(info.hProcess, &resultado.codigo);
    ::CloseHandle(info.hProcess);
    return resultado;
}

}  // namespace teste
