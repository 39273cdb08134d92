// High contrast: with the system's setting on, the download window's bar, panels and labels
// draw in the system's window, text and highlight colours, the picture stays as it is, and
// the window follows the setting as it is turned on and off. Read from the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "support/Ambiente.h"
#include "support/Janelas.h"
#include "update/ufrmAtualizacao.h"

namespace {

// A high-contrast palette (white on black, cyan selection), far from the colours the
// controls draw with otherwise.
constexpr int kElementos[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
constexpr COLORREF kPaleta[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(26, 235, 255), RGB(0, 0, 0)};

// wine 8.0 refuses SPI_SETHIGHCONTRAST and always answers "off" (measured). There the calls
// of this process to SystemParametersInfoW go through a stand-in that keeps the setting
// and tells the windows, as Windows does, and passes every other request on.
using Spi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
Spi spiDoSistema = nullptr;
DWORD flagsEmulados = 0;

BOOL WINAPI SpiComContraste(UINT acao, UINT param, PVOID dados, UINT flags) {
    if (acao != SPI_GETHIGHCONTRAST && acao != SPI_SETHIGHCONTRAST) {
        return spiDoSistema(acao, param, dados, flags);
    }
    auto* contraste = static_cast<HIGHCONTRASTW*>(dados);
    if (contraste == nullptr || contraste->cbSize != sizeof(HIGHCONTRASTW)) return FALSE;
    if (acao == SPI_GETHIGHCONTRAST) {
        contraste->dwFlags = flagsEmulados | HCF_AVAILABLE;
        contraste->lpszDefaultScheme = nullptr;
        return TRUE;
    }
    flagsEmulados = contraste->dwFlags;
    if ((flags & SPIF_SENDCHANGE) != 0) {
        ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0, SMTO_ABORTIFHUNG,
                              2000, nullptr);
    }
    return TRUE;
}

// Points this exe's imports of de at para; false when none was found.
bool DesviarImportacao(void* de, void* para) {
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
    const auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& importacoes = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    bool desviou = false;
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + importacoes.VirtualAddress);
         dll->Name != 0; ++dll) {
        for (auto* entrada = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
             entrada->u1.Function != 0; ++entrada) {
            if (entrada->u1.Function != reinterpret_cast<ULONG_PTR>(de)) continue;
            DWORD protecao = 0;
            ::VirtualProtect(&entrada->u1.Function, sizeof entrada->u1.Function, PAGE_READWRITE, &protecao);
            entrada->u1.Function = reinterpret_cast<ULONG_PTR>(para);
            ::VirtualProtect(&entrada->u1.Function, sizeof entrada->u1.Function, protecao, &protecao);
            desviou = true;
        }
    }
    return desviou;
}

