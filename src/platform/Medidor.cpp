// The gauge repaints only when the percentage it shows changes.
#include "platform/Medidor.h"

#include <string>

#include "platform/Escala.h"
#include "platform/Numeros.h"
#include "platform/Pintura.h"

namespace plataforma {

void TGauge::SetMaxValue(int valor) {
    const int antes = PercentDone();
    modelo_.DefinirMaximo(valor);
    Mudou(antes);
}

void TGauge::SetProgress(int valor) {
    const int antes = PercentDone();
    modelo_.DefinirValor(valor);
    Mudou(antes);
}

void TGauge::Mudou(int percentualAnterior) {
    if (PercentDone() == percentualAnterior || Handle() == nullptr) return;
    ++atualizacoes_;
    // The window text carries the percentage too, for screen readers and test tools.
    ::SetWindowTextW(Handle(), TextoPercentual().c_str());
    Invalidar();
}

void TGauge::CriarJanela(HWND hwndPai) {
    CriarJanelaPropria(0, WS_CHILD | WS_VISIBLE, TextoPercentual(), hwndPai, 0, 0, 0, 0);
}

std::wstring TGauge::TextoPercentual() const {
    return Decimal(PercentDone()) + L"%";
}

void TGauge::Paint(HDC dc, const RECT& cliente) {
    // A one-pixel frame, the white track, and the filled part in the selection colour.
    Preencher(dc, cliente, ::GetSysColor(COLOR_BTNSHADOW));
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
