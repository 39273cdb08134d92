// One computer, several hands: two copies of the program at once, a copy killed in the
// middle of its download, a disk too small for the installer, an old installer another
// program holds, and another account's link or rename in the updates folder. Each is told
// as what it is, and only the genuine installer ever starts.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <memory>
#include <regex>

#include "e2e/Cenario.h"
#include "support/Janelas.h"
#include "support/ServidorTeste.h"

namespace teste {
namespace {

using Modo = ServidorTeste::Modo;

const std::wstring kOutraEmAndamento =
    L"Outra atualização já está em andamento neste computador (talvez na sessão de outro usuário). "
    L"Aguarde o fim dela e tente novamente.";

// The signed test installer's size as the boxes tell it, rounded down ("690 KB"; the builds
// differ), and with the 1 MiB the program leaves free on the drive ("1,6 MB").
std::string TamanhoDoInstalador(bool comMargem = false) {
    unsigned long long bytes =
        LerArquivo(CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\assinado.exe").size();
    if (!comMargem) return std::to_string(bytes / 1024) + " KB";
    bytes += 1024 * 1024;
    const unsigned long long decimos = bytes * 10 / (1024 * 1024);
    return std::to_string(decimos / 10) + "," + std::to_string(decimos % 10) + " MB";
}

class ComputadorCompartilhado : public Cenario {
protected:
    // A second copy of the program, its main window up.
    struct Copia {
        std::unique_ptr<ProgramaEmTeste> programa = std::make_unique<ProgramaEmTeste>();
        HWND principal = programa->EsperarJanela(kBotaoVerificar);
    };

    // Presses the copy's button: after a wait for the lock of a few seconds, its window
    // answering, it must only say that another update is running, and stay.
    static void SoAvisaQueHaOutra(Copia& copia) {
        ASSERT_NE(copia.principal, nullptr);
        const ULONGLONG inicio = ::GetTickCount64();
        Pressionar(Filho(copia.principal, kBotaoVerificar));
        ::Sleep(1000);
        DWORD_PTR resultado = 0;
        EXPECT_NE(::SendMessageTimeoutW(copia.principal, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000,
                                        &resultado),
                  0)
            << "a janela da cópia que espera não responde";
        const auto caixa = EsperarCaixa(copia.programa->Pid(), 20000);
        ASSERT_TRUE(caixa.has_value()) << "a segunda cópia não mostrou nenhuma caixa";
        EXPECT_GE(::GetTickCount64() - inicio, 4500u) << "avisou sem esperar pela trava";
        EXPECT_EQ(caixa->sTitulo, L"Informação...");
        EXPECT_EQ(caixa->sTexto, kOutraEmAndamento);
        EXPECT_EQ(caixa->sIcone, L"informacao");
        Responder(*caixa, IDOK);
        EXPECT_FALSE(copia.programa->Terminou(300));
    }

    // A check whose installer comes from parado, a server that stalls after its first bytes
    // (with a time limit of 30 s): answered Yes, it stays in its download. Its window.
    HWND BaixandoDeUmServidorParado(const ServidorTeste& parado) {
        NaBase(L"update.ini",
               Ini({{"HOST", Url() + "/zvr"}, {"FILE", "Quarvo.exe"}, {"TEMPO_LIMITE", "30"}}));
        NoServidor("zvr/quarvo.ver", ArquivoVersao("2.5.1", parado.Url() + "/zvr"));
        Iniciar();
        Responder(PerguntaFeita(), IDYES);
        return JanelaDownload();
    }

    // The question answered Yes, and the genuine installer started, once.
    void SimEInstaladorGenuinoIniciado(const CaixaMensagem& pergunta) {
        EXPECT_EQ(pergunta.sTexto, Pergunta(L"2.5.1"));
        Responder(pergunta, IDYES);
        const std::vector<std::string> iniciados = EsperarInstalador();
        ASSERT_EQ(iniciados.size(), 1u) << Log();
        EXPECT_TRUE(Contem(iniciados[0], "quarvo_2_5_1.exe")) << iniciados[0];
        EsperarFimComSaidaZero();
    }
};

// A question left open holds no lock: another copy (another user's, on a terminal server)
// checks meanwhile, and whichever answers Yes first downloads.
TEST_F(ComputadorCompartilhado, UmaPerguntaAbertaNaoImpedeOutraCopiaDeVerificar) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    const CaixaMensagem pergunta = PerguntaFeita();  // left open

    Copia segunda;
    ASSERT_NE(segunda.principal, nullptr);
    Pressionar(Filho(segunda.principal, kBotaoVerificar));
    const auto outraPergunta = EsperarCaixa(segunda.programa->Pid(), 8000);
    ASSERT_TRUE(outraPergunta.has_value()) << Log();
    EXPECT_EQ(outraPergunta->sTexto, Pergunta(L"2.5.1"));
    Responder(*outraPergunta, IDNO);
    EXPECT_TRUE(segunda.programa->Terminou(8000));
    EXPECT_EQ(Pedidos().size(), 2u) << "cada cópia pede o seu arquivo de versão";

    SimEInstaladorGenuinoIniciado(pergunta);
    EXPECT_EQ(InstaladoresIniciados().size(), 1u);
}

// A refusal's box left open holds the computer's lock no more than the question does: the
// box of a FILE too long for the updates folder (the version file asked for first).
TEST_F(ComputadorCompartilhado, UmaCaixaDeRecusaAbertaNaoImpedeOutraCopiaDeVerificar) {
    const std::string sRadical(236, 'q');
    NaBase(L"update.ini", Ini({{"HOST", Url() + "/zvr"}, {"FILE", sRadical + ".exe"}}));
    NoServidor("zvr/" + sRadical + ".ver", ArquivoVersao("2.5.1"));
    Iniciar();
    Verificar();
    const auto primeira = EsperarCaixa(programa->Pid(), 8000);  // left open
    ASSERT_TRUE(primeira.has_value()) << Log();
    EXPECT_EQ(primeira->sTitulo, L"Erro...");

    Copia segunda;
    ASSERT_NE(segunda.principal, nullptr);
    Pressionar(Filho(segunda.principal, kBotaoVerificar));
    const auto outra = EsperarCaixa(segunda.programa->Pid(), 8000);
    ASSERT_TRUE(outra.has_value()) << Log();
    EXPECT_EQ(outra->sTexto, primeira->sTexto) << "a segunda cópia esperou pela trava da primeira";
    Responder(*outra, IDOK);
    Responder(*primeira, IDOK);
    EXPECT_EQ(Pedidos().size(), 2u) << "cada cópia pede o seu arquivo de versão";
    EXPECT_TRUE(Instaladores().empty());
}

TEST_F(ComputadorCompartilhado, UmaCopiaIniciadaDuranteODownloadAvisaEOutroDownloadSegue) {
    const ServidorTeste parado(Modo::Para, 1000000, 100000);
    const HWND download = BaixandoDeUmServidorParado(parado);
    ASSERT_NE(download, nullptr);

    Copia segunda;
    SoAvisaQueHaOutra(segunda);
    // The first copy's download is unharmed: still on, until its Cancel.
    EXPECT_FALSE(programa->Terminou(0));
    EXPECT_TRUE(::IsWindowVisible(download));
    Pressionar(Filho(download, L"Cancelar"));
    EsperarFimComSaidaZero();
    EXPECT_TRUE(Instaladores().empty());
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

TEST_F(ComputadorCompartilhado, UmaCopiaMortaNoMeioDoDownloadNaoImpedeAProxima) {
    {
        const ServidorTeste parado(Modo::Para, 1000000, 100000);
        ASSERT_NE(BaixandoDeUmServidorParado(parado), nullptr);
        ::Sleep(500);
        const HANDLE processo = ::OpenProcess(PROCESS_TERMINATE, FALSE, programa->Pid());
        ASSERT_NE(processo, nullptr);
        EXPECT_TRUE(::TerminateProcess(processo, 9));
        ::CloseHandle(processo);
        ASSERT_TRUE(programa->Terminou(8000));
    }
    // A new copy, now with the genuine installer on offer, over what the dead one left.
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    SimEInstaladorGenuinoIniciado(PerguntaFeita());
}

// Another account made the updates folder a link to a folder of its own: refused before
// anything is asked of the server, and told in the base folder's log, never through the link.
TEST_F(ComputadorCompartilhado, PastaDeAtualizacoesQueEUmLinkERecusada) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    const std::wstring sAlvo = kBase + L"de-outra-conta";
    ASSERT_TRUE(::CreateDirectoryW(sAlvo.c_str(), nullptr));
    ASSERT_TRUE(PlantarEnlace(kBase + L"Atualizacoes", sAlvo));
    Iniciar();
    Verificar();
    CaixaDeAviso(
        L"Erro...",
        L"A pasta C:\\ZVR\\Atualizacoes não é uma pasta comum, mas um link para outro local, e por "
        L"segurança não foi usada: nada foi baixado nem executado. Peça ao administrador do computador "
        L"que remova esse link e tente novamente.",
        L"erro");
    EXPECT_TRUE(Pedidos().empty());
    EXPECT_TRUE(Conteudo(sAlvo + L"\\").empty()) << "algo foi gravado através do link";
    const std::string sLog = Existe(kBase + L"ZVRUpdate.log") ? LerArquivo(kBase + L"ZVRUpdate.log") : "";
    EXPECT_TRUE(Contem(sLog, "A pasta C:\\ZVR\\Atualizacoes\\ é um link para outro local e foi recusada"))
        << sLog;
    EXPECT_TRUE(::IsWindowEnabled(principal));
    FecharPrincipal();
    EXPECT_TRUE(InstaladoresIniciados().empty());

    // The doctor says so too.
    const SaidaConsole doutor =
        ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", UrlServidor() + L"/zvr"});
    EXPECT_EQ(doutor.codigo, 1u) << doutor.sTexto;
    EXPECT_TRUE(
        Contem(doutor.sTexto, "Pasta de atualizações: C:\\ZVR\\Atualizacoes\\ é um link para outro local"))
        << doutor.sTexto;
}

// C:\ZVR moved aside with a link left in its place by an account that is no administrator:
// refused as the updates folder is, before anything is asked of the server, and nothing is
// written through it, not even the log. wine keeps no owners and reads every file as the
// user's, so the link this case leaves is such a one; a link of SYSTEM's, the
// administrators' or TrustedInstaller's (the base folder moved to another drive) is followed
// once, which wine cannot show (the owner as read back: testes_pastas).
TEST_F(ComputadorCompartilhado, PastaBaseQueEUmLinkDeOutraContaERecusada) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    ASSERT_TRUE(MoverDeixandoEnlace(L"ZVR", L"ZVR-movida"));
    struct DeVolta {
        ~DeVolta() { EXPECT_TRUE(MoverDeVolta(L"ZVR", L"ZVR-movida")) << "C:\\ZVR não voltou ao lugar"; }
    } deVolta;
    const std::vector<std::wstring> antes = Conteudo(L"C:\\ZVR-movida\\");
    Iniciar();
    Verificar();
    CaixaDeAviso(
        L"Erro...",
        L"A pasta C:\\ZVR não é uma pasta comum, mas um link para outro local, e por segurança não foi "
        L"usada: nada foi baixado nem executado. Peça ao administrador do computador que remova esse link "
        L"e tente novamente.",
        L"erro");
    EXPECT_TRUE(Pedidos().empty());
    FecharPrincipal();
    EXPECT_EQ(Conteudo(L"C:\\ZVR-movida\\"), antes) << "algo foi gravado através do link";
    EXPECT_TRUE(InstaladoresIniciados().empty());
}

// While the download comes, another process cannot rename the updates folder (to put one of
// its own in its place): the check holds it.
TEST_F(ComputadorCompartilhado, PastaDeAtualizacoesNaoERenomeadaDuranteODownload) {
    const ServidorTeste parado(Modo::Para, 1000000, 100000);
    const HWND download = BaixandoDeUmServidorParado(parado);
    ASSERT_NE(download, nullptr);
    const std::wstring sPasta = kAtualizacoes.substr(0, kAtualizacoes.size() - 1);
    const std::wstring sOutroNome = kBase + L"Renomeada";
    const BOOL renomeada = ::MoveFileW(sPasta.c_str(), sOutroNome.c_str());
    const DWORD erro = ::GetLastError();
    EXPECT_FALSE(renomeada);
    EXPECT_EQ(erro, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(Existe(sOutroNome));
    Pressionar(Filho(download, L"Cancelar"));
    EsperarFimComSaidaZero();
    // Let go with the check: now it can be renamed.
    EXPECT_TRUE(::MoveFileW(sPasta.c_str(), sOutroNome.c_str()));
}

// Whether the folder's permission lets everyone (S-1-1-0) add files to it.
bool TodosPodemGravar(const std::wstring& sPasta) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descritor = nullptr;
    if (::GetNamedSecurityInfoW(sPasta.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                &dacl, nullptr, &descritor) != ERROR_SUCCESS) {
        ADD_FAILURE() << "a permissão de " << Utf8(sPasta) << " não pôde ser lida";
        return false;
    }
    bool todos = false;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* p = nullptr;
        if (!::GetAce(dacl, i, &p)) continue;
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(p);
        todos =
            todos || (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && (ace->Mask & FILE_ADD_FILE) != 0 &&
                      ::IsWellKnownSid(const_cast<DWORD*>(&ace->SidStart), WinWorldSid));
    }
    ::LocalFree(descritor);
    return todos;
}

