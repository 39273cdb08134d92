// The end-to-end fixture.
#include "e2e/Cenario.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "support/Janelas.h"

namespace teste {

namespace {

std::wstring PastaDoCache() {
    wchar_t sPasta[MAX_PATH] = L"";
    ::SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, sPasta);
    return sPasta;
}

// The length test comes first, because the comparison is told to read as many characters of sNome
// as sPrefixo has. Case is ignored: "zvrupdate.LOG" starts with "ZVRUpdate.log".
bool ComecaCom(const std::wstring& sNome, const std::wstring& sPrefixo) {
    return sNome.size() >= sPrefixo.size() &&
           ::CompareStringOrdinal(sNome.c_str(), static_cast<int>(sPrefixo.size()), sPrefixo.c_str(),
                                  static_cast<int>(sPrefixo.size()), TRUE) == CSTR_EQUAL;
}

// Walks the whole tree under sPasta and appends full paths to achados, which is not cleared first.
// A folder that cannot be listed adds nothing.
void Procurar(const std::wstring& sPasta, const std::wstring& sPrefixo, std::vector<std::wstring>& achados) {
    WIN32_FIND_DATAW dados{};
    const HANDLE busca = ::FindFirstFileW((sPasta + L"\\*").c_str(), &dados);
    if (busca == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring sNome = dados.cFileName;
        // Following "." or ".." would recurse without end. The continue jumps to the loop's
        // condition, so the next entry is still fetched.
        if (sNome == L"." || sNome == L"..") continue;
        if (dados.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            Procurar(sPasta + L"\\" + sNome, sPrefixo, achados);
        } else if (ComecaCom(sNome, sPrefixo)) {
            achados.push_back(sPasta + L"\\" + sNome);
        }
    } while (::FindNextFileW(busca, &dados));
    ::FindClose(busca);
}

}  // namespace

std::wstring Pergunta(const std::wstring& sVersao) {
    return L"Existe uma nova versão do Sistema disponível para download.\r\rVersão: " + sVersao +
           L"\r\rDeseja atualizar agora?";
}

// rfind with position 0 can match only at the start, so this is a prefix test: "GET /zvr/quarvo"
// also accepts a request for /zvr/quarvo.ver.
bool Pediu(const std::vector<std::string>& pedidos, const std::string& sInicio) {
    return std::any_of(pedidos.begin(), pedidos.end(),
                       [&](const std::string& p) { return p.rfind(sInicio, 0) == 0; });
}

// For "2.5.1" and no sLocal this gives URL=<server>/zvr and VERSAO=2.5.1, each ended by CR LF,
// with no signature line.
std::string ArquivoVersao(const std::string& sVersao, const std::string& sLocal) {
    return "URL=" + (sLocal.empty() ? Cenario::Url() + "/zvr" : sLocal) + "\r\nVERSAO=" + sVersao + "\r\n";
}

void Cenario::SetUp() {
    // Leftover programs are ended before the folders are emptied, since Windows does not delete
    // the file of a running executable.
    for (const DWORD pid : EncerrarRestos(L"ZVRUpdate.exe")) {
        std::fprintf(stderr, "ZVRUpdate.exe de um caso anterior ainda rodava (pid %lu): encerrado\n",
                     static_cast<unsigned long>(pid));
    }
    ::CreateDirectoryW(kBase.c_str(), nullptr);
    EsvaziarPasta(kBase);
    EsvaziarPasta(PastaWww());
    LimparLogDeAcesso();
    ::DeleteFileW(kMarcaInstalador.c_str());
    // RemoveDirectoryW removes only an empty folder, so the contents go first.
    for (const std::wstring& sPasta : PastasDeInicio()) {
        EsvaziarPasta(sPasta);
        ::RemoveDirectoryW(sPasta.c_str());
    }
    // Each case looks for what it left in the cache, not for what earlier runs did.
    for (const auto& sArquivo : NoCache(L"quarvo")) ::DeleteFileW(sArquivo.c_str());
}

