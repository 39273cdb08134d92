// The end-to-end fixture.
#include "e2e/Cenario.h"

namespace teste {

void Cenario::SetUp() {
    ::CreateDirectoryW(kBase.c_str(), nullptr);
    EsvaziarPasta(kBase);
    EsvaziarPasta(PastaWww());
    LimparLogDeAcesso();
    ::DeleteFileW(kMarcaInstalador.c_str());
}

void Cenario::ServidorComVersao(const std::string& conteudo) {
    NaBase(L"update.ini", Ini({{"HOST", Url() + "/zvr"}, {"FILE", "Quarvo.exe"}}));
    NoServidor("zvr/quarvo.ver", conteudo);
}

void Cenario::InstaladorNoServidor(const std::string& sCaminho, const std::wstring& sVariante) {
    const std::wstring sPasta = CaminhoWindows(Variavel(L"ZVR_INSTALADORES"));
    NoServidor(sCaminho, LerArquivo(sPasta + L"\\" + sVariante + L".exe"));
}

std::vector<std::string> Cenario::InstaladoresIniciados() {
    std::vector<std::string> linhas;
    if (!Existe(kMarcaInstalador)) return linhas;
    const std::string bytes = LerArquivo(kMarcaInstalador);
    size_t inicio = 0;
    while (inicio < bytes.size()) {
        size_t fim = bytes.find('\n', inicio);
        if (fim == std::string::npos) fim = bytes.size();
        std::string linha = bytes.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty()) linhas.push_back(linha);
        inicio = fim + 1;
    }
    return linhas;
}

std::vector<std::string> Cenario::EsperarInstalador() {
    std::vector<std::string> iniciados;
    for (int i = 0; i < 200 && iniciados.empty(); ++i, ::Sleep(50)) iniciados = InstaladoresIniciados();
    ::Sleep(300);  // it ends right after its note
    return iniciados;
}

HWND Cenario::JanelaDownload(DWORD esperaMs) const {
    return programa->EsperarJanela(L"Cancelar", esperaMs);
}

void Cenario::EsperarFimComSaidaZero(DWORD esperaMs) {
    ASSERT_TRUE(programa->Terminou(esperaMs)) << "o programa n\u00e3o terminou";
    EXPECT_EQ(programa->CodigoDeSaida(), 0u);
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