// The updates folder the program makes is not one other accounts may write in (what it
// asks of CreateDirectoryW is shown by the Windows tests: wine keeps only a Unix mode). One
// that they may write in is left as it is, and the log says so.
TEST_F(ComputadorCompartilhado, PastaDeAtualizacoesAbertaAOutrasContasFicaComoEstaEVaiParaOLog) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    Iniciar();
    Responder(PerguntaFeita(), IDNO);
    EsperarFimComSaidaZero();
    const std::wstring sPasta = kAtualizacoes.substr(0, kAtualizacoes.size() - 1);
    EXPECT_FALSE(TodosPodemGravar(sPasta));
    EXPECT_FALSE(Contem(Log(), "permite que outras contas")) << Log();

    // Everyone may write in it now, as an administrator might have set it.
    PSECURITY_DESCRIPTOR todos = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)",
                                                                       SDDL_REVISION_1, &todos, nullptr));
    BOOL presente = FALSE, padrao = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(todos, &presente, &dacl, &padrao);
    ASSERT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(sPasta.c_str()), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    ::LocalFree(todos);
    ASSERT_TRUE(TodosPodemGravar(sPasta));
    Iniciar();
    Responder(PerguntaFeita(), IDNO);
    EsperarFimComSaidaZero();
    EXPECT_TRUE(Contem(
        Log(), "A pasta C:\\ZVR\\Atualizacoes\\ permite que outras contas deste computador gravem nela"))
        << Log();
    EXPECT_TRUE(TodosPodemGravar(sPasta)) << "a pasta de um administrador fica como está";
}

