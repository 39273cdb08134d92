// Unit tests of the pin: the signer's common name against a list of two publisher names, the
// list a publisher moving to a new name builds with.
#include "platform/sistema/Editores.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::wstring_view kDois[] = {L"ZVR Sistemas", L"ZVR Sistemas Ltda"};

TEST(Editores, SoUmNomeComumDaLista) {
    struct Caso {
        std::vector<std::wstring> nomesComuns;
        bool aceito;
    };
    const std::vector<Caso> casos = {
        {{L"ZVR Sistemas"}, true},
        {{L"ZVR Sistemas Ltda"}, true},
        // Spelled exactly: no case, space, prefix or joined form of the two.
        {{L"zvr sistemas"}, false},
        {{L"ZVR SISTEMAS LTDA"}, false},
        {{L"ZVR Sistemas "}, false},
        {{L" ZVR Sistemas"}, false},
        {{L"ZVR"}, false},
        {{L"ZVR Sistemas Ltda."}, false},
        {{L"ZVR Sistemas, ZVR Sistemas Ltda"}, false},
        {{std::wstring(L"ZVR Sistemas\0x", 14)}, false},
        {{L"Outra Empresa Ltda"}, false},
        {{L""}, false},
        // A subject with no common name, or with two (even both listed), names no one.
        {{}, false},
        {{L"ZVR Sistemas", L"ZVR Sistemas Ltda"}, false},
        {{L"ZVR Sistemas", L"ZVR Sistemas"}, false},
        {{L"Outra Empresa Ltda", L"ZVR Sistemas"}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.nomesComuns));
        EXPECT_EQ(plataforma::EditorAceito(c.nomesComuns, kDois), c.aceito);
    }
    // Each list accepts its own names only.
    constexpr std::wstring_view kUm[] = {L"ZVR Sistemas"};
    EXPECT_TRUE(plataforma::EditorAceito({L"ZVR Sistemas"}, kUm));
    EXPECT_FALSE(plataforma::EditorAceito({L"ZVR Sistemas Ltda"}, kUm));
    EXPECT_FALSE(plataforma::EditorAceito({L"ZVR Sistemas"}, {}));
}

TEST(Editores, ListaNasMensagens) {
    EXPECT_EQ(plataforma::DescreverEditores(kDois), L"\"ZVR Sistemas\", \"ZVR Sistemas Ltda\"");
    constexpr std::wstring_view kUm[] = {L"ZVR Sistemas"};
    EXPECT_EQ(plataforma::DescreverEditores(kUm), L"\"ZVR Sistemas\"");
}

}  // namespace
