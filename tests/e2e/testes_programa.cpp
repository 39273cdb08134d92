// The program's start, its main window, and the check without a settings file.
#include "e2e/Cenario.h"

#include <algorithm>
#include <vector>

#include "support/Janelas.h"

namespace teste {
namespace {

const std::wstring kSemConfiguracao = L"Não foi possível encontrar o arquivo de configuração da atualização!";

TEST_F(Cenario, InicioMostraSoAJanelaPrincipalSemLerNemPedirNada) {
    NaBase(L"update.ini", Ini({{"HOST", Utf8(UrlServidor()) + "/zvr"}, {"FILE", "Quarvo.exe"}}));
    NoServidor("zvr/quarvo.ver", "URL=" + Utf8(UrlServidor()) + "/zvr\r\nVERSAO=2.5.1\r\n");
    Iniciar();
    ::Sleep(1000);

    EXPECT_EQ(programa->JanelasVisiveis(), std::vector<HWND>{principal});
    EXPECT_TRUE(Pedidos().empty());
    EXPECT_EQ(Conteudo(kBase), std::vector<std::wstring>{L"update.ini"});
    FecharPrincipal();
}

// The exe's icon, stored compressed, opens with the system's own loader at every size it
// has, with pictures in it: Explorer, the taskbar and Alt+Tab take it from there.
TEST(Icone, AbreEmCadaTamanhoComImagem) {
    const HMODULE exe = ::LoadLibraryExW(CaminhoWindows(Variavel(L"ZVR_EXE")).c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << ::GetLastError();
    for (const int lado : {16, 24, 32, 48, 64, 256}) {
        SCOPED_TRACE(lado);
        const HICON icone = static_cast<HICON>(
            ::LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, lado, lado, LR_DEFAULTCOLOR));
        ASSERT_NE(icone, nullptr) << ::GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icone, &info));
        BITMAP bm{};
        ::GetObjectW(info.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, lado);
        EXPECT_EQ(bm.bmHeight, lado);
        // Drawn over white: some pixels of the picture are not white.
        const std::vector<COLORREF> pixels = Pixels(lado, lado, [&](HDC memoria, HDC /*tela*/) {
            const RECT tudo{0, 0, lado, lado};
            ::FillRect(memoria, &tudo, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            EXPECT_TRUE(::DrawIconEx(memoria, 0, 0, icone, lado, lado, 0, nullptr, DI_NORMAL));
        });
        const auto coloridos =
            std::count_if(pixels.begin(), pixels.end(), [](COLORREF p) { return p != 0xFFFFFF; });
        EXPECT_GT(coloridos, lado * lado / 8);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icone);
    }
    ::FreeLibrary(exe);
}

TEST_F(Cenario, JanelaPrincipalSegueOLayout) {
    Iniciar();
    EXPECT_EQ(TextoDaJanela(principal), L"ZVR Sistemas");

    // Client 407 x 150 at 96 dpi, centred on the work area.
    RECT cliente{};
    ::GetClientRect(principal, &cliente);
    EXPECT_EQ(cliente.right, 407);
    EXPECT_EQ(cliente.bottom, 150);
    RECT janela{};
    ::GetWindowRect(principal, &janela);
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_NEAR((janela.left + janela.right) / 2, (area.left + area.right) / 2, 1);
    EXPECT_NEAR((janela.top + janela.bottom) / 2, (area.top + area.bottom) / 2, 1);

    // A single border that does not resize, and the usual title-bar buttons.
    const LONG estilo = ::GetWindowLongW(principal, GWL_STYLE);
    EXPECT_EQ(estilo & WS_THICKFRAME, 0);
    EXPECT_EQ(estilo & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);

    ConferirControles(principal, {
                                     {L"ZVRUpdate ", {266, 19}, {0, 0}},
                                     {L"Fone: (11) 3456-7890", {167, 54}, {0, 0}},
                                     {L"suporte@zvr.com.br", {287, 54}, {0, 0}},
                                     {L"www.zvr.com.br", {306, 78}, {0, 0}},
                                     {kBotaoVerificar, {191, 101}, {185, 25}},
                                 });
    // The labels in a row must not run into each other.
    EXPECT_LT(RetanguloNoPai(Filho(principal, L"Fone: (11) 3456-7890")).right, 287);
    FecharPrincipal();
}

