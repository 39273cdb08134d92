// Nothing planted runs: a DLL another account put beside the installer in the updates folder,
// or beside the program in C:\ZVR, is never loaded; the installer starts from a folder of its
// own, and the computer's lock, which any account can make, never blocks a check for good.
// wine runs every account as one Unix user and keeps no owners (WINE-NOTES): these cases show
// the program's own path, what it checks and reads back, and where it starts the installer.
// wine prefers its built-in DLLs; an override of NAME to "native,builtin" for a program makes it
// look for NAME.dll beside the exe first, as Windows does for a DLL that is no KnownDLL (it is
// WINEDLLOVERRIDES=NAME=n,b for one run; wine takes that from the environment it starts with,
// not from a Windows program's, so the cases write the same in the prefix's registry, for the
// programs they start only, and take it away again).
#include <aclapi.h>
#include <sddl.h>

#include "e2e/Cenario.h"
#include "support/Janelas.h"

namespace teste {
namespace {

const std::wstring kMarcaDll = L"C:\\zvr-dll-plantada.txt";

// An environment variable set for the scope (inherited by the programs started meanwhile).
class VariavelNoEscopo {
public:
    VariavelNoEscopo(const wchar_t* sNome, const std::wstring& sValor) : sNome_(sNome) {
        wchar_t sAntes[4096] = L"";
        havia_ = ::GetEnvironmentVariableW(sNome, sAntes, 4096) != 0;
        sAntes_ = sAntes;
        ::SetEnvironmentVariableW(sNome, sValor.c_str());
    }
    ~VariavelNoEscopo() { ::SetEnvironmentVariableW(sNome_, havia_ ? sAntes_.c_str() : nullptr); }

private:
    const wchar_t* sNome_;
    std::wstring sAntes_;
    bool havia_ = false;
};

// wine loads NAME.dll for programs named sExe from beside the program first while it lives.
class NativaPrimeiro {
public:
    NativaPrimeiro(const std::wstring& sExe, const wchar_t* sDll)
        : sChave_(L"Software\\Wine\\AppDefaults\\" + sExe) {
        HKEY chave = nullptr;
        ok_ = ::RegCreateKeyExW(HKEY_CURRENT_USER, (sChave_ + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &chave, nullptr) == ERROR_SUCCESS;
        if (!ok_) return;
        const wchar_t sModo[] = L"native,builtin";
        ok_ = ::RegSetValueExW(chave, sDll, 0, REG_SZ, reinterpret_cast<const BYTE*>(sModo), sizeof sModo) ==
              ERROR_SUCCESS;
        ::RegCloseKey(chave);
    }
    ~NativaPrimeiro() { ::RegDeleteTreeW(HKEY_CURRENT_USER, sChave_.c_str()); }
    bool Ok() const noexcept { return ok_; }

private:
    std::wstring sChave_;
    bool ok_ = false;
};

// The folder's permission set to sSddl (a protected DACL); false when it could not be.
bool DefinirPermissao(const std::wstring& sPasta, const std::wstring& sSddl) {
    PSECURITY_DESCRIPTOR descritor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sSddl.c_str(), SDDL_REVISION_1, &descritor,
                                                                nullptr))
        return false;
    BOOL presente = FALSE, padrao = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descritor, &presente, &dacl, &padrao);
    const DWORD erro = ::SetNamedSecurityInfoW(
        const_cast<wchar_t*>(sPasta.c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
    ::LocalFree(descritor);
    return erro == ERROR_SUCCESS;
}

// The SID of the account the tests run as.
std::wstring SidDoUsuario() {
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    BYTE dados[256];
    DWORD n = 0;
    std::wstring s;
    wchar_t* sSid = nullptr;
    if (::GetTokenInformation(token, TokenUser, dados, sizeof dados, &n) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(dados)->User.Sid, &sSid)) {
        s = sSid;
        ::LocalFree(sSid);
    }
    ::CloseHandle(token);
    return s;
}

// Runs sExe until it ends (at most 20 s).
bool Rodar(const std::wstring& sExe) {
    std::wstring sLinha = L"\"" + sExe + L"\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, sLinha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio,
                          &info))
        return false;
    const bool fim = ::WaitForSingleObject(info.hProcess, 20000) == WAIT_OBJECT_0;
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return fim;
}

