// The computer's lock as a check takes it (uNoComputador), against real Win32 under wine:
// another copy's lock is waited for with the caller's pump answering, the wait ends when the
// pump says the program ends, a lock let go is taken, and one left by a copy that died is
// told as abandoned.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/sistema/Exclusao.h"
#include "platform/sistema/Thread.h"
#include "update/uNoComputador.h"
#include "update/uRegras.h"

namespace {

using plataforma::HandleKernel;
using uNoComputador::Posse;
using uNoComputador::Vez;

// A base folder's name for this run only: the lock is named after it, and nothing is written.
std::wstring Base() {
    return L"C:\\ZVRTeste" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
}

// Another copy: a thread that takes the lock and holds it until told to end, then lets go of
// it, or (morrer) ends without letting go, as a copy that was killed.
class OutraCopia {
public:
    explicit OutraCopia(bool morrer = false)
        : pronta_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          fim_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = plataforma::IniciarThread([this, morrer] {
            auto vez = new plataforma::Exclusao(plataforma::Exclusao::Abrir(uRegras::NomeDaExclusao(Base())));
            vez->Tomar();
            ::SetEvent(pronta_.get());
            ::WaitForSingleObject(fim_.get(), INFINITE);
            if (!morrer) delete vez;  // else the thread ends holding it
        });
        EXPECT_EQ(::WaitForSingleObject(pronta_.get(), 10000), WAIT_OBJECT_0);
    }
    void Terminar() {
        ::SetEvent(fim_.get());
        EXPECT_EQ(::WaitForSingleObject(thread_.get(), 10000), WAIT_OBJECT_0);
    }
    ~OutraCopia() {
        ::SetEvent(fim_.get());
        ::WaitForSingleObject(thread_.get(), 10000);
    }

private:
    HandleKernel pronta_, fim_, thread_;
};

int bombeadas = 0;
bool Bombear() {
    ++bombeadas;
    return true;
}
bool Encerrando() {
    ++bombeadas;
    return false;
}

TEST(NoComputador, ATravaDeOutraCopiaEEsperadaComABombaEDepoisTomada) {
    OutraCopia outra;
    Posse posse(Base());
    ASSERT_TRUE(posse.AbrirTrava()) << posse.SemTrava();

    // No pump: the doctor's look, without a wait.
    bombeadas = 0;
    ULONGLONG inicio = ::GetTickCount64();
    EXPECT_EQ(posse.TomarTrava(nullptr), Vez::Ocupada);
    EXPECT_LT(::GetTickCount64() - inicio, 1000u);

    // The client's wait: its windows answer between the tries, until the time is up.
    inicio = ::GetTickCount64();
    EXPECT_EQ(posse.TomarTrava(Bombear, 400), Vez::Ocupada);
    EXPECT_GE(::GetTickCount64() - inicio, 390u);
    EXPECT_GE(bombeadas, 2);

    // The program ends: the wait stops at once.
    bombeadas = 0;
    inicio = ::GetTickCount64();
    EXPECT_EQ(posse.TomarTrava(Encerrando, 5000), Vez::Ocupada);
    EXPECT_EQ(bombeadas, 1);
    EXPECT_LT(::GetTickCount64() - inicio, 1000u);

    outra.Terminar();
    EXPECT_EQ(posse.TomarTrava(Bombear, 400), Vez::Tomada);
    EXPECT_FALSE(posse.TravaAbandonada());
    // Let go for a box, and taken again after it.
    posse.SoltarTrava();
    EXPECT_EQ(posse.TomarTrava(nullptr), Vez::Tomada);
}

TEST(NoComputador, ATravaDeUmaCopiaQueMorreuEDitaAbandonada) {
    {
        OutraCopia morta(/*morrer*/ true);
        morta.Terminar();
    }
    Posse posse(Base());
    ASSERT_TRUE(posse.AbrirTrava()) << posse.SemTrava();
    EXPECT_EQ(posse.TomarTrava(nullptr), Vez::Tomada);
    EXPECT_TRUE(posse.TravaAbandonada());
}

TEST(NoComputador, SemATravaAbertaAVerificacaoSegueSemEla) {
    Posse posse(Base());
    EXPECT_EQ(posse.TomarTrava(Bombear, 100), Vez::SemTrava);
}

}  // namespace
