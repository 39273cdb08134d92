// Window classes and message-only windows.
#include "platform/sistema/ClasseJanela.h"

#include "platform/sistema/Erros.h"

namespace plataforma {

void RegistrarClasse(const wchar_t* sNome, WNDPROC proc, HICON icone, UINT estilo) {
    WNDCLASSEXW classe{};
    classe.cbSize = sizeof classe;
    classe.style = estilo;
    classe.lpfnWndProc = proc;
    // The executable's module, the same one CriarJanelaDeMensagens passes, so that window creation
    // finds the class.
    classe.hInstance = ::GetModuleHandleW(nullptr);
    classe.hIcon = icone;
    classe.hCursor = nullptr;  // WM_SETCURSOR decides
    classe.lpszClassName = sNome;
    if (::RegisterClassExW(&classe) != 0) return;
    const DWORD erro = ::GetLastError();
    // A class already registered keeps its first procedure, icon and style; the ones given now are
    // ignored.
    if (erro != ERROR_CLASS_ALREADY_EXISTS) LancarErroWin32(L"registrar a classe de janela", erro);
}

Janela CriarJanelaDeMensagens(const wchar_t* sClasse, WNDPROC proc, void* dados) {
    RegistrarClasse(sClasse, proc);
    // Messages sent during creation, WM_NCCREATE and WM_CREATE among them, reach proc before dados
    // is stored: it must accept a zero GWLP_USERDATA, and lpParam brings it nothing either.
    Janela janela(::CreateWindowExW(0, sClasse, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, /*hMenu*/ nullptr,
                                    ::GetModuleHandleW(nullptr), /*lpParam*/ nullptr));
    if (!janela) LancarUltimoErro(L"criar uma janela de mensagens");
    ::SetWindowLongPtrW(janela.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dados));
    return janela;
}

}  // namespace plataforma
