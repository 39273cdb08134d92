// The percentage gauge: a horizontal bar with the percentage written on it.
#pragma once

#include <string>

#include "platform/Controle.h"

namespace plataforma {

class TGauge : public TJanelaPropria {
public:
    using TJanelaPropria::TJanelaPropria;

    int MinValue() const noexcept { return min_; }
    int MaxValue() const noexcept { return max_; }
    int Progress() const noexcept { return progress_; }

    // A new maximum lowers the value to it when needed.
    void SetMaxValue(int valor);
    // A new value is clamped to the range.
    void SetProgress(int valor);

    // Value × 100 ÷ range, rounded down; 0 when the range is empty.
    int PercentDone() const noexcept;

    void CriarJanela(HWND hwndPai) override;

protected:
    void Paint(HDC dc, const RECT& cliente) override;

private:
    void Mudou(int percentualAnterior);
    std::wstring TextoPercentual() const;

    int min_ = 0;
    int max_ = 100;
    int progress_ = 0;
};

}  // namespace plataforma