std::string Cenario::ComServidor(std::string sTexto) {
    const std::string sMarca = "{servidor}";
    // The search resumes where the address was just inserted, not after it, so the address must
    // not contain the marker itself or the loop would not end.
    for (size_t i = sTexto.find(sMarca); i != std::string::npos; i = sTexto.find(sMarca, i)) {
        sTexto.replace(i, sMarca.size(), Url());
    }
    return sTexto;
}

std::vector<std::wstring> Cenario::Instaladores() {
    std::vector<std::wstring> nomes = Conteudo(kAtualizacoes);
    // Names are dropped by prefix, so a name such as ZVRUpdate.log.1 would be left out as well as
    // the log itself.
    nomes.erase(std::remove_if(nomes.begin(), nomes.end(),
                               [](const std::wstring& n) { return ComecaCom(n, L"ZVRUpdate.log"); }),
                nomes.end());
    return nomes;
}

std::string Cenario::Log() {
    return Existe(kLog) ? LerArquivo(kLog) : std::string();
}

std::vector<std::wstring> Cenario::NoCache(const std::wstring& sPrefixo) {
    std::vector<std::wstring> achados;
    Procurar(PastaDoCache(), sPrefixo, achados);
    return achados;
}

bool Cenario::PrincipalResponde() const {
    DWORD_PTR resultado = 0;
    // WM_NULL does nothing in the window; only its being answered counts. SendMessageTimeoutW
    // returns 0 when the 1000 ms pass or the window is hung, and resultado is not looked at.
    return ::SendMessageTimeoutW(principal, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &resultado) !=
           0;
}

// sServidor changes only the address written to update.ini; the version file goes to the same
// place under the document root either way.
void Cenario::ServidorComVersao(const std::string& conteudo, const std::string& sServidor) {
    NaBase(L"update.ini", Ini({{"HOST", sServidor + "/zvr"}, {"FILE", "Quarvo.exe"}}));
    NoServidor("zvr/quarvo.ver", conteudo);
}

void Cenario::InstaladorNoServidor(const std::string& sCaminho, const std::wstring& sVariante) {
    const std::wstring sPasta = CaminhoWindows(Variavel(L"ZVR_INSTALADORES"));
    NoServidor(sCaminho, LerArquivo(sPasta + L"\\" + sVariante + L".exe"));
}

std::vector<std::string> Cenario::InstaladoresIniciados() {
    // SetUp deletes the note file, so its absence means that no installer has started in this
    // case.
    if (!Existe(kMarcaInstalador)) return {};
    return Linhas(LerArquivo(kMarcaInstalador));
}

std::vector<std::string> Cenario::EsperarInstalador() {
    std::vector<std::string> iniciados;
    // Up to 200 tries 50 ms apart, about 10 seconds; the list returned is empty when no note came
    // by then.
    for (int i = 0; i < 200 && iniciados.empty(); ++i, ::Sleep(50)) iniciados = InstaladoresIniciados();
    ::Sleep(300);  // it ends right after its note
    return iniciados;
}

namespace {

std::wstring PastaTemporaria() {
    wchar_t sTemp[MAX_PATH + 1] = L"";
    ::GetTempPathW(MAX_PATH + 1, sTemp);
    return sTemp;
}

}  // namespace

std::vector<std::wstring> Cenario::PastasDeInicio() {
    std::vector<std::wstring> pastas;
    for (const std::wstring& sNome : Conteudo(PastaTemporaria())) {
        // GetTempPathW ends its path with a backslash, so the name is joined directly. The closing
        // backslash lets callers append a file name.
        if (ComecaCom(sNome, L"ZVRUpdate-")) pastas.push_back(PastaTemporaria() + sNome + L"\\");
    }
    return pastas;
}