// An old installer of the same name that another program holds open, sharing reading only
// (a scanner, a backup), for msSegurado after the question is answered; -1: until the
// program has told the user.
struct ArquivoSegurado {
    const char* id;
    int msSegurado;
};

class InstaladorAntigoSegurado : public ComputadorCompartilhado,
                                 public ::testing::WithParamInterface<ArquivoSegurado> {};

TEST_P(InstaladorAntigoSegurado, EEsperadoUnsSegundosAntesDoAvisoDeArquivoEmUso) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    ::CreateDirectoryW(kAtualizacoes.c_str(), nullptr);
    EscreverArquivo(kInstalador, "instalador antigo");
    HANDLE segurado = ::CreateFileW(kInstalador.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(segurado, INVALID_HANDLE_VALUE);
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    if (GetParam().msSegurado >= 0) {
        // Meanwhile the line under the bar says what the download waits for.
        const HWND janela = JanelaDownload();
        ASSERT_NE(janela, nullptr);
        const ULONGLONG ate = ::GetTickCount64() + static_cast<DWORD>(GetParam().msSegurado);
        const std::vector<TextoVisto> vistos =
            Acompanhar(LinhaDoDownload(janela), [&] { return ::GetTickCount64() >= ate; });
        ::CloseHandle(segurado);
        EXPECT_TRUE(std::any_of(vistos.begin(), vistos.end(), [](const TextoVisto& v) {
            return std::regex_match(
                v.sTexto,
                std::wregex(
                    LR"(Aguardando até [5-8] s que outro programa libere o arquivo quarvo_2_5_1\.exe…)"));
        })) << (vistos.empty() ? std::string("nada") : Utf8(vistos.back().sTexto));
        const std::vector<std::string> iniciados = EsperarInstalador();
        ASSERT_EQ(iniciados.size(), 1u) << Log();
        EXPECT_TRUE(Contem(Log(), "o arquivo estava em uso por outro programa, aguardado por ")) << Log();
        EsperarFimComSaidaZero();
        return;
    }
    const CaixaMensagem caixa = Caixa(30000);
    ::CloseHandle(segurado);
    EXPECT_EQ(caixa.sTitulo, L"Erro...");
    EXPECT_EQ(caixa.sTexto, L"O arquivo " + kInstalador +
                                L" está em uso por outro programa (um antivírus ou um backup, por exemplo). "
                                L"Feche o programa que o usa ou aguarde um pouco e tente novamente.");
    Responder(caixa, IDOK);
    EsperarFimComSaidaZero();
    EXPECT_TRUE(InstaladoresIniciados().empty());
    EXPECT_TRUE(Contem(Log(), "(código 32)")) << Log();
    EXPECT_FALSE(Pediu(Pedidos(), "GET /zvr/quarvo_2_5_1.exe"))
        << "o instalador foi pedido sem ter onde ser gravado";
}

