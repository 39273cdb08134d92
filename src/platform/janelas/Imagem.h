// An image: a picture with alpha from the resources (PNG), drawn over the parent's colour.
#pragma once

#include "platform/janelas/Controle.h"

namespace plataforma {

class TImage : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

    bool Stretch = false;   // fills the control's box
    bool Center = false;    // centred when not stretched
    bool AutoSize = false;  // the control takes the picture's size at 96 dpi

    // The picture as PNG resources: one drawn at 96 dpi and one of double size for high DPI
    // (0 when there is none). Only the size is read here; each is decoded when first drawn.
    void CarregarImagem(UINT idRecurso, UINT idRecursoDuplo);

    void CriarJanela(HWND hwndPai) override;
    SIZE TamanhoEmPixels(UINT dpi) const override;

protected:
    void Paint(HDC dc, const RECT& cliente) override;

private:
    Bitmap imagem_;
    Bitmap imagemDupla_;
    UINT id_ = 0;  // the pictures still to decode (0: decoded, tried, or none)
    UINT idDuplo_ = 0;
    SIZE tamanho_{0, 0};
};

}  // namespace plataforma
