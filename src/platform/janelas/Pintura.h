// Filling an area with a colour: the DC's own brush, so that no brush is made and freed
// for every paint or every bevel line.
#pragma once

#include <windows.h>

namespace plataforma {

inline void Preencher(HDC dc, const RECT& area, COLORREF cor) {
    ::SetDCBrushColor(dc, cor);
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

}  // namespace plataforma
