// Panels: background, outer bevel, inner border, inner bevel, from the edge inwards.
#include "platform/janelas/Painel.h"
#include "platform/janelas/Pintura.h"

#include "platform/janelas/Escala.h"

namespace plataforma {

namespace {

// Painting works on one shrinking rectangle: a bevel moves it in by its thickness, so the next
// layer starts where the last one ended, and bvNone leaves it as it was. Recuo96 adds up the same
// layers in 96-dpi units, so a layer changed in Paint has to change there too.
void DesenharChanfro(HDC dc, RECT& r, TBevelCut corte, int espessura) {
    if (corte == TBevelCut::bvNone) return;
    // With high contrast a bevel is a plain line in the text colour.
    const bool contraste = AltoContraste();
    const COLORREF claro = ::GetSysColor(contraste ? COLOR_WINDOWTEXT : COLOR_BTNHIGHLIGHT);
    const COLORREF escuro = ::GetSysColor(contraste ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW);
    const COLORREF cima = corte == TBevelCut::bvRaised ? claro : escuro;
    const COLORREF baixo = corte == TBevelCut::bvRaised ? escuro : claro;
    for (int i = 0; i < espessura; ++i) {
        // The top and left lines stop a pixel short: the corners they share with the bottom and
        // right lines take the colour of those.
        Preencher(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, cima);
        Preencher(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, cima);
        Preencher(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, baixo);
        Preencher(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, baixo);
        ::InflateRect(&r, -1, -1);
    }
}

}  // namespace

void TPanel::CriarJanela(HWND hwndPai) {
    // WS_EX_CONTROLPARENT lets Tab reach the controls inside; WS_CLIPCHILDREN keeps the panel's
    // fill from painting over them.
    CriarJanelaPropria(WS_EX_CONTROLPARENT, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, L"", hwndPai, 0, 0, 0,
                       0);
    CriarFilhos();
}

int TPanel::Recuo96() const {
    // A raised outer bevel, a border of 4 and no inner bevel give 1 + 4 + 0 = 5.
    return (BevelOuter != TBevelCut::bvNone ? 1 : 0) + BorderWidth +
           (BevelInner != TBevelCut::bvNone ? 1 : 0);
}

void TPanel::Paint(HDC dc, const RECT& cliente) {
    Preencher(dc, cliente, CorDeFundo());
    const int linha = Escalar(1, DpiAtual());
    RECT r = cliente;
    DesenharChanfro(dc, r, BevelOuter, linha);
    ::InflateRect(&r, -Escalar(BorderWidth, DpiAtual()), -Escalar(BorderWidth, DpiAtual()));
    DesenharChanfro(dc, r, BevelInner, linha);
}

}  // namespace plataforma