INSTANTIATE_TEST_SUITE_P(, InstaladorAntigoSegurado,
                         ::testing::Values(ArquivoSegurado{"PorTresSegundos", 3000},
                                           ArquivoSegurado{"AteOAviso", -1}),
                         IdDoCaso<ArquivoSegurado>);

// Fills the base folder's volume (a tmpfs of its own in this run) with one file, until
// about `livres` bytes are left. False when it could not.
bool EncherABase(unsigned long long livres) {
    const std::wstring sEnchimento = kBase + L"enchimento.bin";
    HANDLE arquivo = ::CreateFileW(sEnchimento.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (arquivo == INVALID_HANDLE_VALUE) return false;
    const std::string bloco(1024 * 1024, '\0');
    bool ok = true;
    for (;;) {
        ULARGE_INTEGER agora{};
        if (!::GetDiskFreeSpaceExW(kBase.c_str(), &agora, nullptr, nullptr)) ok = false;
        if (!ok || agora.QuadPart <= livres) break;
        const DWORD n =
            static_cast<DWORD>(std::min<unsigned long long>(bloco.size(), agora.QuadPart - livres));
        DWORD escritos = 0;
        ok = ::WriteFile(arquivo, bloco.data(), n, &escritos, nullptr) && escritos == n;
    }
    ::CloseHandle(arquivo);
    return ok;
}

// The installer does not fit: announced (the room is looked at before any byte is written)
// or not (the disk fills during the download).
struct DiscoPequeno {
    const char* id;
    bool anunciado;
};

class DiscoPequenoDemais : public ComputadorCompartilhado,
                           public ::testing::WithParamInterface<DiscoPequeno> {};

TEST_P(DiscoPequenoDemais, AvisaQueODiscoEstaCheioENaoDeixaNada) {
    if (Variavel(L"ZVR_BASE_NUM_VOLUME") != L"1") {
        GTEST_SKIP() << "C:\\ZVR não é um volume próprio nesta execução (montá-lo pede root)";
    }
    // Room for the settings, the version file and the log, not for the installer.
    ASSERT_TRUE(EncherABase(300 * 1024));
    // A megabyte with no length announced, from the tests' own server.
    const ServidorTeste semTamanho(Modo::Completo, 0, 1024 * 1024);
    if (GetParam().anunciado) {
        ServidorComVersao(ArquivoVersao("2.5.1"));
        InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    } else {
        ServidorComVersao(ArquivoVersao("2.5.1", semTamanho.Url() + "/zvr"));
    }
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    const CaixaMensagem caixa = Caixa(20000);
    EXPECT_EQ(caixa.sTitulo, L"Erro...");
    const std::string sTamanho = TamanhoDoInstalador(/*comMargem*/ true);  // ASCII
    const std::wstring sAnunciado =
        L"Não há espaço suficiente no disco para baixar a atualização: ela precisa de " + W(sTamanho) +
        L" na pasta C:\\ZVR\\Atualizacoes, e o disco tem ";
    if (GetParam().anunciado) {
        EXPECT_EQ(caixa.sTexto.substr(0, sAnunciado.size()), sAnunciado) << Utf8(caixa.sTexto);
        EXPECT_NE(caixa.sTexto.find(L" KB livres. Libere espaço nesse disco e tente novamente."),
                  std::wstring::npos)
            << Utf8(caixa.sTexto);
    } else {
        EXPECT_EQ(
            caixa.sTexto,
            L"O disco ficou cheio durante o download da atualização para a pasta C:\\ZVR\\Atualizacoes. "
            L"Libere espaço nesse disco e tente novamente.");
    }
    Responder(caixa, IDOK);
    EsperarFimComSaidaZero();
    EXPECT_TRUE(Instaladores().empty()) << "ficou um instalador pela metade";
    EXPECT_TRUE(InstaladoresIniciados().empty());
    EXPECT_TRUE(Contem(Log(), "(código 112)")) << Log();
}

INSTANTIATE_TEST_SUITE_P(, DiscoPequenoDemais,
                         ::testing::Values(DiscoPequeno{"ComTamanhoAnunciado", true},
                                           DiscoPequeno{"SemTamanhoAnunciado", false}),
                         IdDoCaso<DiscoPequeno>);

// The doctor tells whether a copy is checking on this computer, and the room on the drive of
// the updates folder against the installer.
TEST_F(ComputadorCompartilhado, ODoutorDizSeOutraCopiaVerificaEOEspacoEmDisco) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    // The doctor checks a folder of its own; the copy downloads from a server that stalls.
    NoServidor("zvr2/quarvo.ver", ArquivoVersao("2.5.1"));
    const std::vector<std::wstring> args = {L"verificar", L"--host", UrlServidor() + L"/zvr2"};
    const ServidorTeste parado(Modo::Para, 1000000, 100000);
    const HWND download = BaixandoDeUmServidorParado(parado);
    ASSERT_NE(download, nullptr);
    const SaidaConsole durante = ExecutarConsole(L"ZVR_PUBLICAR", args);
    EXPECT_EQ(durante.codigo, 0u) << durante.sTexto;  // a warning, not a failure
    EXPECT_TRUE(Contem(durante.sTexto,
                       "⚠ Outra cópia do ZVRUpdate: uma cópia está verificando ou baixando neste "
                       "computador agora"))
        << durante.sTexto;
    EXPECT_TRUE(Contem(durante.sTexto, "✓ Espaço em disco: ")) << durante.sTexto;
    EXPECT_TRUE(Contem(durante.sTexto, "livres no disco de C:\\ZVR\\Atualizacoes\\, o instalador tem " +
                                           TamanhoDoInstalador()))
        << durante.sTexto;
    Pressionar(Filho(download, L"Cancelar"));
    EsperarFimComSaidaZero();

    const SaidaConsole depois = ExecutarConsole(L"ZVR_PUBLICAR", args);
    EXPECT_TRUE(
        Contem(depois.sTexto, "✓ Outra cópia do ZVRUpdate: nenhuma está verificando neste computador agora"))
        << depois.sTexto;

    if (Variavel(L"ZVR_BASE_NUM_VOLUME") != L"1") return;  // the full disk needs C:\ZVR's own volume
    ASSERT_TRUE(EncherABase(300 * 1024));
    const SaidaConsole cheio = ExecutarConsole(L"ZVR_PUBLICAR", args);
    EXPECT_EQ(cheio.codigo, 1u);
    EXPECT_TRUE(Contem(cheio.sTexto, ", o instalador tem " + TamanhoDoInstalador() +
                                         ": o cliente deste computador avisaria que o disco está cheio"))
        << cheio.sTexto;
}

}  // namespace
}  // namespace teste