// The screen's DPI for the programs started while it lives (wine reads it at their start).
class DpiDaTela {
public:
    explicit DpiDaTela(DWORD dpi) {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &chave_, nullptr);
        DWORD tamanho = sizeof anterior_;
        teveAnterior_ = ::RegQueryValueExW(chave_, L"LogPixels", nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(&anterior_), &tamanho) == ERROR_SUCCESS;
        ::RegSetValueExW(chave_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~DpiDaTela() {
        if (teveAnterior_) {
            ::RegSetValueExW(chave_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&anterior_),
                             sizeof anterior_);
        } else {
            ::RegDeleteValueW(chave_, L"LogPixels");
        }
        ::RegCloseKey(chave_);
    }
    DpiDaTela(const DpiDaTela&) = delete;
    DpiDaTela& operator=(const DpiDaTela&) = delete;

private:
    HKEY chave_ = nullptr;
    DWORD anterior_ = 0;
    bool teveAnterior_ = false;
};

// The share of a box of a window's client area, as the screen shows it, that is not the
// window's background: how much of a picture was drawn there.
double ParteDesenhada(HWND janela, RECT caixa) {
    ::MapWindowPoints(janela, HWND_DESKTOP, reinterpret_cast<POINT*>(&caixa), 2);
    const std::vector<COLORREF> pixels = PixelsDaTela(caixa);
    const COLORREF cor = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF fundo = (GetRValue(cor) << 16) | (GetGValue(cor) << 8) | GetBValue(cor);
    const auto desenhados =
        std::count_if(pixels.begin(), pixels.end(), [&](COLORREF p) { return p != fundo; });
    return static_cast<double>(desenhados) / static_cast<double>(pixels.size());
}

TEST_F(Cenario, LogoEDesenhadoEm96E144Dpi) {
    for (const DWORD dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        {
            const DpiDaTela tela(dpi);
            Iniciar();
        }
        // The logo's box: 105 x 105 at 24,19 at 96 dpi; the picture is a rounded square
        // that fills most of it.
        const auto escalar = [dpi](int n) { return MulDiv(n, static_cast<int>(dpi), 96); };
        ::Sleep(500);
        const RECT caixa{escalar(24), escalar(19), escalar(24 + 105), escalar(19 + 105)};
        EXPECT_GT(ParteDesenhada(principal, caixa), 0.6);
        FecharPrincipal();
    }
}

TEST_F(Cenario, JanelaPrincipalCresceComODpi) {
    {
        const DpiDaTela dpi(144);
        Iniciar();
    }
    // Every 96-dpi number times 1.5.
    RECT cliente{};
    ::GetClientRect(principal, &cliente);
    EXPECT_EQ(cliente.right, 611);
    EXPECT_EQ(cliente.bottom, 225);
    ConferirControles(principal, {
                                     {L"ZVRUpdate ", {399, 29}, {0, 0}},
                                     {kBotaoVerificar, {287, 152}, {278, 38}},
                                 });
    FecharPrincipal();
}

TEST_F(Cenario, SemArquivoDeConfiguracaoCadaCliqueMostraUmErroEAJanelaContinua) {
    NaBase(L"outro.ini", Ini({{"HOST", Utf8(UrlServidor())}}));
    Iniciar();
    for (int clique = 1; clique <= 2; ++clique) {
        SCOPED_TRACE("clique " + std::to_string(clique));
        Verificar();
        // The box is modal: the main window waits while it is up.
        ASSERT_TRUE(EsperarCaixa(programa->Pid(), 8000).has_value());
        EXPECT_FALSE(::IsWindowEnabled(principal)) << "a caixa deve ser modal";
        CaixaDeAviso(L"Erro...", kSemConfiguracao, L"erro");
        EXPECT_TRUE(SemCaixa(600)) << "mais de uma caixa por clique";
        EXPECT_TRUE(::IsWindowEnabled(principal));
    }
    EXPECT_TRUE(Pedidos().empty());
    EXPECT_EQ(Conteudo(kBase), std::vector<std::wstring>{L"outro.ini"});
    FecharPrincipal();
}

}  // namespace
}  // namespace teste
