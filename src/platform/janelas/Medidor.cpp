// The gauge repaints, and tells assistive technology, only when the percentage it shows
// changes.
#include "platform/janelas/Medidor.h"

#include <string>

#include "platform/janelas/Escala.h"
#include "platform/sistema/Numeros.h"
#include "platform/janelas/Pintura.h"
#include "platform/janelas/Rotulo.h"

namespace plataforma {

void TGauge::SetMaxValue(int valor) {
    const int antes = PercentDone();
    modelo_.SetMaxValue(valor);
    Mudou(antes);
}

void TGauge::SetProgress(int valor) {
    const int antes = PercentDone();
    modelo_.SetProgress(valor);
    Mudou(antes);
}

void TGauge::Mudou(int percentualAnterior) {
    if (PercentDone() == percentualAnterior || Handle() == nullptr) return;
    ++atualizacoes_;
    // The window text carries the percentage too, for test and support tools.
    const std::wstring sTexto = TextoPercentual();
    ::SetWindowTextW(Handle(), sTexto.c_str());
    acesso_.DefinirValor(sTexto);
    // A screen reader announces the new value.
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
    Invalidar();
}

void TGauge::CriarJanela(HWND hwndPai) {
    acesso_.DefinirValor(TextoPercentual());
    CriarJanelaPropria(0, WS_CHILD | WS_VISIBLE, TextoPercentual(), hwndPai, 0, 0, 0, 0);
}

LRESULT TGauge::Mensagem(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETOBJECT && Rotulo != nullptr) acesso_.DefinirNome(Rotulo->Caption());
    if (const LRESULT resposta = acesso_.Mensagem(Handle(), msg, wParam, lParam)) return resposta;
    return TCustomControl::Mensagem(msg, wParam, lParam);
}

std::wstring TGauge::TextoPercentual() const {
    return Decimal(PercentDone()) + L"%";
}

void TGauge::Paint(HDC dc, const RECT& cliente) {
    // A one-pixel frame, the track, and the filled part in the selection colour; with high
    // contrast the frame is in the text colour, so that the bar's edge shows.
    const bool contraste = AltoContraste();
    Preencher(dc, cliente, ::GetSysColor(contraste ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW));
    RECT trilho = cliente;
    const int borda = Escalar(1, DpiAtual());
    ::InflateRect(&trilho, -borda, -borda);
    Preencher(dc, trilho, ::GetSysColor(COLOR_WINDOW));

    const int percentual = PercentDone();
    RECT cheio = trilho;
    cheio.right = trilho.left + (trilho.right - trilho.left) * percentual / 100;
    Preencher(dc, cheio, ::GetSysColor(COLOR_HIGHLIGHT));

    // The text reads in both parts: light over the filled part, dark over the track.
    const std::wstring sTexto = TextoPercentual();
    SelecaoEscopo selecao(dc, FonteAtual());
    ::SetBkMode(dc, TRANSPARENT);
    const UINT formato = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    RECT vazio = trilho;
    vazio.left = cheio.right;
    for (const auto& [parte, cor] :
         {std::pair{cheio, COLOR_HIGHLIGHTTEXT}, std::pair{vazio, COLOR_WINDOWTEXT}}) {
        if (parte.right <= parte.left) continue;
        const int estado = ::SaveDC(dc);
        ::IntersectClipRect(dc, parte.left, parte.top, parte.right, parte.bottom);
        ::SetTextColor(dc, ::GetSysColor(cor));
        RECT area = trilho;
        ::DrawTextW(dc, sTexto.c_str(), static_cast<int>(sTexto.size()), &area, formato);
        ::RestoreDC(dc, estado);
    }
}

}  // namespace plataforma
