// A panel: a coloured area with optional bevels and an inner border, holding controls.
#pragma once

#include "platform/janelas/Controle.h"

namespace plataforma {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TContainer {
public:
    TPanel(TContainer* parent, int left, int top, int width, int height)
        : TContainer(parent, left, top, width, height) {}

    TBevelCut BevelOuter = TBevelCut::bvRaised;
    TBevelCut BevelInner = TBevelCut::bvNone;
    int BorderWidth = 0;

    void CriarJanela(HWND hwndPai) override;

protected:
    int Recuo96() const override;
    void Paint(HDC dc, const RECT& cliente) override;
};

}  // namespace plataforma
