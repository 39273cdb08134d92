// The base of every control on our forms: its place and size at 96 dpi, its font and
// colour, and, for the windows of our own class, the one window procedure that binds
// the object at WM_NCCREATE and hands each message to a named handler.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sistema/Handle.h"

namespace plataforma {

class TContainer;

enum class TAlign { alNone, alTop, alClient };

// Colour values: a COLORREF, or clNone to take the parent's colour.
constexpr COLORREF clNone = CLR_INVALID;
constexpr COLORREF clBlue = RGB(0, 0, 255);
constexpr COLORREF clWhite = RGB(255, 255, 255);

struct TFont {
    std::wstring Name = L"Tahoma";
    int Size = 8;    // points, used when Height is 0
    int Height = 0;  // character height in pixels at 96 dpi
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    COLORREF Color = clNone;  // clNone: the system's button text colour
};

// A font for the given DPI.
Fonte CriarFonte(const TFont& fonte, UINT dpi);

// Whether the system's high-contrast setting is on: our controls then draw in the system's
// window, text and highlight colours instead of their own (pictures stay as they are).
bool AltoContraste() noexcept;

class TControl {
public:
    // Places the control in its parent, at Left/Top with Width/Height, all at 96 dpi.
    TControl(TContainer* parent, int left, int top, int width, int height);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const noexcept { return hwnd_; }
    TContainer* Parent() const noexcept { return parent_; }

    int Left, Top, Width, Height;
    TAlign Align = TAlign::alNone;
    TFont Font;
    COLORREF Color = clNone;   // background; clNone takes the parent's
    LPCWSTR Cursor = nullptr;  // the control's own mouse pointer (IDC_*), or the arrow

    // The background and text colours actually drawn.
    COLORREF CorDeFundo() const;
    COLORREF CorDoTexto() const;

    // Creates the control's window (and its children's) under hwndPai.
    virtual void CriarJanela(HWND hwndPai) = 0;

    // Moves the window to its place at the given DPI and rebuilds its font. posicao is
    // the scaled rectangle in the parent's client area.
    virtual void AplicarEscala(UINT dpi, const RECT& posicao);

    // The size in pixels at the given DPI (a label measures its text).
    virtual SIZE TamanhoEmPixels(UINT dpi) const;

    // A press of a button-like child, sent by the parent on WM_COMMAND.
    virtual void Clique() {}

protected:
    HFONT FonteAtual() const noexcept { return fonte_.get(); }
    UINT DpiAtual() const noexcept { return dpi_; }
    void DefinirHandle(HWND hwnd) noexcept { hwnd_ = hwnd; }

private:
    TContainer* parent_;
    HWND hwnd_ = nullptr;  // destroyed with its top-level window, not by us
    Fonte fonte_;
    UINT dpi_ = 96;
};

// A window of our own class.
class TCustomControl : public TControl {
public:
    using TControl::TControl;

protected:
    // Creates the window of our class with this object bound to it.
    HWND CriarJanelaPropria(DWORD estiloEx, DWORD estilo, const std::wstring& sTitulo, HWND hwndPai, int x,
                            int y, int largura, int altura);

    // Each message goes here first; the default handles painting, the pointer and
    // clicks of child buttons, and passes the rest to DefWindowProc.
    virtual LRESULT Mensagem(UINT msg, WPARAM wParam, LPARAM lParam);

    // Draws the whole client area into an off-screen bitmap (double buffering).
    virtual void Paint(HDC /*dc*/, const RECT& /*cliente*/) {}

    // Asks for a repaint of the whole control.
    void Invalidar();

private:
    static LRESULT CALLBACK ProcJanela(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void WMPaint();
    bool WMSetCursor(HWND hwndAlvo, UINT areaAtingida);
    bool WMCommand(WPARAM wParam, LPARAM lParam);
};

// A control that holds others and lays out the aligned ones.
class TContainer : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

    void Adicionar(TControl* filho) { filhos_.push_back(filho); }
    void AplicarEscala(UINT dpi, const RECT& posicao) override;

protected:
    // Creates the children's windows inside this one.
    void CriarFilhos();

    // The part of the client area left to aligned children, at 96 dpi inset values.
    virtual int Recuo96() const { return 0; }

    // Places the children at the given DPI inside a client area of the given size.
    void PosicionarFilhos(UINT dpi, int larguraCliente, int alturaCliente);

    LRESULT Mensagem(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<TControl*> filhos_;
};

}  // namespace plataforma
