// Controls, our window class and its window procedure, and the layout of containers.
#include "platform/janelas/Controle.h"

#include "platform/sistema/ClasseJanela.h"
#include "platform/sistema/Erros.h"
#include "platform/janelas/Escala.h"
#include "platform/janelas/Tela.h"
#include "platform/sistema/LacoMensagens.h"

namespace plataforma {

namespace {

// One window class serves every window made by CriarJanelaPropria; what tells them apart is the
// TControl pointer each keeps in GWLP_USERDATA.
constexpr wchar_t NomeClasse[] = L"ZVRUpdate.Janela";

}  // namespace

// Height, when not 0, takes precedence over Size, which is in points (1/72 inch). A Size of 9
// gives 9 * 96 / 72 = 12 pixels at 96 dpi and 18 at 144. The minus sign asks Windows for that
// height of the characters themselves, without the internal leading of the cell.
Fonte CriarFonte(const TFont& fonte, UINT dpi) {
    LOGFONTW lf{};
    lf.lfHeight =
        fonte.Height != 0 ? -Escalar(fonte.Height, dpi) : -::MulDiv(fonte.Size, static_cast<int>(dpi), 72);
    lf.lfWeight = fonte.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = fonte.Italic;
    lf.lfUnderline = fonte.Underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    // At most 31 characters are copied; the zeroed LOGFONTW supplies the terminator that copy does
    // not write.
    fonte.Name.copy(lf.lfFaceName, LF_FACESIZE - 1);
    Fonte nova(::CreateFontIndirectW(&lf));
    if (!nova) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"criar a fonte " + fonte.Name, erro);
    }
    return nova;
}

// Asked of Windows at each call and not cached, so a change of the setting is seen at the next
// use. A failed query counts as off.
bool AltoContraste() noexcept {
    HIGHCONTRASTW contraste{};
    contraste.cbSize = sizeof contraste;
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contraste, &contraste, 0) &&
           (contraste.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

TControl::TControl(TContainer* parent, int left, int top, int width, int height)
    : Left(left), Top(top), Width(width), Height(height), parent_(parent) {
    if (parent_ != nullptr) parent_->Adicionar(this);
}

// High contrast overrides every chosen colour, and CorDoTexto does the same with the matching
// system colour, so text and background stay a readable pair. Otherwise a control without a colour
// takes its parent's, up the chain to the button face.
COLORREF TControl::CorDeFundo() const {
    if (AltoContraste()) return ::GetSysColor(COLOR_WINDOW);
    if (Color != clNone) return Color;
    if (parent_ != nullptr) return parent_->CorDeFundo();
    return ::GetSysColor(COLOR_BTNFACE);
}

COLORREF TControl::CorDoTexto() const {
    if (AltoContraste()) return ::GetSysColor(COLOR_WINDOWTEXT);
    return Font.Color != clNone ? Font.Color : ::GetSysColor(COLOR_BTNTEXT);
}

SIZE TControl::TamanhoEmPixels(UINT dpi) const {
    return SIZE{Escalar(Width, dpi), Escalar(Height, dpi)};
}

// Can be called before the window exists: the dpi and the font are then kept and nothing else
// happens. WM_SETFONT does not hand the font over to the window, so fonte_ must live as long as
// the window uses it.
void TControl::AplicarEscala(UINT dpi, const RECT& posicao) {
    dpi_ = dpi;
    fonte_ = CriarFonte(Font, dpi);

    if (hwnd_ == nullptr) return;
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fonte_.get()), FALSE);
    // Only child windows are moved. GetParent alone would not do, as it also returns the owner of
    // a top-level window, hence the test of WS_CHILD.
    if (::GetParent(hwnd_) != nullptr && (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD) != 0) {
        if (!::SetWindowPos(hwnd_, /*hWndInsertAfter*/ nullptr, posicao.left, posicao.top,
                            posicao.right - posicao.left, posicao.bottom - posicao.top,
                            SWP_NOZORDER | SWP_NOACTIVATE)) {
            LancarUltimoErro(L"posicionar um controle");
        }
    }
    ::InvalidateRect(hwnd_, /*lpRect*/ nullptr, TRUE);
}

