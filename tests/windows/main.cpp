// The Windows tests run on a thread set up like the program's own: COM for the downloads,
// the common controls for the message boxes.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Aplicacao.h"
#include "platform/Erros.h"

int main(int argc, char* argv[]) {
    try {
        plataforma::Application.Initialize();
    } catch (...) {
        std::fprintf(stderr, "Application.Initialize: %s\n",
                     plataforma::TextoParaUtf8(plataforma::MensagemDaExcecaoAtual()).c_str());
        return 2;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
