// The percentage gauge: a horizontal bar with the percentage written on it.
#pragma once

#include <string>

#include "platform/Controle.h"
#include "platform/ModeloMedidor.h"

namespace plataforma {

class TGauge : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

    int MinValue() const noexcept { return modelo_.Minimo(); }
    int MaxValue() const noexcept { return modelo_.Maximo(); }
    int Progress() const noexcept { return modelo_.Valor(); }

    // A new maximum lowers the value to it when needed.
    void SetMaxValue(int valor);
    // A new value is clamped to the range.
    void SetProgress(int valor);

    int PercentDone() const noexcept { return modelo_.Percentual(); }

    // How many times the shown percentage changed, for the support log.
    int Atualizacoes() const noexcept { return atualizacoes_; }

    void CriarJanela(HWND hwndPai) override;

protected:
    void Paint(HDC dc, const RECT& cliente) override;

private:
    void Mudou(int percentualAnterior);
    std::wstring TextoPercentual() const;

    ModeloMedidor modelo_;
    int atualizacoes_ = 0;
};

}  // namespace plataforma
