// The Windows tests run on a thread set up like the program's own: COM for the downloads,
// the common controls for the message boxes; the test HTTPS servers' CA trusted.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/janelas/Aplicacao.h"
#include "platform/sistema/Erros.h"
#include "support/Ambiente.h"

int main(int argc, char* argv[]) {
    try {
        plataforma::Application.Initialize();
    } catch (...) {
        std::fprintf(stderr, "Application.Initialize: %s\n",
                     plataforma::TextoParaUtf8(plataforma::MensagemDaExcecaoAtual()).c_str());
        return 2;
    }
    testing::InitGoogleTest(&argc, argv);
    // The CA of the test HTTPS servers, trusted as a customer's machine trusts the update
    // server's (listing the cases needs no services).
    if (!::testing::GTEST_FLAG(list_tests) && !teste::ConfiarRaiz(teste::Variavel(L"ZVR_RAIZ_HTTPS")))
        return 2;
    return RUN_ALL_TESTS();
}