// The system's high-contrast setting, with the palette above, for the length of a test;
// everything as it was afterwards, whatever happens.
class AltoContrasteNoTeste {
public:
    AltoContrasteNoTeste() {
        for (const int elemento : kElementos) coresAntes_.push_back(::GetSysColor(elemento));
        HIGHCONTRASTW contraste{sizeof contraste, 0, nullptr};
        ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contraste, &contraste, 0);
        flagsAntes_ = contraste.dwFlags & ~(HCF_HIGHCONTRASTON | HCF_AVAILABLE);
        if (!Definir(true) || !Ligado()) {
            spiDoSistema = reinterpret_cast<Spi>(reinterpret_cast<void*>(
                ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SystemParametersInfoW")));
            emulado_ = DesviarImportacao(reinterpret_cast<void*>(spiDoSistema),
                                         reinterpret_cast<void*>(&SpiComContraste));
        }
        Definir(false);
    }
    ~AltoContrasteNoTeste() {
        Definir(false);
        ::SetSysColors(static_cast<int>(std::size(kElementos)), kElementos, coresAntes_.data());
        if (emulado_) {
            DesviarImportacao(reinterpret_cast<void*>(&SpiComContraste),
                              reinterpret_cast<void*>(spiDoSistema));
        }
    }
    AltoContrasteNoTeste(const AltoContrasteNoTeste&) = delete;
    AltoContrasteNoTeste& operator=(const AltoContrasteNoTeste&) = delete;

    // Windows sets a scheme's colours with the setting; here the palette comes first.
    void Paleta() { ::SetSysColors(static_cast<int>(std::size(kElementos)), kElementos, kPaleta); }

    bool Ligado() const {
        HIGHCONTRASTW contraste{sizeof contraste, 0, nullptr};
        return SpiAtual()(SPI_GETHIGHCONTRAST, sizeof contraste, &contraste, 0) &&
               (contraste.dwFlags & HCF_HIGHCONTRASTON) != 0;
    }

    bool Definir(bool ligado) {
        HIGHCONTRASTW contraste{sizeof contraste, flagsAntes_ | (ligado ? HCF_HIGHCONTRASTON : 0u), nullptr};
        return SpiAtual()(SPI_SETHIGHCONTRAST, sizeof contraste, &contraste, SPIF_SENDCHANGE) != 0;
    }

private:
    // The test's own calls: the compiler may keep the address it read from the import
    // table once, as it does for every import, so they take the stand-in by name.
    Spi SpiAtual() const { return emulado_ ? &SpiComContraste : &::SystemParametersInfoW; }

    std::vector<COLORREF> coresAntes_;
    DWORD flagsAntes_ = 0;
    bool emulado_ = false;
};

// Handles this thread's messages for a while, so that the windows paint.
void Atender(DWORD ms = 400) {
    const ULONGLONG fim = ::GetTickCount64() + ms;
    MSG msg{};
    while (::GetTickCount64() < fim) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(20);
    }
}

// 0x00RRGGBB, as the screen's pixels are read.
COLORREF Rgb(COLORREF cor) {
    return (GetRValue(cor) << 16) | (GetGValue(cor) << 8) | GetBValue(cor);
}
COLORREF Sistema(int elemento) {
    return Rgb(::GetSysColor(elemento));
}

// What the screen shows of a control: its pixels, row by row.
struct Captura {
    int largura = 0;
    std::vector<COLORREF> pixels;
    COLORREF Em(int x, int y) const { return pixels[static_cast<size_t>(y * largura + x)]; }
    bool Tem(COLORREF cor) const { return std::find(pixels.begin(), pixels.end(), cor) != pixels.end(); }
};
Captura Capturar(HWND controle) {
    RECT r{};
    ::GetWindowRect(controle, &r);
    return Captura{r.right - r.left, teste::PixelsDaTela(r)};
}

