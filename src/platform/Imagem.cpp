// Images: 32-bit bitmap resources with straight alpha, premultiplied once at load time
// for AlphaBlend.
#include "platform/Imagem.h"
#include "platform/Pintura.h"

#include "platform/Erros.h"
#include "platform/Escala.h"

namespace plataforma {

namespace {

// Loads bitmap resources, prepares their pixels for blending and draws them over the control's
// background. CarregarImagem keeps one picture and optionally a larger one, and the size of the
// first is the unscaled size from which the automatic and the drawn sizes are computed. Paint
// chooses between the two by the size it has to fill.
Bitmap CarregarBitmapAlfa(UINT id) {
    // LR_CREATEDIBSECTION keeps the pixels in memory the program can address, which the loop below
    // needs.
    Bitmap bitmap(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                    MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                                    LR_CREATEDIBSECTION)));
    if (!bitmap) LancarUltimoErro(L"carregar uma imagem do programa");
    DIBSECTION dib{};
    // For a bitmap that is not a DIB section GetObject fills only the smaller BITMAP part, so the
    // returned size tells them apart.
    if (::GetObjectW(bitmap.get(), sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBitsPixel != 32 ||
        dib.dsBm.bmBits == nullptr) {
        throw Falha(L"Uma imagem do programa n\u00e3o tem o formato de 32 bits esperado");
    }
    auto* pixel = static_cast<BYTE*>(dib.dsBm.bmBits);
    // Rows of 32-bit pixels have no padding, so the whole picture can be walked as one run.
    const long long quantidade = static_cast<long long>(dib.dsBm.bmWidth) * dib.dsBm.bmHeight;
    for (long long i = 0; i < quantidade; ++i, pixel += 4) {
        const unsigned alfa = pixel[3];
        // A channel of 200 with alpha 128 becomes 200 * 128 / 255 = 100. Doing this twice would
        // darken the picture.
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<BYTE>(pixel[c] * alfa / 255);
    }
    return bitmap;
}

SIZE TamanhoDe(HBITMAP bitmap) {
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace

void TImage::CarregarImagem(UINT idRecurso, UINT idRecursoDuplo) {
    picture_ = CarregarBitmapAlfa(idRecurso);
    tamanho_ = TamanhoDe(picture_.get());
    if (idRecursoDuplo != 0) pictureDupla_ = CarregarBitmapAlfa(idRecursoDuplo);
    Invalidar();
}

void TImage::CriarJanela(HWND hwndPai) {
    CriarJanelaPropria(0, WS_CHILD | WS_VISIBLE, L"", hwndPai, 0, 0, 0, 0);
}

SIZE TImage::TamanhoEmPixels(UINT dpi) const {
    if (AutoSize && picture_) return SIZE{Escalar(tamanho_.cx, dpi), Escalar(tamanho_.cy, dpi)};
    return TJanelaPropria::TamanhoEmPixels(dpi);
}

void TImage::Paint(HDC dc, const RECT& cliente) {
    Preencher(dc, cliente, CorDeFundo());
    if (!picture_) return;

    int largura = Escalar(tamanho_.cx, DpiAtual());
    int altura = Escalar(tamanho_.cy, DpiAtual());
    if (Stretch) {
        largura = cliente.right;
        altura = cliente.bottom;
    }
    // Stretching makes both differences zero. A centred picture wider than the box starts at a
    // negative x and loses both sides equally: 140 in 100 gives -20.
    const int x = Center || Stretch ? (cliente.right - largura) / 2 : 0;
    const int y = Center || Stretch ? (cliente.bottom - altura) / 2 : 0;

    // The double-size picture reads better whenever the box is larger than the plain one.
    const HBITMAP origem =
        pictureDupla_ && (largura > tamanho_.cx || altura > tamanho_.cy) ? pictureDupla_.get()
                                                                         : picture_.get();
    // Measured from the chosen bitmap, so the whole of it is scaled into the target whatever its
    // own size.
    const SIZE tamanhoOrigem = TamanhoDe(origem);
    DcMemoria memoria(::CreateCompatibleDC(dc));
    if (!memoria) return;
    SelecaoEscopo selecao(memoria.get(), origem);
    const BLENDFUNCTION mistura{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, x, y, largura, altura, memoria.get(), 0, 0, tamanhoOrigem.cx,
                 tamanhoOrigem.cy, mistura);
}

}  // namespace plataforma
