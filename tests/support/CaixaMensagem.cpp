// Message boxes read from outside. Its text is the static with id 0xFFFF; its icon a
// static with SS_ICON, told apart by comparing its pixels on the screen with the system
// icons drawn here (an icon handle of another process cannot be compared).
#include "support/CaixaMensagem.h"

#include <algorithm>

#include "support/Janelas.h"

namespace teste {

namespace {

bool EhCaixaDeMensagem(HWND hwnd) {
    wchar_t classe[16] = {};
    ::GetClassNameW(hwnd, classe, 16);
    return std::wstring(classe) == L"#32770" && ::GetDlgItem(hwnd, 0xFFFF) != nullptr;
}

// A system icon drawn here on the dialog colour, at the given size.
std::vector<COLORREF> IconeDesenhado(LPCWSTR id, int w, int h) {
    return Pixels(w, h, [&](HDC memoria, HDC /*tela*/) {
        RECT r{0, 0, w, h};
        ::FillRect(memoria, &r, ::GetSysColorBrush(COLOR_BTNFACE));
        ::DrawIconEx(memoria, 0, 0, ::LoadIconW(nullptr, id), w, h, 0, nullptr, DI_NORMAL);
    });
}

HWND StaticDoIcone(HWND caixa) {
    for (HWND filho = ::GetWindow(caixa, GW_CHILD); filho != nullptr;
         filho = ::GetWindow(filho, GW_HWNDNEXT)) {
        wchar_t classe[16] = {};
        ::GetClassNameW(filho, classe, 16);
        if (_wcsicmp(classe, L"Static") == 0 &&
            (::GetWindowLongW(filho, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && ::IsWindowVisible(filho)) {
            return filho;
        }
    }
    return nullptr;
}

std::wstring IdentificarIcone(HWND caixa) {
    const HWND estatico = StaticDoIcone(caixa);
    if (estatico == nullptr) return L"";
    RECT r{};
    ::GetWindowRect(estatico, &r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const struct {
        LPCWSTR id;
        const wchar_t* nome;
    } candidatos[] = {{IDI_QUESTION, L"pergunta"},
                      {IDI_INFORMATION, L"informacao"},
                      {IDI_ERROR, L"erro"},
                      {IDI_WARNING, L"aviso"}};
    // The box may not be painted yet: look again for a while.
    for (int tentativa = 0; tentativa < 40; ++tentativa) {
        const auto naTela = PixelsDaTela(r);
        for (const auto& c : candidatos) {
            if (IconeDesenhado(c.id, w, h) == naTela) return c.nome;
        }
        ::Sleep(50);
    }
    return L"desconhecido";
}

}  // namespace

std::vector<HWND> CaixasAbertas(DWORD pid) {
    std::vector<HWND> caixas = JanelasVisiveis(pid);
    std::erase_if(caixas, [](HWND hwnd) { return !EhCaixaDeMensagem(hwnd); });
    return caixas;
}

std::optional<CaixaMensagem> EsperarCaixa(DWORD pid, DWORD esperaMs) {
    const DWORD inicio = ::GetTickCount();
    for (;;) {
        const auto caixas = CaixasAbertas(pid);
        if (!caixas.empty()) {
            CaixaMensagem caixa;
            caixa.hwnd = caixas.front();
            caixa.sTitulo = TextoDaJanela(caixa.hwnd);
            caixa.sTexto = TextoDaJanela(::GetDlgItem(caixa.hwnd, 0xFFFF));
            caixa.dono = ::GetWindow(caixa.hwnd, GW_OWNER);
            for (HWND filho = ::GetWindow(caixa.hwnd, GW_CHILD); filho != nullptr;
                 filho = ::GetWindow(filho, GW_HWNDNEXT)) {
                wchar_t classe[16] = {};
                ::GetClassNameW(filho, classe, 16);
                if (_wcsicmp(classe, L"Button") != 0 || !::IsWindowVisible(filho)) continue;
                const int id = ::GetDlgCtrlID(filho);
                caixa.botoes.push_back(id);
                // DM_GETDEFID is wrong under wine; the style tells.
                if ((::GetWindowLongW(filho, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON) caixa.padrao = id;
            }
            caixa.sIcone = IdentificarIcone(caixa.hwnd);
            return caixa;
        }
        const DWORD passou = ::GetTickCount() - inicio;
        if (passou > esperaMs) return std::nullopt;
        // As in EsperarJanela, not more often than each 50 ms, but never past the wait asked.
        ::Sleep(std::min<DWORD>(50, esperaMs - passou + 1));
    }
}

void Responder(const CaixaMensagem& caixa, int idBotao) {
    const HWND botao = ::GetDlgItem(caixa.hwnd, idBotao);
    if (botao != nullptr) ::PostMessageW(botao, BM_CLICK, 0, 0);
    // Wait until it is gone, so that the next look does not find the same box closing.
    for (int i = 0; i < 300 && ::IsWindow(caixa.hwnd) && ::IsWindowVisible(caixa.hwnd); ++i) ::Sleep(10);
}

}  // namespace teste
