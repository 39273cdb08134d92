// The percentage gauge: a horizontal bar with the percentage written on it. To assistive
// technology it is a progress bar named by its label, whose value is the percentage shown.
#pragma once

#include <string>

#include "platform/janelas/Acessivel.h"
#include "platform/janelas/Controle.h"
#include "platform/janelas/ModeloMedidor.h"

namespace plataforma {

class TLabel;

class TGauge : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

    // The label that says what progresses: its text is the bar's name to a screen reader.
    const TLabel* Rotulo = nullptr;

    int MinValue() const noexcept { return modelo_.MinValue(); }
    int MaxValue() const noexcept { return modelo_.MaxValue(); }
    int Progress() const noexcept { return modelo_.Progress(); }

    // A new maximum lowers the value to it when needed.
    void SetMaxValue(int valor);
    // A new value is clamped to the range.
    void SetProgress(int valor);

    int PercentDone() const noexcept { return modelo_.PercentDone(); }

    // How many times the shown percentage changed, for the support log.
    int Atualizacoes() const noexcept { return atualizacoes_; }

    void CriarJanela(HWND hwndPai) override;

protected:
    LRESULT Mensagem(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc, const RECT& cliente) override;

private:
    void Mudou(int percentualAnterior);
    std::wstring TextoPercentual() const;

    ModeloMedidor modelo_;
    int atualizacoes_ = 0;
    AcessoDoControle acesso_{ROLE_SYSTEM_PROGRESSBAR, STATE_SYSTEM_READONLY};
};

}  // namespace plataforma
