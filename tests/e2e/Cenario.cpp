// The end-to-end fixture.
#include "e2e/Cenario.h"

namespace teste {

void Cenario::SetUp() {
    ::CreateDirectoryW(kBase.c_str(), nullptr);
    EsvaziarPasta(kBase);
    LimparLogDeAcesso();
}

void Cenario::NaBase(const std::wstring& sNome, const std::string& conteudo) {
    EscreverArquivo(kBase + sNome, conteudo);
}

std::string Cenario::Ini(const std::vector<std::pair<std::string, std::string>>& chaves,
                         const std::string& sSecao) {
    std::string s = "[" + sSecao + "]\r\n";
    for (const auto& [chave, valor] : chaves) s += chave + "=" + valor + "\r\n";
    return s;
}

void Cenario::NoServidor(const std::string& sCaminho, const std::string& conteudo) {
    std::wstring s = PastaWww();
    for (char c : sCaminho) s += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    EscreverArquivo(s, conteudo);
}

void Cenario::Iniciar() {
    programa = std::make_unique<ProgramaEmTeste>();
    principal = programa->EsperarJanela(kBotaoVerificar);
    ASSERT_NE(principal, nullptr) << "a janela principal n\u00e3o apareceu";
}

void Cenario::Verificar() {
    const HWND botao = Filho(principal, kBotaoVerificar);
    ASSERT_NE(botao, nullptr);
    Pressionar(botao);
}

CaixaMensagem Cenario::Caixa(DWORD esperaMs) {
    auto caixa = EsperarCaixa(programa->Pid(), esperaMs);
    EXPECT_TRUE(caixa.has_value()) << "nenhuma caixa de mensagem apareceu";
    return caixa.value_or(CaixaMensagem{});
}

bool Cenario::SemCaixa(DWORD esperaMs) {
    return !EsperarCaixa(programa->Pid(), esperaMs).has_value();
}

}  // namespace teste
