// Buttons: the parent's window procedure hands BN_CLICKED to Clique.
#include "platform/janelas/Botao.h"

#include "platform/sistema/Erros.h"

namespace plataforma {

namespace {

// Above the IDs dialogs give meaning to (IDOK, IDCANCEL...).
int proximoId = 1000;

}  // namespace

void TBitBtn::CriarJanela(HWND hwndPai) {
    if (Id == 0) Id = proximoId++;
    const HWND hwnd = ::CreateWindowExW(
        0, L"BUTTON", sCaption_.c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, 0, 0, 0,
        hwndPai, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), ::GetModuleHandleW(nullptr),
        /*lpParam*/ nullptr);
    if (hwnd == nullptr) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"criar o botão " + sCaption_, erro);
    }
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<TControl*>(this)));
    DefinirHandle(hwnd);
}

void TBitBtn::Clique() {
    if (OnClick) OnClick();
}

}  // namespace plataforma
