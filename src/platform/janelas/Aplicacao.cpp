// The application object.
#include "platform/janelas/Aplicacao.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>

#include "platform/sistema/Enderecos.h"
#include "platform/sistema/Erros.h"
#include "platform/janelas/Formulario.h"

namespace plataforma {

TApplication Application;

void TApplication::Initialize() {
    VerificarHr(::CoInitializeEx(/*pvReserved*/ nullptr, COINIT_APARTMENTTHREADED), L"iniciar o COM");
    comIniciado_ = true;
    INITCOMMONCONTROLSEX controles{sizeof controles, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    if (!::InitCommonControlsEx(&controles)) LancarUltimoErro(L"iniciar os controles comuns");
}

TApplication::TApplication() noexcept {
    RegistrarLaco(this);
}

TApplication::~TApplication() {
    RegistrarLaco(nullptr);
    for (const auto& form : forms_) form->Destruir();
    forms_.clear();
}

void TApplication::Adotar(std::unique_ptr<TForm> form) {
    if (mainForm_ == nullptr) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::Liberar(TForm* form) {
    if (form == nullptr) return;
    if (form == mainForm_) mainForm_ = nullptr;
    const auto achado =
        std::find_if(forms_.begin(), forms_.end(), [form](const auto& f) { return f.get() == form; });
    if (achado == forms_.end()) return;
    form->Destruir();  // while the whole form still handles its messages
    forms_.erase(achado);
}

void TApplication::Despachar(MSG& msg) {
    // Tab, Enter and Space between the controls of our forms.
    const HWND raiz = msg.hwnd != nullptr ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    const bool nossa = std::any_of(forms_.begin(), forms_.end(),
                                   [raiz](const auto& f) { return raiz != nullptr && f->Handle() == raiz; });
    if (nossa && ::IsDialogMessageW(raiz, &msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->Show();
    MSG msg{};
    while (!terminated_) {
        const BOOL r = ::GetMessageW(&msg, /*hWnd*/ nullptr, 0, 0);
        if (r == 0 || r == -1) break;
        Despachar(msg);
    }
    terminated_ = true;
}

void TApplication::ProcessMessages() {
    MSG msg{};
    while (::PeekMessageW(&msg, /*hWnd*/ nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;  // Run sees it and ends
            return;
        }
        Despachar(msg);
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    ::PostQuitMessage(0);
}

namespace {

struct Desativacao {
    HWND excecao;
    std::vector<HWND> janelas;
};

BOOL CALLBACK DesativarJanela(HWND hwnd, LPARAM dados) noexcept {
    auto* desativacao = reinterpret_cast<Desativacao*>(dados);
    if (hwnd != desativacao->excecao && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) {
        try {
            desativacao->janelas.push_back(hwnd);
        } catch (...) {
            return FALSE;  // out of memory: leave the rest enabled rather than unknown
        }
        ::EnableWindow(hwnd, FALSE);
    }
    return TRUE;
}

}  // namespace

int TApplication::MessageBox(const std::wstring& sTexto, const std::wstring& sTitulo, UINT flags) {
    HWND dono = ::GetActiveWindow();
    if (dono == nullptr) dono = JanelaPrincipal();

    // MessageBoxW disables the owner itself; the other windows of ours wait too.
    Desativacao desativacao{dono, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), DesativarJanela, reinterpret_cast<LPARAM>(&desativacao));
    // Whoever looks at the screen sees no address's password.
    const std::wstring sMostrado = EnderecoParaMostrar(sTexto);
    const int resposta = ::MessageBoxW(dono, sMostrado.c_str(), sTitulo.c_str(), flags);
    const DWORD erro = ::GetLastError();
    for (HWND hwnd : desativacao.janelas) {
        if (::IsWindow(hwnd)) ::EnableWindow(hwnd, TRUE);
    }
    // The main window closed under the box takes the box with it: the program is ending,
    // and the caller, not an error report, decides what that means.
    if (resposta == 0 && terminated_) return IDCANCEL;
    if (resposta == 0) LancarErroWin32(L"mostrar a mensagem", erro);
    return resposta;
}

HWND TApplication::JanelaPrincipal() const noexcept {
    return mainForm_ != nullptr ? mainForm_->Handle() : nullptr;
}

void TApplication::ShowException(const std::wstring& sMensagem) noexcept {
    try {
        std::wstring sTexto = sMensagem;
        if (!sTexto.empty() && sTexto.back() > L'.') sTexto += L'.';
        MessageBox(sTexto, Title, MB_OK | MB_ICONSTOP);
    } catch (...) {
        // Nothing left to report the error with.
    }
}

}  // namespace plataforma