::testing::AssertionResult Cenario::IniciadoDaPastaPropria(const std::string& sNota,
                                                           const std::wstring& sNome) {
    // Its path, its command line and its working folder, between TABs.
    const size_t tab1 = sNota.find('\t');
    // With no tab at all, tab1 is npos and tab1 + 1 wraps to 0; the second search then finds
    // nothing either, so the one test of tab2 covers both cases.
    const size_t tab2 = sNota.find('\t', tab1 + 1);
    if (tab2 == std::string::npos)
        return ::testing::AssertionFailure() << "nota sem pasta de trabalho: " << sNota;
    const std::string sCaminho = sNota.substr(0, tab1);
    std::string sPasta = sNota.substr(tab2 + 1);
    // The closing backslash is needed by the comparison below, which joins folder and sNome: the
    // started path must be exactly folder + name, case included.
    if (!sPasta.empty() && sPasta.back() != '\\') sPasta += '\\';
    const std::string sTemp = Utf8(PastaTemporaria()) + "ZVRUpdate-";
    if (sPasta.compare(0, sTemp.size(), sTemp) != 0) {
        return ::testing::AssertionFailure()
               << "iniciado em " << sPasta << ", não numa pasta " << sTemp << "*";
    }
    if (sCaminho != sPasta + Utf8(sNome)) {
        return ::testing::AssertionFailure() << "iniciado como " << sCaminho << ", de " << sPasta;
    }
    return ::testing::AssertionSuccess();
}

HWND Cenario::JanelaDownload(DWORD esperaMs) const {
    return programa->EsperarJanela(L"Cancelar", esperaMs);
}

void Cenario::EsperarFimComSaidaZero(DWORD esperaMs) {
    // A fatal assertion leaves this function at once, so the exit code is asked for only once the
    // program has ended.
    ASSERT_TRUE(programa->Terminou(esperaMs)) << "o programa não terminou";
    EXPECT_EQ(programa->CodigoDeSaida(), 0u);
}

void Cenario::FecharPrincipal() {
    ::PostMessageW(principal, WM_CLOSE, 0, 0);
    EsperarFimComSaidaZero(8000);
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
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // U+00E9, not U+FFE9. Each byte becomes one character, so UTF-8 sequences are not decoded.
    for (char c : sCaminho) s += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    EscreverArquivo(s, conteudo);
}

void Cenario::Iniciar(const std::wstring& sExe) {
    // Sets programa and principal, which the pressing, closing and waiting methods use, so a case
    // calls this before them. The main window is recognised by its button.
    programa = sExe.empty() ? std::make_unique<ProgramaEmTeste>() : std::make_unique<ProgramaEmTeste>(sExe);
    principal = programa->EsperarJanela(kBotaoVerificar);
    ASSERT_NE(principal, nullptr) << "a janela principal não apareceu";
}

void Cenario::Verificar() {
    const HWND botao = Filho(principal, kBotaoVerificar);
    ASSERT_NE(botao, nullptr);
    Pressionar(botao);
}

// Checks only the caption; the box is left open, for the caller to check its text and answer it.
CaixaMensagem Cenario::PerguntaFeita() {
    Verificar();
    CaixaMensagem caixa = Caixa();
    EXPECT_EQ(caixa.sTitulo, L"Pergunta...");
    return caixa;
}

CaixaMensagem Cenario::Caixa(DWORD esperaMs) {
    auto caixa = EsperarCaixa(programa->Pid(), esperaMs);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // An empty box is returned when none came, so the caller's own comparisons still run.
    EXPECT_TRUE(caixa.has_value()) << "nenhuma caixa de mensagem apareceu";
    return caixa.value_or(CaixaMensagem{});
}

void Cenario::CaixaDeAviso(const std::wstring& sTitulo, const std::wstring& sTexto,
                           const std::wstring& sIcone, DWORD esperaMs) {
    // The checks below are non-fatal, so a wrong text is reported and the box is still answered.
    const CaixaMensagem caixa = Caixa(esperaMs);
    EXPECT_EQ(caixa.sTitulo, sTitulo);
    // The support log tells why a check ended otherwise than expected.
    EXPECT_EQ(caixa.sTexto, sTexto) << "log de suporte:\n" << Log();
    EXPECT_EQ(caixa.botoes, std::vector<int>{IDOK});
    EXPECT_EQ(caixa.sIcone, sIcone);
    Responder(caixa, IDOK);
}

