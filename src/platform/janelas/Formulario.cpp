// Top-level forms: creation, size and centring at the window's DPI, closing.
#include "platform/janelas/Formulario.h"
#include "platform/janelas/Pintura.h"

#include "platform/sistema/Erros.h"
#include "platform/janelas/Escala.h"
#include "platform/sistema/LacoMensagens.h"

namespace plataforma {

namespace {

DWORD Estilo(BotoesDoTitulo icones) {
    // A single border that cannot be dragged to resize.
    const DWORD base = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    return icones == BotoesDoTitulo::Todos ? base | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX : base;
}

constexpr DWORD EstiloEx = WS_EX_CONTROLPARENT;

// The button created as the default.
BOOL CALLBACK AcharBotaoPadrao(HWND filho, LPARAM id) noexcept {
    if ((::SendMessageW(filho, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) == 0) return TRUE;
    *reinterpret_cast<int*>(id) = ::GetDlgCtrlID(filho);
    return FALSE;
}

}  // namespace

TForm::TForm(std::wstring sCaption, int clientWidth96, int clientHeight96, BotoesDoTitulo icones)
    : TContainer(nullptr, 0, 0, clientWidth96, clientHeight96),
      sCaption_(std::move(sCaption)),
      icones_(icones) {}

TForm::~TForm() {
    // The controls are gone by now (members of the concrete form): a window still here
    // is let go unbound, so that its last messages reach none of us.
    if (janela_) ::SetWindowLongPtrW(janela_.get(), GWLP_USERDATA, 0);
    janela_.reset();
}

void TForm::Destruir() noexcept {
    janela_.reset();
}

void TForm::Criar() {
    // Windows after the first are owned by the main one, so they share its taskbar button.
    CriarJanela(Laco().JanelaPrincipal());
    FormCreate();
}

void TForm::CriarJanela(HWND hwndDono) {
    // Made at its place and size for the DPI it will most likely have, so that showing it
    // needs no second trip to the window manager; Dimensionar corrects both if the screen
    // it lands on has another DPI.
    const HMONITOR monitor = hwndDono != nullptr ? ::MonitorFromWindow(hwndDono, MONITOR_DEFAULTTOPRIMARY)
                                                 : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const RECT r = Retangulo(DpiDoSistema(), AreaDeTrabalho(monitor));
    janela_.reset(CriarJanelaPropria(EstiloEx, Estilo(icones_), sCaption_, hwndDono, r.left, r.top,
                                     r.right - r.left, r.bottom - r.top));
    CriarFilhos();
    ::EnumChildWindows(Handle(), AcharBotaoPadrao, reinterpret_cast<LPARAM>(&idPadrao_));
    Dimensionar(DpiDaJanela(Handle()), /*sugestao*/ nullptr);
}

RECT TForm::AreaDeTrabalho(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(monitor, &info)) LancarUltimoErro(L"consultar a tela");
    return info.rcWork;
}

RECT TForm::Retangulo(UINT dpi, const RECT& area) const {
    RECT janela{0, 0, Escalar(Width, dpi), Escalar(Height, dpi)};
    AjustarRetanguloJanela(janela, Estilo(icones_), EstiloEx, dpi);
    const int largura = janela.right - janela.left;
    const int altura = janela.bottom - janela.top;
    const int x = area.left + (area.right - area.left - largura) / 2;
    const int y = area.top + (area.bottom - area.top - altura) / 2;
    return RECT{x, y, x + largura, y + altura};
}

void TForm::Dimensionar(UINT dpi, const RECT* sugestao) {
    // Centred on the work area of the screen the window is on, or where Windows suggests.
    RECT r = Retangulo(dpi, AreaDeTrabalho(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY)));
    if (sugestao != nullptr) ::OffsetRect(&r, sugestao->left - r.left, sugestao->top - r.top);
    RECT atual{};
    if (!::GetWindowRect(Handle(), &atual) || !::EqualRect(&atual, &r)) {
        if (!::SetWindowPos(Handle(), /*hWndInsertAfter*/ nullptr, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE)) {
            LancarUltimoErro(L"posicionar a janela");
        }
    }
    AplicarEscala(dpi, RECT{0, 0, Escalar(Width, dpi), Escalar(Height, dpi)});
}

void TForm::Show() {
    ::ShowWindow(Handle(), SW_SHOW);
    ::UpdateWindow(Handle());
    RestaurarFoco();
}

void TForm::RestaurarFoco() {
    HWND alvo = foco_;
    if (alvo == nullptr || !::IsChild(Handle(), alvo) || !::IsWindowEnabled(alvo) ||
        !::IsWindowVisible(alvo)) {
        alvo = ::GetNextDlgTabItem(Handle(), /*hCtl*/ nullptr, FALSE);
    }
    ::SetFocus(alvo != nullptr ? alvo : Handle());
}

void TForm::Hide() {
    ::ShowWindow(Handle(), SW_HIDE);
}

void TForm::Close() {
    ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

LRESULT TForm::Mensagem(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CLOSE:
            if (CloseQuery()) ::DestroyWindow(Handle());
            return 0;
        case WM_DESTROY:
            // Closing the main window ends the program.
            if (Laco().JanelaPrincipal() == Handle()) Laco().Terminate();
            return 0;
        case WM_NCDESTROY:
            janela_.release();  // Windows has destroyed it
            return TContainer::Mensagem(msg, wParam, lParam);
        case WM_COMMAND:
            // IsDialogMessage turns Esc into IDCANCEL without a control behind it.
            if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
                TeclaEsc();
                return 0;
            }
            return TContainer::Mensagem(msg, wParam, lParam);
        case WM_DPICHANGED:
            Dimensionar(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_ACTIVATE:
            // As in a dialog: the focus leaves with the window and comes back to the
            // control that had it (the first one the first time).
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND foco = ::GetFocus();
                if (foco != nullptr && ::IsChild(Handle(), foco)) foco_ = foco;
            } else if (HIWORD(wParam) == 0) {
                RestaurarFoco();
            }
            return 0;
        case DM_GETDEFID:
            // Kept by the window, as a dialog does: the keyboard's moves change the
            // buttons' styles, not which one Enter presses.
            return idPadrao_ != 0 ? MAKELRESULT(idPadrao_, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            idPadrao_ = static_cast<int>(wParam);
            return TRUE;
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
            // High contrast turned on or off, or other system colours: every control of the
            // window draws again in the colours now in force.
            if (msg == WM_SYSCOLORCHANGE || wParam == SPI_SETHIGHCONTRAST) {
                ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
            return TContainer::Mensagem(msg, wParam, lParam);
        default:
            return TContainer::Mensagem(msg, wParam, lParam);
    }
}

void TForm::Paint(HDC dc, const RECT& cliente) {
    Preencher(dc, cliente, CorDeFundo());
}

}  // namespace plataforma
