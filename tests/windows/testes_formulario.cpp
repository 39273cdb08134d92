// A form's teardown: once a control's object is gone, no message of its window may reach
// it, whether the form goes through its owner or is simply deleted.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/janelas/Botao.h"
#include "platform/janelas/Formulario.h"
#include "platform/janelas/Painel.h"
#include "platform/janelas/Rotulo.h"

namespace {

// The panels of the test form note where their objects were and when they went.
struct Vigia {
    std::vector<std::pair<HWND, LONG_PTR>> mortos;  // a window and the object it was bound to
    int mensagensAMortos = 0;
};
Vigia vigia;

class PainelVigiado : public plataforma::TPanel {
public:
    using TPanel::TPanel;
    ~PainelVigiado() override {
        vigia.mortos.emplace_back(Handle(),
                                  reinterpret_cast<LONG_PTR>(static_cast<plataforma::TControl*>(this)));
    }
};

class FormDeTeste : public plataforma::TForm {
public:
    FormDeTeste()
        : TForm(L"Teste", 300, 200, plataforma::BotoesDoTitulo::Todos),
          Painel1(this, 0, 0, 300, 100),
          Painel2(&Painel1, 10, 10, 100, 50),
          Label1(&Painel2, 5, 5, L"rótulo"),
          BitBtn1(this, 10, 150, 75, 25, L"OK") {
        Criar();
    }
    PainelVigiado Painel1;
    PainelVigiado Painel2;
    plataforma::TLabel Label1;
    plataforma::TBitBtn BitBtn1;
};

// Runs before each window procedure of this thread: a message for a window whose bound
// object has been destroyed, and that is still bound to it, would reach a dead object.
LRESULT CALLBACK AntesDaJanela(int codigo, WPARAM wParam, LPARAM lParam) {
    if (codigo == HC_ACTION) {
        const auto* mensagem = reinterpret_cast<const CWPSTRUCT*>(lParam);
        for (const auto& [hwnd, objeto] : vigia.mortos) {
            if (mensagem->hwnd == hwnd && ::GetWindowLongPtrW(hwnd, GWLP_USERDATA) == objeto) {
                ++vigia.mensagensAMortos;
            }
        }
    }
    return ::CallNextHookEx(nullptr, codigo, wParam, lParam);
}

TEST(Formulario, NenhumaMensagemChegaAUmControleJaDestruido) {
    const HHOOK gancho = ::SetWindowsHookExW(WH_CALLWNDPROC, AntesDaJanela, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(gancho, nullptr);
    for (const bool peloDono : {true, false}) {
        SCOPED_TRACE(peloDono ? "destruído pelo dono" : "apagado direto");
        vigia = Vigia{};
        auto form = std::make_unique<FormDeTeste>();
        form->Show();
        const HWND janela = form->Handle();
        ASSERT_TRUE(::IsWindow(janela));
        if (peloDono) form->Destruir();
        form.reset();
        EXPECT_FALSE(::IsWindow(janela));
        EXPECT_EQ(vigia.mortos.size(), 2u);
        EXPECT_EQ(vigia.mensagensAMortos, 0);
    }
    ::UnhookWindowsHookEx(gancho);
}

}  // namespace
