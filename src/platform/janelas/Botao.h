// A push button (the system's BUTTON class) with a click event.
#pragma once

#include <functional>
#include <string>

#include "platform/janelas/Controle.h"

namespace plataforma {

class TBitBtn : public TControl {
public:
    TBitBtn(TContainer* parent, int left, int top, int width, int height, std::wstring sCaption)
        : TControl(parent, left, top, width, height), sCaption_(std::move(sCaption)) {}

    std::function<void()> OnClick;

    // The control ID of the button's window; 0 gives it one of its own.
    int Id = 0;

    // The default button of its window: drawn as such, pressed by Enter.
    bool Default = false;

    const std::wstring& Caption() const noexcept { return sCaption_; }

    void CriarJanela(HWND hwndPai) override;
    void Clique() override;

private:
    std::wstring sCaption_;
};

}  // namespace plataforma