// With ZVR_FOTO_ALTO_CONTRASTE set (scripts/fotos), the whole window in high contrast is
// written to the file it names, as a binary PPM, for the picture in docs/.
void GuardarFoto(HWND janela) {
    wchar_t sArquivo[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(L"ZVR_FOTO_ALTO_CONTRASTE", sArquivo, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    const Captura c = Capturar(janela);
    const int altura = static_cast<int>(c.pixels.size()) / c.largura;
    std::FILE* f = ::_wfopen(teste::CaminhoWindows(sArquivo).c_str(), L"wb");
    ASSERT_NE(f, nullptr) << "ZVR_FOTO_ALTO_CONTRASTE";
    std::fprintf(f, "P6\n%d %d\n255\n", c.largura, altura);
    for (const COLORREF p : c.pixels) {
        const unsigned char rgb[] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                     static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, sizeof rgb, f);
    }
    EXPECT_EQ(std::fclose(f), 0);
}

TEST(AltoContraste, JanelaDeDownloadUsaAsCoresDoSistemaESegueAConfiguracao) {
    AltoContrasteNoTeste contraste;
    auto janela = std::make_unique<TfrmAtualizacao>();
    janela->Gauge1.SetProgress(60);
    janela->Label2.SetCaption(L"27,3 MB de 45,6 MB · 1,2 MB/s · cerca de 15 s restantes");
    janela->Show();
    ::SetWindowPos(janela->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Atender();

    const HWND barra = janela->Gauge1.Handle();
    RECT rb{};
    ::GetClientRect(barra, &rb);
    const int meio = rb.bottom / 2;
    const Captura imagemAntes = Capturar(janela->Image1.Handle());

    // Off: the bar's grey frame, the white band, the panels in the face colour.
    contraste.Paleta();
    Atender();
    {
        SCOPED_TRACE("desligado");
        const Captura b = Capturar(barra);
        EXPECT_EQ(b.Em(0, meio), Sistema(COLOR_BTNSHADOW));
        EXPECT_EQ(Capturar(janela->Panel2.Handle()).Em(2, 2), Rgb(plataforma::clWhite));
        EXPECT_EQ(Capturar(janela->Panel4.Handle()).Em(10, 10), Sistema(COLOR_BTNFACE));
        EXPECT_TRUE(Capturar(janela->Label1.Handle()).Tem(Sistema(COLOR_BTNFACE)));
        EXPECT_TRUE(Capturar(janela->Label2.Handle()).Tem(Sistema(COLOR_BTNFACE)));
    }

    // On: every part in the system's colours, the face colour nowhere.
    ASSERT_TRUE(contraste.Definir(true));
    Atender();
    {
        SCOPED_TRACE("ligado");
        const Captura b = Capturar(barra);
        EXPECT_EQ(b.Em(0, meio), Sistema(COLOR_WINDOWTEXT)) << "a moldura";
        EXPECT_EQ(b.Em(4, meio), Sistema(COLOR_HIGHLIGHT)) << "a parte cheia";
        EXPECT_EQ(b.Em(rb.right - 4, meio), Sistema(COLOR_WINDOW)) << "o trilho";
        // The percentage, in the middle, lies on the filled part: drawn in the highlight text
        // colour (dark here), never in the window text colour (white).
        int texto = 0;
        int claros = 0;
        for (int y = 2; y < rb.bottom - 2; ++y) {
            for (int x = 2; x < rb.right * 60 / 100 - 2; ++x) {
                if (b.Em(x, y) == Sistema(COLOR_HIGHLIGHT)) continue;
                ++texto;
                if ((b.Em(x, y) & 0xC0C0C0) == 0xC0C0C0) ++claros;
            }
        }
        EXPECT_EQ(claros, 0);
        EXPECT_GT(texto, 10) << "o texto sobre a parte cheia";

        const Captura faixa = Capturar(janela->Panel2.Handle());
        EXPECT_EQ(faixa.Em(2, 2), Sistema(COLOR_WINDOW)) << "a faixa branca";
        const Captura painel = Capturar(janela->Panel4.Handle());
        EXPECT_EQ(painel.Em(10, 10), Sistema(COLOR_WINDOW));
        EXPECT_EQ(painel.Em(0, 10), Sistema(COLOR_WINDOWTEXT)) << "o chanfro";
        for (const HWND rotulo :
             {janela->Label6.Handle(), janela->Label1.Handle(), janela->Label2.Handle()}) {
            SCOPED_TRACE(teste::TextoDaJanela(rotulo));
            const Captura c = Capturar(rotulo);
            EXPECT_TRUE(c.Tem(Sistema(COLOR_WINDOW)));
            EXPECT_FALSE(c.Tem(Sistema(COLOR_BTNFACE)));
            // The text in the window text colour: white on black here, so bright pixels.
            EXPECT_GT(std::count_if(c.pixels.begin(), c.pixels.end(),
                                    [](COLORREF p) { return (p & 0x808080) == 0x808080; }),
                      10);
        }
        // The picture stays as it was: its middle is opaque.
        const Captura imagem = Capturar(janela->Image1.Handle());
        EXPECT_EQ(imagem.Em(16, 16), imagemAntes.Em(16, 16));
        GuardarFoto(janela->Handle());
    }

    // Off again: the window follows the setting alone, with the palette unchanged.
    ASSERT_TRUE(contraste.Definir(false));
    Atender();
    {
        SCOPED_TRACE("desligado de novo");
        EXPECT_EQ(Capturar(barra).Em(0, meio), Sistema(COLOR_BTNSHADOW));
        EXPECT_EQ(Capturar(janela->Panel2.Handle()).Em(2, 2), Rgb(plataforma::clWhite));
        EXPECT_EQ(Capturar(janela->Panel4.Handle()).Em(10, 10), Sistema(COLOR_BTNFACE));
    }
    janela->Destruir();
}

}  // namespace
