// End-to-end tests: the real ZVRUpdate.exe in its own process, driven through Win32.
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include "e2e/Cenario.h"
#include "support/Ambiente.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);

    // The test installers are signed under a throwaway root made at build time; this
    // prefix trusts it, as a customer's machine trusts the real publisher's root.
    const std::string raiz = teste::LerArquivo(
        teste::CaminhoWindows(teste::Variavel(L"ZVR_INSTALADORES")) + L"\\raiz.cer");
    if (!::CertAddEncodedCertificateToSystemStoreW(
            L"Root", reinterpret_cast<const BYTE*>(raiz.data()), static_cast<DWORD>(raiz.size()))) {
        std::fprintf(stderr, "n\xc3\xa3o foi poss\xc3\xadvel confiar na raiz de teste: %lu\n", ::GetLastError());
        return 2;
    }
    // Inherited by ZVRUpdate.exe and by the installer it starts.
    ::SetEnvironmentVariableW(L"ZVR_MARCA_INSTALADOR", teste::kMarcaInstalador.c_str());
    return RUN_ALL_TESTS();
}