std::wstring DllPlantada() {
    return CaminhoWindows(Variavel(L"ZVR_DLL_PLANTADA"));
}

class Plantados : public Cenario {
protected:
    void SetUp() override {
        Cenario::SetUp();
        ::DeleteFileW(kMarcaDll.c_str());
    }
};

// The updates folder made before the first update by another account, which granted itself
// write access and dropped a version.dll there; then, in the second case, set the folder's
// permission to look like the program's own. The genuine installer (which imports version.dll)
// is checked and started, and the planted DLL never runs.
struct PastaPreparada {
    const char* id;
    bool comoADoPrograma;
};

class DllAoLadoDoInstalador : public Plantados, public ::testing::WithParamInterface<PastaPreparada> {};

TEST_P(DllAoLadoDoInstalador, NuncaRodaEOInstaladorIniciaDeUmaPastaPropria) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    const std::wstring sPasta = kAtualizacoes.substr(0, kAtualizacoes.size() - 1);
    ASSERT_TRUE(::CreateDirectoryW(sPasta.c_str(), nullptr));
    ASSERT_TRUE(DefinirPermissao(sPasta, L"D:P(A;OICI;FA;;;WD)"));
    ASSERT_TRUE(::CopyFileW(DllPlantada().c_str(), (kAtualizacoes + L"version.dll").c_str(), FALSE));
    const NativaPrimeiro isca(L"isca.exe", L"version"), instalador(L"quarvo_2_5_1.exe", L"version");
    ASSERT_TRUE(isca.Ok() && instalador.Ok());

    // The trap works: the same installer started from that folder loads the planted DLL.
    const std::wstring sIsca = kAtualizacoes + L"isca.exe";
    ASSERT_TRUE(::CopyFileW((CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\assinado.exe").c_str(),
                            sIsca.c_str(), FALSE));
    ASSERT_TRUE(Rodar(sIsca));
    ASSERT_TRUE(Existe(kMarcaDll)) << "a DLL plantada não rodou nem no instalador iniciado da pasta";
    ASSERT_TRUE(::DeleteFileW(kMarcaDll.c_str()));
    ASSERT_TRUE(::DeleteFileW(sIsca.c_str()));
    ::DeleteFileW(kMarcaInstalador.c_str());

    if (GetParam().comoADoPrograma) {
        ASSERT_TRUE(DefinirPermissao(sPasta, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" +
                                                 SidDoUsuario() + L")(A;OICI;0x1200a9;;;AU)"));
    }
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    const std::vector<std::string> iniciados = EsperarInstalador();
    EsperarFimComSaidaZero();
    ASSERT_EQ(iniciados.size(), 1u) << Log();
    EXPECT_TRUE(IniciadoDaPastaPropria(iniciados[0], L"quarvo_2_5_1.exe"));
    EXPECT_FALSE(Existe(kMarcaDll)) << LerArquivo(kMarcaDll);
    // The checked copy stays in the updates folder, as always.
    EXPECT_TRUE(Existe(kInstalador));
    if (!GetParam().comoADoPrograma) {
        EXPECT_TRUE(
            Contem(Log(),
                   "A pasta C:\\ZVR\\Atualizacoes\\ permite que outras contas deste computador gravem "
                   "nela (dono e permissão: O:"))
            << Log();
        EXPECT_TRUE(Contem(Log(), ";;;WD)): nada é iniciado dela")) << Log();
    }
}

INSTANTIATE_TEST_SUITE_P(, DllAoLadoDoInstalador,
                         ::testing::Values(PastaPreparada{"PastaAbertaATodos", false},
                                           PastaPreparada{"PermissaoComoADoPrograma", true}),
                         IdDoCaso<PastaPreparada>);

