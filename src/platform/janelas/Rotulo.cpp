// Labels.
#include "platform/janelas/Rotulo.h"
#include "platform/janelas/Pintura.h"

#include "platform/sistema/Erros.h"

namespace plataforma {

// The label's size comes from measuring its text in its font at a given dpi. A changed caption is
// stored first, because the measuring reads it, and then goes to the window, which is resized and
// repainted; with no window yet, storing it is all that happens.
void TLabel::CriarJanela(HWND hwndPai) {
    CriarJanelaPropria(0, WS_CHILD | WS_VISIBLE, sCaption_, hwndPai, 0, 0, 0, 0);
}

void TLabel::SetCaption(const std::wstring& sCaption) {
    if (sCaption == sCaption_) return;
    sCaption_ = sCaption;
    acesso_.DefinirNome(sCaption_);
    const HWND hwnd = Handle();
    if (hwnd == nullptr) return;
    ::SetWindowTextW(hwnd, sCaption_.c_str());
    const SIZE tamanho = TamanhoEmPixels(DpiAtual());
    ::SetWindowPos(hwnd, /*hWndInsertAfter*/ nullptr, 0, 0, tamanho.cx, tamanho.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidar();
}

LRESULT TLabel::Mensagem(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETOBJECT) acesso_.DefinirNome(sCaption_);
    if (const LRESULT resposta = acesso_.Mensagem(Handle(), msg, wParam, lParam)) return resposta;
    return TCustomControl::Mensagem(msg, wParam, lParam);
}

SIZE TLabel::TamanhoEmPixels(UINT dpi) const {
    const Fonte fonte = CriarFonte(Font, dpi);
    // A memory DC, so that the text can be measured before the label has a window.
    DcMemoria dc(::CreateCompatibleDC(/*hdc*/ nullptr));
    if (!dc) LancarUltimoErro(L"medir o texto");
    // Declared last, so it is destroyed first, while the font and the DC still exist.
    SelecaoEscopo selecao(dc.get(), fonte.get());
    SIZE tamanho{};
    if (!::GetTextExtentPoint32W(dc.get(), sCaption_.c_str(), static_cast<int>(sCaption_.size()), &tamanho)) {
        LancarUltimoErro(L"medir o texto");
    }
    return tamanho;
}

void TLabel::Paint(HDC dc, const RECT& cliente) {
    Preencher(dc, cliente, CorDeFundo());
    SelecaoEscopo selecao(dc, FonteAtual());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, CorDoTexto());
    ::TextOutW(dc, 0, 0, sCaption_.c_str(), static_cast<int>(sCaption_.size()));
}

}  // namespace plataforma
