// End-to-end tests: the real ZVRUpdate.exe in its own process, driven through Win32.
#include <windows.h>

#include <gtest/gtest.h>

#include "e2e/Cenario.h"
#include "support/Ambiente.h"

namespace {

// The program under test and the test installers are built beside this exe; the test
// command may name others (ZVR_EXE, ZVR_INSTALADORES).
void PadraoAoLado(const wchar_t* sVariavel, const wchar_t* sNome) {
    if (::GetEnvironmentVariableW(sVariavel, nullptr, 0) != 0) return;
    wchar_t sProprio[MAX_PATH] = L"";
    const DWORD n = ::GetModuleFileNameW(nullptr, sProprio, MAX_PATH);
    std::wstring sPasta(sProprio, n);
    sPasta.resize(sPasta.find_last_of(L'\\') + 1);
    ::SetEnvironmentVariableW(sVariavel, (sPasta + sNome).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases needs none of the test environment.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    PadraoAoLado(L"ZVR_EXE", L"ZVRUpdate.exe");
    PadraoAoLado(L"ZVR_PUBLICAR", L"ZVRPublicar.exe");
    PadraoAoLado(L"ZVR_INSTALADORES", L"instaladores");
    PadraoAoLado(L"ZVR_DLL_PLANTADA", L"dll_plantada.dll");

    // Throwaway roots: the one that signs the test installers (made at build time) and the
    // CA of the test HTTPS servers (made when the services start). This prefix trusts them,
    // as a customer's machine trusts the real publisher's root and the update server's CA.
    if (!teste::ConfiarRaiz(teste::CaminhoWindows(teste::Variavel(L"ZVR_INSTALADORES")) + L"\\raiz.cer") ||
        !teste::ConfiarRaiz(teste::Variavel(L"ZVR_RAIZ_HTTPS"))) {
        return 2;
    }
    // Inherited by ZVRUpdate.exe and by the installer it starts.
    ::SetEnvironmentVariableW(L"ZVR_MARCA_INSTALADOR", teste::kMarcaInstalador.c_str());
    return RUN_ALL_TESTS();
}