// ZVRUpdate.exe in C:\ZVR, where every account may add files, beside a planted urlmon.dll
// (delay-loaded, no KnownDLL): the first press of the button loads the system's.
TEST_F(Plantados, UrlmonAoLadoDoExeNuncaRoda) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    const std::wstring sExe = kBase + L"ZVRUpdate.exe";
    ASSERT_TRUE(::CopyFileW(CaminhoWindows(Variavel(L"ZVR_EXE")).c_str(), sExe.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(DllPlantada().c_str(), (kBase + L"urlmon.dll").c_str(), FALSE));
    const NativaPrimeiro urlmon(L"ZVRUpdate.exe", L"urlmon");
    ASSERT_TRUE(urlmon.Ok());
    Iniciar(sExe);
    // The version file came through urlmon: the question is asked.
    Responder(PerguntaFeita(), IDNO);
    EsperarFimComSaidaZero();
    EXPECT_FALSE(Existe(kMarcaDll)) << LerArquivo(kMarcaDll);
}

// No folder of its own can be made (here the user's temporary folder is missing): nothing
// starts, the user is told why, and the checked installer stays in the updates folder.
TEST_F(Plantados, SemPastaDeInicioNadaEIniciadoEOUsuarioSabePorque) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    const VariavelNoEscopo tmp(L"TMP", kBase + L"nao-existe\\");
    const VariavelNoEscopo temp(L"TEMP", kBase + L"nao-existe\\");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    const CaixaMensagem caixa = Caixa(20000);
    EXPECT_EQ(caixa.sTitulo, L"Erro...");
    const std::wstring sInicio =
        L"A atualização foi baixada e conferida, mas a pasta de onde ela seria iniciada não pôde ser criada: ";
    EXPECT_EQ(caixa.sTexto.substr(0, sInicio.size()), sInicio) << Utf8(caixa.sTexto);
    EXPECT_NE(caixa.sTexto.find(L"Por segurança, nada foi executado."), std::wstring::npos)
        << Utf8(caixa.sTexto);
    Responder(caixa, IDOK);
    EsperarFimComSaidaZero();
    ::Sleep(300);
    EXPECT_TRUE(InstaladoresIniciados().empty());
    EXPECT_TRUE(Existe(kInstalador));
    EXPECT_TRUE(Contem(Log(), "O instalador conferido não foi iniciado: ")) << Log();
}

// The folder an installer started from is removed at the next check, once it has ended.
TEST_F(Plantados, PastaDeInicioERemovidaNaProximaVerificacao) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    ASSERT_EQ(EsperarInstalador().size(), 1u) << Log();
    EsperarFimComSaidaZero();
    const std::vector<std::wstring> pastas = PastasDeInicio();
    ASSERT_EQ(pastas.size(), 1u);
    EXPECT_EQ(Conteudo(pastas[0]), std::vector<std::wstring>{L"quarvo_2_5_1.exe"}) << "só o instalador";
    Iniciar();
    Responder(PerguntaFeita(), IDNO);
    EsperarFimComSaidaZero();
    EXPECT_TRUE(PastasDeInicio().empty());
    EXPECT_TRUE(Contem(Log(), "Pastas de início anteriores removidas: 1")) << Log();
}

// Another account made the computer's lock first, with a permission that shuts everyone out,
// and keeps it: the check goes on without it, and the log says so.
TEST_F(Plantados, TravaComPermissaoVaziaNaoImpedeAVerificacao) {
    PSECURITY_DESCRIPTOR vazia = nullptr;
    ASSERT_TRUE(
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:", SDDL_REVISION_1, &vazia, nullptr));
    SECURITY_ATTRIBUTES atributos{sizeof atributos, vazia, FALSE};
    const HANDLE trava = ::CreateMutexW(&atributos, TRUE, L"Global\\ZVRUpdate C:/ZVR/");
    ::LocalFree(vazia);
    ASSERT_NE(trava, nullptr);
    ServidorComVersao(ArquivoVersao("2.5.1"));
    Iniciar();
    Responder(PerguntaFeita(), IDNO);
    EsperarFimComSaidaZero();
    ::CloseHandle(trava);
    EXPECT_TRUE(Contem(Log(), "Verificação sem a trava do computador: ")) << Log();
}

}  // namespace
}  // namespace teste
