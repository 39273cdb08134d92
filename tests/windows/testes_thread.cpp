// Work done aside while the UI thread handles its messages, against real Win32 under wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "platform/sistema/ClasseJanela.h"
#include "platform/sistema/Erros.h"
#include "platform/janelas/SegundoPlano.h"
#include "platform/sistema/Thread.h"

namespace {

// Checks that ExecutarEmSegundoPlano runs its work on another thread while the caller still
// answers messages sent to its window, and that an exception thrown by the work comes out of the
// call. The window procedure counts each test message in an atomic that the work reads back.
constexpr UINT WM_TESTE = WM_APP + 7;
std::atomic<int> atendidas{0};

LRESULT CALLBACK ProcTeste(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TESTE) {
        ++atendidas;
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(Thread, TrabalhoCorreAParteEnquantoAJanelaAtendeSuasMensagens) {
    const plataforma::Janela janela =
        plataforma::CriarJanelaDeMensagens(L"ZVRUpdate.TesteThread", &ProcTeste, nullptr);
    ASSERT_TRUE(janela);
    const HWND hwnd = janela.get();
    atendidas = 0;
    const DWORD ui = ::GetCurrentThreadId();
    DWORD outra = 0;
    int vistasAntesDoFim = -1;
    // The lambda writes the locals by reference, so the checks below rely on the call returning
    // only after the work has ended.
    plataforma::ExecutarEmSegundoPlano([&] {
        outra = ::GetCurrentThreadId();
        // The UI thread must answer these while the work still runs.
        for (int i = 0; i < 3; ++i) {
            // A send from another thread completes only once the window's own thread handles it; a
            // blocked UI thread would give 0 after 5000 ms. The handler's own 0 is not what comes
            // back here.
            const DWORD_PTR ok = ::SendMessageTimeoutW(hwnd, WM_TESTE, 0, 0, SMTO_NORMAL, 5000, nullptr);
            if (ok == 0) break;
        }
        // Read inside the work, so messages answered after it ends cannot count.
        vistasAntesDoFim = atendidas.load();
    });
    EXPECT_NE(outra, 0u);
    EXPECT_NE(outra, ui);
    EXPECT_EQ(vistasAntesDoFim, 3);
}

TEST(Thread, ExcecaoDoTrabalhoChegaAQuemEspera) {
    try {
        plataforma::ExecutarEmSegundoPlano([] { throw plataforma::Falha(L"falhou lá"); });
        FAIL() << "no exception";
    } catch (const plataforma::Falha& f) {
        EXPECT_EQ(f.Mensagem(), L"falhou lá");
    }
    EXPECT_THROW(plataforma::ExecutarEmSegundoPlano([] { throw std::runtime_error("outra"); }),
                 std::runtime_error);
}

}  // namespace
