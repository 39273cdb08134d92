// A label: one line of text sized to fit, drawn on its parent's colour. To assistive
// technology it is static text named by what it says, read when asked.
#pragma once

#include <string>

#include "platform/janelas/Acessivel.h"
#include "platform/janelas/Controle.h"

namespace plataforma {

class TLabel : public TCustomControl {
public:
    TLabel(TContainer* parent, int left, int top, std::wstring sCaption)
        : TCustomControl(parent, left, top, 0, 0), sCaption_(std::move(sCaption)) {}

    const std::wstring& Caption() const noexcept { return sCaption_; }
    // A new text: the label takes its size and repaints.
    void SetCaption(const std::wstring& sCaption);

    void CriarJanela(HWND hwndPai) override;
    SIZE TamanhoEmPixels(UINT dpi) const override;

protected:
    LRESULT Mensagem(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc, const RECT& cliente) override;

private:
    std::wstring sCaption_;
    AcessoDoControle acesso_{ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY};
};

}  // namespace plataforma
