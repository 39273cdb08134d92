// Top-level forms: creation, size and centring at the window's DPI, closing.
#include "platform/Formulario.h"
#include "platform/Pintura.h"

#include "platform/Aplicacao.h"
#include "platform/Erros.h"
#include "platform/Escala.h"

namespace plataforma {

namespace {

DWORD Estilo(BotoesDoTitulo icones) {
    // A single border that cannot be dragged to resize.
    const DWORD base = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    return icones == BotoesDoTitulo::Todos ? base | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX : base;
}

constexpr DWORD EstiloEx = WS_EX_CONTROLPARENT;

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
    const TForm* principal = Application.MainForm();
    CriarJanela(principal != nullptr && principal != this ? principal->Handle() : nullptr);
    FormCreate();
}

void TForm::CriarJanela(HWND hwndDono) {
    janela_.reset(CriarJanelaPropria(EstiloEx, Estilo(icones_), sCaption_, hwndDono, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT));
    CriarFilhos();
    Dimensionar(DpiDaJanela(Handle()), /*sugestao*/ nullptr);
}

void TForm::Dimensionar(UINT dpi, const RECT* sugestao) {
    const int larguraCliente = Escalar(Width, dpi);
    const int alturaCliente = Escalar(Height, dpi);
    RECT janela{0, 0, larguraCliente, alturaCliente};
    AjustarRetanguloJanela(janela, Estilo(icones_), EstiloEx, dpi);
    const int largura = janela.right - janela.left;
    const int altura = janela.bottom - janela.top;

    int x = 0;
    int y = 0;
    if (sugestao != nullptr) {
        x = sugestao->left;
        y = sugestao->top;
    } else {
        // Centred on the work area of the screen the window is on.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!::GetMonitorInfoW(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            LancarUltimoErro(L"consultar a tela");
        }
        const RECT& area = monitor.rcWork;
        x = area.left + (area.right - area.left - largura) / 2;
        y = area.top + (area.bottom - area.top - altura) / 2;
    }
    if (!::SetWindowPos(Handle(), /*hWndInsertAfter*/ nullptr, x, y, largura, altura,
                        SWP_NOZORDER | SWP_NOACTIVATE)) {
        LancarUltimoErro(L"posicionar a janela");
    }
    AplicarEscala(dpi, RECT{0, 0, larguraCliente, alturaCliente});
}

void TForm::Show() {
    ::ShowWindow(Handle(), SW_SHOW);
    ::UpdateWindow(Handle());
    if (const HWND primeiro = ::GetNextDlgTabItem(Handle(), /*hCtl*/ nullptr, FALSE)) {
        ::SetFocus(primeiro);
    }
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
            if (Application.MainForm() == this) Application.Terminate();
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
        default:
            return TContainer::Mensagem(msg, wParam, lParam);
    }
}

void TForm::Paint(HDC dc, const RECT& cliente) {
    Preencher(dc, cliente, CorDeFundo());
}

}  // namespace plataforma