// The stored pointer is compared with this because Handle may be out of date: a system button is
// destroyed without telling its object, and Windows may reuse the handle for another window.
TControl::~TControl() {
    // A window that outlives its object (a form's controls go before the form's window)
    // must not reach it again: its last messages go to DefWindowProc.
    if (Handle() != nullptr && ::IsWindow(Handle()) &&
        ::GetWindowLongPtrW(Handle(), GWLP_USERDATA) ==
            reinterpret_cast<LONG_PTR>(static_cast<TControl*>(this))) {
        ::SetWindowLongPtrW(Handle(), GWLP_USERDATA, 0);
    }
}

HWND TCustomControl::CriarJanelaPropria(DWORD estiloEx, DWORD estilo, const std::wstring& sTitulo,
                                        HWND hwndPai, int x, int y, int largura, int altura) {
    // The program's icon is resource 1; a test program without one gets the default.
    RegistrarClasse(NomeClasse, &TCustomControl::ProcJanela,
                    ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)), CS_HREDRAW | CS_VREDRAW);
    // The pointer is passed as TControl* because ProcJanela casts the void* back to exactly that
    // type. Messages already reach Mensagem during this call, with Handle set by WM_NCCREATE,
    // before hwnd is returned here.
    const HWND hwnd =
        ::CreateWindowExW(estiloEx, NomeClasse, sTitulo.c_str(), estilo, x, y, largura, altura, hwndPai,
                          /*hMenu*/ nullptr, ::GetModuleHandleW(nullptr), static_cast<TControl*>(this));
    if (hwnd == nullptr) LancarUltimoErro(L"criar uma janela");
    return hwnd;
}

// The path of every message: find the object, let its Mensagem answer, and report what it throws.
// An exception leaves the result at 0.
LRESULT CALLBACK TCustomControl::ProcJanela(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TCustomControl* self = nullptr;
    if (msg == WM_NCCREATE) {
        auto* criacao = reinterpret_cast<CREATESTRUCTW*>(lParam);
        self = static_cast<TCustomControl*>(static_cast<TControl*>(criacao->lpCreateParams));
        self->DefinirHandle(hwnd);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<TControl*>(self)));
    } else {
        self = static_cast<TCustomControl*>(
            reinterpret_cast<TControl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    }
    // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE has stored the object;
    // others may come after the destructor of TControl has cleared it.
    if (self == nullptr) return ::DefWindowProcW(hwnd, msg, wParam, lParam);

    LRESULT resultado = 0;
    try {
        resultado = self->Mensagem(msg, wParam, lParam);
    } catch (...) {
        // No exception crosses into Windows: it goes to the default error report.
        Laco().ShowException(MensagemDaExcecaoAtual());
    }
    // The last message of a window. The link is cut only after Mensagem has run, since that still
    // needs Handle for DefWindowProcW.
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->DefinirHandle(nullptr);
    }
    return resultado;
}

// Derived classes take the messages they want and pass the rest here, as TContainer does; what is
// not handled here ends in DefWindowProcW.
LRESULT TCustomControl::Mensagem(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // Paint covers every pixel
        case WM_PAINT:
            WMPaint();
            return 0;
        case WM_SETCURSOR:
            if (WMSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam))) return TRUE;
            break;
        case WM_COMMAND:
            if (WMCommand(wParam, lParam)) return 0;
            break;
        default:
            break;
    }
    return ::DefWindowProcW(Handle(), msg, wParam, lParam);
}

void TCustomControl::Invalidar() {
    if (Handle() != nullptr) ::InvalidateRect(Handle(), /*lpRect*/ nullptr, FALSE);
}

// Draws the whole client area into a bitmap and copies it in one go, so no half-drawn picture
// shows. Paint must fill the entire rectangle it is given, because neither the erase step nor the
// new bitmap provides a background.
void TCustomControl::WMPaint() {
    PinturaEscopo pintura(Handle());
    RECT cliente{};
    ::GetClientRect(Handle(), &cliente);
    if (cliente.right <= 0 || cliente.bottom <= 0) return;

    DcMemoria memoria(::CreateCompatibleDC(pintura.Dc()));
    Bitmap quadro(::CreateCompatibleBitmap(pintura.Dc(), cliente.right, cliente.bottom));
    if (!memoria || !quadro) {
        Paint(pintura.Dc(), cliente);  // out of GDI resources: draw straight to the screen
        return;
    }
    {
        SelecaoEscopo selecao(memoria.get(), quadro.get());
        Paint(memoria.get(), cliente);
        ::BitBlt(pintura.Dc(), 0, 0, cliente.right, cliente.bottom, memoria.get(), 0, 0, SRCCOPY);
    }
}