bool Cenario::SemCaixa(DWORD esperaMs) {
    return !EsperarCaixa(programa->Pid(), esperaMs).has_value();
}

void ConferirControles(HWND janela, const std::vector<ControleEsperado>& controles) {
    for (const auto& c : controles) {
        SCOPED_TRACE(Utf8(c.sTexto));
        const HWND hwnd = Filho(janela, c.sTexto);
        // A missing control ends the whole check; those after it in the table are not looked at.
        ASSERT_NE(hwnd, nullptr);
        const RECT r = RetanguloNoPai(hwnd);
        EXPECT_EQ(r.left, c.posicao.x);
        EXPECT_EQ(r.top, c.posicao.y);
        if (c.tamanho.cx != 0) {
            EXPECT_EQ(r.right - r.left, c.tamanho.cx);
            EXPECT_EQ(r.bottom - r.top, c.tamanho.cy);
        }
        RECT pai{};
        ::GetClientRect(::GetParent(hwnd), &pai);
        EXPECT_LE(r.right, pai.right) << "o controle sai do seu painel";
    }
}

// The line's text keeps changing, so it is found by its place among the siblings of Cancelar:
// 35,111 is where the download window creates Label2.
HWND LinhaDoDownload(HWND janela) {
    const HWND cancelar = Filho(janela, L"Cancelar");
    if (cancelar == nullptr) return nullptr;
    for (HWND filho = ::GetWindow(::GetParent(cancelar), GW_CHILD); filho != nullptr;
         filho = ::GetWindow(filho, GW_HWNDNEXT)) {
        const RECT r = RetanguloNoPai(filho);
        if (r.left == 35 && r.top == 111) return filho;
    }
    return nullptr;
}

std::vector<TextoVisto> Acompanhar(HWND controle, const std::function<bool()>& fim, DWORD limiteMs) {
    std::vector<TextoVisto> vistos;
    const ULONGLONG limite = ::GetTickCount64() + limiteMs;
    while (::IsWindow(controle) && !fim() && ::GetTickCount64() < limite) {
        std::wstring sTexto = TextoDaJanela(controle);
        // The window may go away while its text is read, so it is tested again before the text is
        // kept. Only changes are recorded: A, A, B, A gives three entries. A text shown for less
        // than the 5 ms pause can be missed.
        if (::IsWindow(controle) && (vistos.empty() || vistos.back().sTexto != sTexto))
            vistos.push_back({::GetTickCount64(), std::move(sTexto)});
        ::Sleep(5);
    }
    return vistos;
}

// "12,3 MB de ..." gives the number "12,3", read as 12.3, and the unit "MB": 12.3 × 1,048,576 =
// 12,897,484.8.
double BytesDaLinha(const std::wstring& sLinha) {
    wchar_t* fim = nullptr;
    std::wstring sNumero = sLinha.substr(0, sLinha.find(L' '));
    std::replace(sNumero.begin(), sNumero.end(), L',', L'.');
    const double n = std::wcstod(sNumero.c_str(), &fim);
    // The whole first word must be a number; an empty line or a word such as "12x" gives -1.
    if (fim == sNumero.c_str() || *fim != L'\0') return -1;
    // Swapping comma for point keeps the length, so the unit starts one past the number. Two
    // characters are enough: "by" stands for bytes.
    const std::wstring sUnidade = sLinha.substr(sNumero.size() + 1, 2);
    if (sUnidade == L"by") return n;
    if (sUnidade == L"KB") return n * 1024;
    if (sUnidade == L"MB") return n * 1024 * 1024;
    if (sUnidade == L"GB") return n * 1024 * 1024 * 1024;
    return -1;
}

}  // namespace teste
