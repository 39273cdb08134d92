// What a screen reader and a keyboard user get from the program, read from another process
// as their tools read it: MSAA objects, value-change events, the keyboard focus.
#include <windows.h>
#include <oleacc.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Cenario.h"
#include "support/Janelas.h"

namespace teste {
namespace {

// The window that has the keyboard focus in the thread of janela.
HWND Foco(HWND janela) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(janela, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// Waits until the focus is on alvo (it moves as windows are activated).
HWND EsperarFoco(HWND janela, HWND alvo) {
    HWND foco = Foco(janela);
    for (int i = 0; i < 60 && foco != alvo; ++i, ::Sleep(50)) foco = Foco(janela);
    return foco;
}

bool EPadrao(HWND botao) {
    return (::GetWindowLongW(botao, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

void Tecla(HWND alvo, WPARAM tecla) {
    ::PostMessageW(alvo, WM_KEYDOWN, tecla, 1);
    ::PostMessageW(alvo, WM_KEYUP, tecla, 0xC0000001);
}

// The percentage bar of the download window: the child whose text is "N%".
HWND Barra(HWND janela, int* percentual = nullptr) {
    for (int p = 100; p >= 0; --p) {
        if (const HWND barra = Filho(janela, std::to_wstring(p) + L"%")) {
            if (percentual != nullptr) *percentual = p;
            return barra;
        }
    }
    return nullptr;
}

int Numero(const std::wstring& sPercentual) {
    return sPercentual.size() >= 2 && sPercentual.back() == L'%' ? std::stoi(sPercentual) : -1;
}

// Counts the value changes a process raises, as a screen reader hears them: an out-of-context
// hook on that process, on a thread of its own that does nothing but take the events.
class OuvinteDeValores {
public:
    explicit OuvinteDeValores(DWORD pid) : thread_([this, pid] { Ouvir(pid); }) {
        while (!pronto_) ::Sleep(10);
    }
    ~OuvinteDeValores() {
        ::PostThreadMessageW(tid_, WM_QUIT, 0, 0);
        thread_.join();
    }
    OuvinteDeValores(const OuvinteDeValores&) = delete;
    OuvinteDeValores& operator=(const OuvinteDeValores&) = delete;

    bool Ligado() const { return ligado_; }
    // From now on only the events of this window are the bar's.
    void Seguir(HWND barra) { barra_ = barra; }
    int DaBarra() const { return contagem_; }
    int DeOutras() const { return outros_; }

private:
    static void CALLBACK Evento(HWINEVENTHOOK, DWORD evento, HWND hwnd, LONG objeto, LONG filho, DWORD,
                                DWORD) {
        if (evento != EVENT_OBJECT_VALUECHANGE || objeto != OBJID_CLIENT || filho != CHILDID_SELF) return;
        // Until the bar is known every event is taken for its: nothing else there changes.
        if (atual_->barra_ == nullptr || hwnd == atual_->barra_) {
            ++atual_->contagem_;
        } else {
            ++atual_->outros_;
        }
    }

    void Ouvir(DWORD pid) {
        tid_ = ::GetCurrentThreadId();
        atual_ = this;
        MSG msg{};
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue, before anyone posts to it
        const HWINEVENTHOOK gancho = ::SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE,
                                                       nullptr, Evento, pid, 0, WINEVENT_OUTOFCONTEXT);
        ligado_ = gancho != nullptr;
        pronto_ = true;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
        if (gancho != nullptr) ::UnhookWinEvent(gancho);
    }

    static inline OuvinteDeValores* atual_ = nullptr;
    std::atomic<bool> pronto_{false};
    std::atomic<bool> ligado_{false};
    std::atomic<HWND> barra_{nullptr};
    std::atomic<int> contagem_{0};
    std::atomic<int> outros_{0};
    DWORD tid_ = 0;
    std::thread thread_;
};

class Acessibilidade : public Cenario {
protected:
    void SetUp() override {
        Cenario::SetUp();
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override {
        acessivel_.reset();
        ::CoUninitialize();
    }

    struct Liberar {
        void operator()(IAccessible* p) const { p->Release(); }
    };
    std::unique_ptr<IAccessible, Liberar> acessivel_;
};

std::wstring Texto(IAccessible* objeto, HRESULT (STDMETHODCALLTYPE IAccessible::*ler)(VARIANT, BSTR*),
                   HRESULT* hr = nullptr) {
    VARIANT eu{};
    eu.vt = VT_I4;
    eu.lVal = CHILDID_SELF;
    BSTR texto = nullptr;
    const HRESULT r = (objeto->*ler)(eu, &texto);
    if (hr != nullptr) *hr = r;
    std::wstring s = texto != nullptr ? std::wstring(texto, ::SysStringLen(texto)) : L"";
    ::SysFreeString(texto);
    return s;
}

LONG Numero(IAccessible* objeto, HRESULT (STDMETHODCALLTYPE IAccessible::*ler)(VARIANT, VARIANT*)) {
    VARIANT eu{};
    eu.vt = VT_I4;
    eu.lVal = CHILDID_SELF;
    VARIANT v{};
    if (FAILED((objeto->*ler)(eu, &v)) || v.vt != VT_I4) return -1;
    return v.lVal;
}

TEST_F(Acessibilidade, BarraLidaEAnunciadaComoBarraDeProgressoEDesligadaQuandoSome) {
    // An installer that comes in some seven seconds and fails the signature check: the
    // download window then goes while the program shows the error box.
    ServidorComVersao(ArquivoVersao("2.5.1", Url() + "/lento/zvr"));
    NoServidor("lento/zvr/quarvo_2_5_1.exe", std::string(320 * 1024, 'z'));
    Iniciar();
    OuvinteDeValores ouvinte(programa->Pid());
    ASSERT_TRUE(ouvinte.Ligado());
    Responder(PerguntaFeita(), IDYES);
    const HWND janela = JanelaDownload();
    ASSERT_NE(janela, nullptr);

    // The keyboard is on Cancelar, the window's default button.
    const HWND cancelar = Filho(janela, L"Cancelar");
    EXPECT_EQ(EsperarFoco(janela, cancelar), cancelar);
    EXPECT_TRUE(EPadrao(cancelar));

    int percentual = 0;
    HWND barra = nullptr;
    for (int i = 0; i < 100 && percentual < 1; ++i, ::Sleep(50)) barra = Barra(janela, &percentual);
    ASSERT_GE(percentual, 1) << "a barra não saiu do zero";
    ouvinte.Seguir(barra);

    IAccessible* objeto = nullptr;
    ASSERT_EQ(::AccessibleObjectFromWindow(barra, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&objeto)),
              S_OK);
    acessivel_.reset(objeto);
    EXPECT_EQ(Numero(objeto, &IAccessible::get_accRole), ROLE_SYSTEM_PROGRESSBAR);
    EXPECT_EQ(Texto(objeto, &IAccessible::get_accName), L"Aguarde fazendo download dos arquivos...");
    EXPECT_NE(Numero(objeto, &IAccessible::get_accState) & STATE_SYSTEM_READONLY, 0);
    // Where it is comes from the standard object: the bar's window.
    VARIANT eu{};
    eu.vt = VT_I4;
    eu.lVal = CHILDID_SELF;
    long x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(objeto->accLocation(&x, &y, &w, &h, eu), S_OK);
    RECT r{};
    ::GetWindowRect(barra, &r);
    EXPECT_EQ((std::vector<long>{x, y, w, h}),
              (std::vector<long>{r.left, r.top, r.right - r.left, r.bottom - r.top}));

    // The value is the percentage shown, and follows it.
    int antes = Numero(TextoDaJanela(barra));
    int valor = Numero(Texto(objeto, &IAccessible::get_accValue));
    EXPECT_GE(valor, antes);
    EXPECT_LE(valor, Numero(TextoDaJanela(barra)));
    antes = valor;
    for (int i = 0; i < 100 && valor <= antes; ++i, ::Sleep(50)) {
        valor = Numero(Texto(objeto, &IAccessible::get_accValue));
    }
    EXPECT_GT(valor, antes) << "o valor não acompanhou a barra";

    // The line under the bar is static text, named by what it says, read when asked: it
    // raises no value changes (counted below among the other windows').
    const HWND linha = LinhaDoDownload(janela);
    ASSERT_NE(linha, nullptr);
    IAccessible* texto = nullptr;
    ASSERT_EQ(::AccessibleObjectFromWindow(linha, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&texto)),
              S_OK);
    std::unique_ptr<IAccessible, Liberar> textoLido(texto);
    EXPECT_EQ(Numero(texto, &IAccessible::get_accRole), ROLE_SYSTEM_STATICTEXT);
    EXPECT_NE(Numero(texto, &IAccessible::get_accState) & STATE_SYSTEM_READONLY, 0);
    bool mesmoNome = false;
    for (int i = 0; i < 20 && !mesmoNome; ++i) {
        const std::wstring sAntes = TextoDaJanela(linha);
        mesmoNome = !sAntes.empty() && Texto(texto, &IAccessible::get_accName) == sAntes;
    }
    EXPECT_TRUE(mesmoNome) << Utf8(Texto(texto, &IAccessible::get_accName)) << " / "
                           << Utf8(TextoDaJanela(linha));

    // The window goes before the error box; the object a screen reader still holds says
    // so instead of reaching a control that is gone.
    const CaixaMensagem caixa = Caixa(30000);
    EXPECT_EQ(caixa.sTexto, kSemAssinatura);
    EXPECT_FALSE(::IsWindow(barra));
    HRESULT hr = S_OK;
    Texto(objeto, &IAccessible::get_accValue, &hr);
    EXPECT_EQ(hr, CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(Numero(objeto, &IAccessible::get_accRole), -1);
    EXPECT_EQ(Numero(texto, &IAccessible::get_accRole), -1);
    Responder(caixa, IDOK);
    EsperarFimComSaidaZero();

    // One value-change event for each change of the percentage shown, no more: the log
    // counts the bar's changes.
    const std::string sLog = Log();
    const std::string sMarca = "barra atualizada ";
    const size_t pos = sLog.rfind(sMarca);
    ASSERT_NE(pos, std::string::npos) << sLog;
    const int mudancas = std::stoi(sLog.substr(pos + sMarca.size()));
    EXPECT_GE(mudancas, 3);
    EXPECT_LE(mudancas, 101);
    ::Sleep(300);  // the last events on their way
    EXPECT_EQ(ouvinte.DaBarra(), mudancas);
    EXPECT_EQ(ouvinte.DeOutras(), 0) << "eventos de valor de outras janelas";
}

TEST_F(Acessibilidade, EnterNaJanelaDeDownloadCancela) {
    ServidorComVersao(ArquivoVersao("2.5.1", Url() + "/lento/zvr"));
    InstaladorNoServidor("lento/zvr/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    const HWND janela = JanelaDownload();
    ASSERT_NE(janela, nullptr);
    const HWND cancelar = Filho(janela, L"Cancelar");
    ASSERT_EQ(EsperarFoco(janela, cancelar), cancelar);
    Tecla(cancelar, VK_RETURN);
    EsperarFimComSaidaZero(5000);
    EXPECT_TRUE(Instaladores().empty());
    ::Sleep(300);
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

TEST_F(Acessibilidade, TecladoNaJanelaPrincipal) {
    // No settings: each check ends in an error box, and the window stays.
    Iniciar();
    const HWND botao = Filho(principal, kBotaoVerificar);
    ASSERT_NE(botao, nullptr);
    EXPECT_TRUE(EPadrao(botao));
    EXPECT_EQ(EsperarFoco(principal, botao), botao);

    // Tab moves only between what can be pressed: here the one button.
    Tecla(botao, VK_TAB);
    ::Sleep(200);
    EXPECT_EQ(Foco(principal), botao);
    EXPECT_TRUE(EPadrao(botao));

    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        // Enter presses the default button; the focus comes back to it after the box.
        Tecla(Foco(principal), VK_RETURN);
        const CaixaMensagem caixa = Caixa();
        EXPECT_EQ(caixa.sTitulo, L"Erro...");
        Responder(caixa, IDOK);
        EXPECT_EQ(EsperarFoco(principal, botao), botao);
    }
    FecharPrincipal();
}

}  // namespace
}  // namespace teste