// DefWindowProc of a child offers WM_SETCURSOR to its parent first, so the busy pointer set here
// also covers system controls inside our windows.
bool TCustomControl::WMSetCursor(HWND hwndAlvo, UINT areaAtingida) {
    // The busy pointer of the whole application wins over every control's own.
    if (Screen.Cursor() == TCursor::crHourGlass) {
        ::SetCursor(::LoadCursorW(/*hInstance*/ nullptr, IDC_WAIT));
        return true;
    }
    // Over a child or the window's frame the answer is left to others: the child picks its own
    // pointer, and Windows the sizing arrows.
    if (hwndAlvo != Handle() || areaAtingida != HTCLIENT) return false;
    ::SetCursor(::LoadCursorW(/*hInstance*/ nullptr, Cursor != nullptr ? Cursor : IDC_ARROW));
    return true;
}

bool TCustomControl::WMCommand(WPARAM wParam, LPARAM lParam) {
    const auto hwndFilho = reinterpret_cast<HWND>(lParam);
    // BN_CLICKED is 0, the same high word that a menu command carries, so only the null window
    // handle tells a menu from a button.
    if (hwndFilho == nullptr || HIWORD(wParam) != BN_CLICKED) return false;
    // From the button's parent, or from IsDialogMessage to the form (Enter on a button
    // inside a panel).
    if (!::IsChild(Handle(), hwndFilho)) return false;
    // The slot is read as a TControl* without any check of its type, so every window placed inside
    // ours must keep either that pointer or 0 there.
    auto* filho = reinterpret_cast<TControl*>(::GetWindowLongPtrW(hwndFilho, GWLP_USERDATA));
    if (filho == nullptr) return false;
    filho->Clique();
    return true;
}

// The container's own window must exist first, as Handle becomes the children's parent.
void TContainer::CriarFilhos() {
    for (TControl* filho : filhos_) filho->CriarJanela(Handle());
}

// The size of posicao is taken as the client size, so the layout counts on a container without
// borders of its own.
void TContainer::AplicarEscala(UINT dpi, const RECT& posicao) {
    TCustomControl::AplicarEscala(dpi, posicao);
    PosicionarFilhos(dpi, posicao.right - posicao.left, posicao.bottom - posicao.top);
}

// Children are laid out in the order of filhos_, and livre is what remains. With no margin, a
// width of 300 and two alTop children 60 and 30 pixels high after scaling, they get rows 0 to 60
// and 60 to 90, and an alClient child gets the rest from 90 down.
void TContainer::PosicionarFilhos(UINT dpi, int larguraCliente, int alturaCliente) {
    const int recuo = Escalar(Recuo96(), dpi);
    RECT livre{recuo, recuo, larguraCliente - recuo, alturaCliente - recuo};
    for (TControl* filho : filhos_) {
        RECT r{};
        switch (filho->Align) {
            case TAlign::alTop:
                r = RECT{livre.left, livre.top, livre.right, livre.top + Escalar(filho->Height, dpi)};
                livre.top = r.bottom;
                break;
            case TAlign::alClient:
                // livre is not reduced here, so an alTop child that follows an alClient one would
                // lie over it: alClient belongs last.
                r = livre;
                break;
            // Placed by its own Left and Top from the container's corner, regardless of the margin
            // and of the space the aligned children took.
            case TAlign::alNone: {
                const SIZE tamanho = filho->TamanhoEmPixels(dpi);
                r.left = Escalar(filho->Left, dpi);
                r.top = Escalar(filho->Top, dpi);
                r.right = r.left + tamanho.cx;
                r.bottom = r.top + tamanho.cy;
                break;
            }
        }
        // For a child that is itself a container this call lays out its children in turn, so one
        // call at the top scales the whole tree.
        filho->AplicarEscala(dpi, r);
    }
}

LRESULT TContainer::Mensagem(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC: {
            // System controls on us draw their corners in our colour, as it is now (high
            // contrast may have changed it): the DC's own brush, so none is kept.
            const auto dc = reinterpret_cast<HDC>(wParam);
            const COLORREF cor = CorDeFundo();
            ::SetBkColor(dc, cor);
            ::SetDCBrushColor(dc, cor);
            // A stock brush belongs to the system, so nobody has to delete it; it paints in the
            // colour just set on this DC.
            return reinterpret_cast<LRESULT>(::GetStockObject(DC_BRUSH));
        }
        default:
            return TCustomControl::Mensagem(msg, wParam, lParam);
    }
}

}  // namespace plataforma
