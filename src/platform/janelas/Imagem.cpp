// Images: PNG resources (type "PNG"), decoded by the Windows Imaging Component into a 32-bit
// DIB section with straight alpha, then premultiplied once for AlphaBlend. PNG keeps the exe
// small; the pixels are those of the pictures as drawn. A picture is decoded when first
// drawn: creating WIC loads windowscodecs and its dependencies, which need not delay the
// window's appearance.
#include "platform/janelas/Imagem.h"
#include "platform/janelas/Pintura.h"

#include <wincodec.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/sistema/Erros.h"
#include "platform/janelas/Escala.h"

namespace plataforma {

namespace {

// WIC's identifiers, here rather than from the import libraries, which hold each among a
// few kilobytes of others.
constexpr CLSID kClsidWicImagingFactory = {
    0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID kFormato32bppBgra = {
    0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0f}};

// The resource's bytes, which live as long as the module.
std::pair<const BYTE*, DWORD> BytesDoRecurso(UINT id) {
    const HMODULE modulo = ::GetModuleHandleW(nullptr);
    const HRSRC info = ::FindResourceW(modulo, MAKEINTRESOURCEW(id), L"PNG");
    if (info == nullptr) LancarUltimoErro(L"achar uma imagem do programa");
    const HGLOBAL carregado = ::LoadResource(modulo, info);
    const void* bytes = carregado != nullptr ? ::LockResource(carregado) : nullptr;
    if (bytes == nullptr) LancarUltimoErro(L"carregar uma imagem do programa");
    return {static_cast<const BYTE*>(bytes), ::SizeofResource(modulo, info)};
}

Bitmap CarregarPng(UINT id) {
    const auto [bytes, tamanho] = BytesDoRecurso(id);
    ComPtr<IWICImagingFactory> fabrica;
    VerificarHr(::CoCreateInstance(kClsidWicImagingFactory, /*pUnkOuter*/ nullptr, CLSCTX_INPROC_SERVER,
                                   __uuidof(IWICImagingFactory), reinterpret_cast<void**>(fabrica.put())),
                L"iniciar o decodificador de imagens");
    ComPtr<IWICStream> fluxo;
    VerificarHr(fabrica->CreateStream(fluxo.put()), L"ler uma imagem do programa");
    VerificarHr(fluxo->InitializeFromMemory(const_cast<BYTE*>(bytes), tamanho),
                L"ler uma imagem do programa");
    ComPtr<IWICBitmapDecoder> decodificador;
    VerificarHr(fabrica->CreateDecoderFromStream(fluxo.get(), /*pguidVendor*/ nullptr,
                                                 WICDecodeMetadataCacheOnDemand, decodificador.put()),
                L"decodificar uma imagem do programa");
    ComPtr<IWICBitmapFrameDecode> quadro;
    VerificarHr(decodificador->GetFrame(0, quadro.put()), L"decodificar uma imagem do programa");
    ComPtr<IWICFormatConverter> conversor;
    VerificarHr(fabrica->CreateFormatConverter(conversor.put()), L"converter uma imagem do programa");
    VerificarHr(conversor->Initialize(quadro.get(), kFormato32bppBgra, WICBitmapDitherTypeNone,
                                      /*pIPalette*/ nullptr, 0.0, WICBitmapPaletteTypeCustom),
                L"converter uma imagem do programa");
    UINT largura = 0;
    UINT altura = 0;
    VerificarHr(conversor->GetSize(&largura, &altura), L"converter uma imagem do programa");

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(largura);
    info.bmiHeader.biHeight = -static_cast<LONG>(altura);  // top-down, as WIC gives the rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap bitmap(::CreateDIBSection(/*hdc*/ nullptr, &info, DIB_RGB_COLORS, &bits, /*hSection*/ nullptr, 0));
    if (!bitmap || bits == nullptr) LancarUltimoErro(L"criar uma imagem do programa");
    const UINT linha = largura * 4;
    VerificarHr(conversor->CopyPixels(/*prc*/ nullptr, linha, linha * altura, static_cast<BYTE*>(bits)),
                L"converter uma imagem do programa");

    auto* pixel = static_cast<BYTE*>(bits);
    const unsigned long long quantidade = static_cast<unsigned long long>(largura) * altura;
    for (unsigned long long i = 0; i < quantidade; ++i, pixel += 4) {
        const unsigned alfa = pixel[3];
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<BYTE>(pixel[c] * alfa / 255);
    }
    return bitmap;
}

// The size a PNG's header gives (IHDR, the first chunk), without decoding it.
SIZE TamanhoDoPng(UINT id) {
    const auto [bytes, tamanho] = BytesDoRecurso(id);
    constexpr BYTE kAssinatura[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (tamanho < 24 || !std::equal(std::begin(kAssinatura), std::end(kAssinatura), bytes) ||
        !std::equal(bytes + 12, bytes + 16, "IHDR")) {
        throw Falha(L"Não foi possível ler uma imagem do programa: não é um PNG");
    }
    const auto numero = [](const BYTE* p) {
        return static_cast<LONG>((DWORD{p[0]} << 24) | (DWORD{p[1]} << 16) | (DWORD{p[2]} << 8) | p[3]);
    };
    return SIZE{numero(bytes + 16), numero(bytes + 20)};
}

SIZE TamanhoDe(HBITMAP bitmap) {
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace

void TImage::CarregarImagem(UINT idRecurso, UINT idRecursoDuplo) {
    tamanho_ = TamanhoDoPng(idRecurso);
    // Both are decoded when first drawn; at 96 dpi the double-size one never is.
    imagem_.reset();
    imagemDupla_.reset();
    id_ = idRecurso;
    idDuplo_ = idRecursoDuplo;
    Invalidar();
}

void TImage::CriarJanela(HWND hwndPai) {
    CriarJanelaPropria(0, WS_CHILD | WS_VISIBLE, L"", hwndPai, 0, 0, 0, 0);
}

SIZE TImage::TamanhoEmPixels(UINT dpi) const {
    if (AutoSize && tamanho_.cx > 0) return SIZE{Escalar(tamanho_.cx, dpi), Escalar(tamanho_.cy, dpi)};
    return TCustomControl::TamanhoEmPixels(dpi);
}

void TImage::Paint(HDC dc, const RECT& cliente) {
    Preencher(dc, cliente, CorDeFundo());
    if (tamanho_.cx <= 0) return;

    int largura = Escalar(tamanho_.cx, DpiAtual());
    int altura = Escalar(tamanho_.cy, DpiAtual());
    if (Stretch) {
        largura = cliente.right;
        altura = cliente.bottom;
    }
    const int x = Center || Stretch ? (cliente.right - largura) / 2 : 0;
    const int y = Center || Stretch ? (cliente.bottom - altura) / 2 : 0;

    // The double-size picture reads better whenever the box is larger than the plain one.
    // Each picture is decoded by the first drawing that needs it; one that fails is reported
    // once and not tried again.
    const bool maior = largura > tamanho_.cx || altura > tamanho_.cy;
    if (maior && idDuplo_ != 0) imagemDupla_ = CarregarPng(std::exchange(idDuplo_, 0));
    if (!(maior && imagemDupla_) && id_ != 0) imagem_ = CarregarPng(std::exchange(id_, 0));
    const HBITMAP origem = maior && imagemDupla_ ? imagemDupla_.get() : imagem_.get();
    if (origem == nullptr) return;
    const SIZE tamanhoOrigem = TamanhoDe(origem);
    DcMemoria memoria(::CreateCompatibleDC(dc));
    if (!memoria) return;
    SelecaoEscopo selecao(memoria.get(), origem);
    const BLENDFUNCTION mistura{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, x, y, largura, altura, memoria.get(), 0, 0, tamanhoOrigem.cx, tamanhoOrigem.cy, mistura);
}

}  // namespace plataforma
