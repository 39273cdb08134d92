// Folders held and files made, deleted and renamed in them, against real Win32 under wine: a
// link is told and never followed, a held folder cannot be renamed, a file is deleted only
// when it is still ours, the program's own permission, and who else may write in a folder.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Assinatura.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/PastaPrivada.h"
#include "platform/sistema/Pastas.h"
#include "support/Ambiente.h"
#include "support/PastaTemporaria.h"

namespace {

using namespace plataforma;
using Entradas = std::set<std::tuple<std::wstring, DWORD, BYTE>>;

class Pastas : public teste::PastaTemporaria {
protected:
    // A new, empty folder of the suite's, without its last "\".
    static std::wstring NovaPasta(const std::wstring& sNome) {
        static int n = 0;
        std::wstring sCaminho;
        do {
            sCaminho = sPasta + sNome + std::to_wstring(++n);
        } while (!::CreateDirectoryW(sCaminho.c_str(), nullptr) && n < 1000);
        return sCaminho;
    }

    // The links a case planted go with it.
    void TearDown() override { teste::EsvaziarPasta(sPasta); }
};

// The allowing entries of a descriptor's permission: the account as SDDL, the rights, the
// inheritance.
Entradas EntradasDe(PACL dacl) {
    Entradas r;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* p = nullptr;
        if (!::GetAce(dacl, i, &p)) continue;
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(p);
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        wchar_t* sSid = nullptr;
        ::ConvertSidToStringSidW(const_cast<DWORD*>(&ace->SidStart), &sSid);
        r.emplace(sSid, ace->Mask, ace->Header.AceFlags);
        ::LocalFree(sSid);
    }
    return r;
}

std::wstring SidDesteUsuario() {
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    BYTE dados[256];
    DWORD n = 0;
    ::GetTokenInformation(token, TokenUser, dados, sizeof dados, &n);
    ::CloseHandle(token);
    wchar_t* sSid = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(dados)->User.Sid, &sSid);
    std::wstring r = sSid;
    ::LocalFree(sSid);
    return r;
}

// Wine keeps no permission on a folder (it maps one to the Unix mode), so what the program
// asks for is read from the descriptor it hands to CreateDirectoryW.
// The updates folder's: other accounts only read it; the installer's own start folder's
// (soDoUsuario): they do not even read it. Neither inherits anything.
TEST_F(Pastas, PermissaoPropriaDeixaOutrasContasSoLerENaoHerdaNada) {
    for (const bool soDoUsuario : {false, true}) {
        SCOPED_TRACE(soDoUsuario ? "só do usuário" : "os outros leem");
        PermissaoPropria permissao(soDoUsuario);
        PSECURITY_DESCRIPTOR descritor = permissao.Atributos()->lpSecurityDescriptor;
        SECURITY_DESCRIPTOR_CONTROL controle = 0;
        DWORD revisao = 0;
        ASSERT_TRUE(::GetSecurityDescriptorControl(descritor, &controle, &revisao));
        EXPECT_NE(controle & SE_DACL_PROTECTED, 0) << "herdaria a permissão da pasta de cima";
        BOOL presente = FALSE, padrao = FALSE;
        PACL dacl = nullptr;
        ASSERT_TRUE(::GetSecurityDescriptorDacl(descritor, &presente, &dacl, &padrao));
        ASSERT_TRUE(presente && dacl != nullptr);
        constexpr BYTE kHerdada = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
        Entradas esperadas = {
            {L"S-1-5-18", FILE_ALL_ACCESS, kHerdada},
            {L"S-1-5-32-544", FILE_ALL_ACCESS, kHerdada},
            {SidDesteUsuario(), FILE_ALL_ACCESS, kHerdada},
        };
        if (!soDoUsuario) esperadas.emplace(L"S-1-5-11", FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, kHerdada);
        EXPECT_EQ(EntradasDe(dacl), esperadas);
    }
}

// The owner as the program reads it back: wine keeps none and says every file is the user's,
// so here a folder of ours counts only when the user counts (on Windows an administrator's
// folder is owned by the administrators).
TEST_F(Pastas, ODonoDaPastaELidoComAPermissao) {
    const std::wstring sCaminho = NovaPasta(L"dono");
    const PastaSegurada pasta = SegurarPasta(sCaminho, /*seguirEnlace*/ false);
    const DonoDaPasta comUsuario = LerDono(pasta.handle.get(), sCaminho, /*usuarioConfiavel*/ true);
    EXPECT_EQ(comUsuario.sSddl.rfind(L"O:" + SidDesteUsuario() + L"D:", 0), 0u)
        << teste::Utf8(comUsuario.sSddl);
    EXPECT_TRUE(comUsuario.donoConfiavel);
    EXPECT_FALSE(LerDono(pasta.handle.get(), sCaminho, /*usuarioConfiavel*/ false).donoConfiavel);
}

// The installer's own start folder: made new, held (it cannot be renamed), holding only what
// is put in it, through a hard link to the very file held or a copy compared with it; removed
// by a later check once nothing uses it.
TEST_F(Pastas, PastaPrivadaGuardaSoOInstaladorPorLinkOuCopia) {
    RemoverPastasPrivadasAntigas();  // what earlier cases of this prefix left
    const std::wstring sFonte = NovaPasta(L"fonte") + L"\\instalador.exe";
    teste::EscreverArquivo(sFonte, "os bytes conferidos");
    for (const bool ligar : {true, false}) {
        SCOPED_TRACE(ligar ? "link" : "cópia");
        HandleArquivo segurado = AbrirSoParaLeitura(sFonte);
        ASSERT_TRUE(segurado);
        BY_HANDLE_FILE_INFORMATION fonte{};
        ASSERT_TRUE(::GetFileInformationByHandle(segurado.get(), &fonte));
        PastaPrivada privada = PastaPrivada::Criar();
        const std::wstring sPasta = privada.Caminho();
        EXPECT_NE(sPasta.find(L"\\ZVRUpdate-"), std::wstring::npos) << teste::Utf8(sPasta);
        HandleArquivo colocado = privada.Colocar(segurado.get(), sFonte, L"quarvo_2_5_1.exe", ligar);
        ASSERT_TRUE(colocado);
        EXPECT_EQ(teste::Conteudo(sPasta), std::vector<std::wstring>{L"quarvo_2_5_1.exe"});
        EXPECT_EQ(teste::LerArquivo(sPasta + L"quarvo_2_5_1.exe"), "os bytes conferidos");
        BY_HANDLE_FILE_INFORMATION info{};
        ASSERT_TRUE(::GetFileInformationByHandle(colocado.get(), &info));
        // The same volume here: a link is the very file; a copy is another.
        EXPECT_EQ(info.nFileIndexLow == fonte.nFileIndexLow && info.nFileIndexHigh == fonte.nFileIndexHigh,
                  ligar);
        const std::wstring sSemBarra = sPasta.substr(0, sPasta.size() - 1);
        EXPECT_FALSE(::MoveFileW(sSemBarra.c_str(), (sSemBarra + L"-movida").c_str()));
        EXPECT_EQ(RemoverPastasPrivadasAntigas(), 0) << "removida em uso";
        colocado.reset();
        segurado.reset();  // a link's other name shares the hold on the file
        privada.Remover({}, L"");
        EXPECT_TRUE(teste::Existe(sPasta + L"quarvo_2_5_1.exe"))
            << "Remover sem o handle apaga o que não é seu";
        EXPECT_EQ(RemoverPastasPrivadasAntigas(), 1);
        EXPECT_FALSE(teste::Existe(sPasta));
    }
    EXPECT_EQ(teste::LerArquivo(sFonte), "os bytes conferidos");
}

TEST_F(Pastas, OutrosPodemGravarQuandoAPermissaoDeixa) {
    struct Caso {
        const wchar_t* sddl;  // nullptr: the folder as the system makes it
        bool outros;
    };
    for (const Caso& caso : {Caso{nullptr, false}, Caso{L"D:P(A;OICI;FA;;;WD)", true},
                             Caso{L"D:P(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)", false}}) {
        SCOPED_TRACE(caso.sddl == nullptr ? "padrão" : teste::Utf8(caso.sddl));
        const std::wstring sCaminho = NovaPasta(L"permissao");
        if (caso.sddl != nullptr) {
            PSECURITY_DESCRIPTOR descritor = nullptr;
            ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(caso.sddl, SDDL_REVISION_1,
                                                                               &descritor, nullptr));
            BOOL presente = FALSE, padrao = FALSE;
            PACL dacl = nullptr;
            ::GetSecurityDescriptorDacl(descritor, &presente, &dacl, &padrao);
            EXPECT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(sCaminho.c_str()), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                              nullptr, nullptr, dacl, nullptr),
                      static_cast<DWORD>(ERROR_SUCCESS));
            ::LocalFree(descritor);
        }
        const PastaSegurada pasta = SegurarPasta(sCaminho, /*seguirEnlace*/ false);
        EXPECT_EQ(OutrosPodemGravar(pasta.handle.get(), sCaminho), caso.outros);
    }
}

TEST_F(Pastas, UmaPastaSeguradaNaoERenomeadaEUmLinkEDito) {
    const std::wstring sCaminho = NovaPasta(L"segurada");
    const std::wstring sOutroNome = sCaminho + L"-renomeada";
    {
        const PastaSegurada pasta = SegurarPasta(sCaminho + L"\\", /*seguirEnlace*/ false);
        EXPECT_FALSE(pasta.enlace);
        EXPECT_TRUE(MesmoCaminho(pasta.sCaminhoFinal, sCaminho + L"\\")) << teste::Utf8(pasta.sCaminhoFinal);
        const BOOL renomeada = ::MoveFileW(sCaminho.c_str(), sOutroNome.c_str());
        const DWORD erro = ::GetLastError();
        EXPECT_FALSE(renomeada);
        EXPECT_EQ(erro, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    ASSERT_TRUE(::MoveFileW(sCaminho.c_str(), sOutroNome.c_str())) << "a pasta não foi solta";

    // A link to it: told without following, followed when asked to.
    ASSERT_TRUE(teste::PlantarEnlace(sCaminho, sOutroNome));
    const PastaSegurada enlace = SegurarPasta(sCaminho, /*seguirEnlace*/ false);
    EXPECT_TRUE(enlace.enlace);
    EXPECT_FALSE(enlace.handle) << "o alvo de um link ficou segurado";
    const PastaSegurada seguida = SegurarPasta(sCaminho, /*seguirEnlace*/ true);
    EXPECT_FALSE(seguida.enlace);
    EXPECT_TRUE(MesmoCaminho(seguida.sCaminhoFinal, sOutroNome + L"\\"))
        << teste::Utf8(seguida.sCaminhoFinal);
}

// A new file where an old one, or a link to someone else's file, has the name: the old
// file goes; a link is refused (wine opens what it points to), and what it pointed to stays
// as it was.
TEST_F(Pastas, CriarArquivoNovoTiraOAntigoENuncaSegueUmLink) {
    const std::wstring sCaminho = NovaPasta(L"novos");
    const std::wstring sArquivo = sCaminho + L"\\instalador.exe";
    teste::EscreverArquivo(sArquivo, "velho");
    DWORD codigo = 0;
    {
        const HandleArquivo novo = CriarArquivoNovo(sArquivo, codigo);
        ASSERT_TRUE(novo) << codigo;
        EXPECT_EQ(TamanhoAberto(novo.get(), sArquivo), 0u);
        DWORD escritos = 0;
        ::WriteFile(novo.get(), "novo", 4, &escritos, nullptr);
    }
    const std::wstring sLink = sCaminho + L"\\versao.ver";
    const std::wstring sAlheio = NovaPasta(L"alheia") + L"\\documento.txt";
    teste::EscreverArquivo(sAlheio, "de outra conta");
    ASSERT_TRUE(teste::PlantarEnlace(sLink, sAlheio));
    EXPECT_FALSE(CriarArquivoNovo(sLink, codigo));
    EXPECT_EQ(codigo, static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
    EXPECT_EQ(teste::LerArquivo(sAlheio), "de outra conta");
    EXPECT_TRUE(teste::RemoverEnlace(sLink));

    // Held by another program that shares reading only: its code, nothing deleted.
    const HANDLE outro =
        ::CreateFileW(sArquivo.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(outro, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CriarArquivoNovo(sArquivo, codigo));
    EXPECT_EQ(codigo, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ::CloseHandle(outro);
    EXPECT_EQ(teste::LerArquivo(sArquivo), "novo");
}

// A file is deleted as itself: a link's target stays, and a file that took the name of ours
// after we let go stays too.
TEST_F(Pastas, ApagarSoApagaONossoENuncaSegueUmLink) {
    const std::wstring sCaminho = NovaPasta(L"apagar");
    const std::wstring sAlheio = NovaPasta(L"alheia") + L"\\documento.txt";
    teste::EscreverArquivo(sAlheio, "de outra conta");
    const std::wstring sLink = sCaminho + L"\\instalador.exe";
    ASSERT_TRUE(teste::PlantarEnlace(sLink, sAlheio));
    EXPECT_FALSE(ApagarArquivo(sLink));
    EXPECT_EQ(teste::LerArquivo(sAlheio), "de outra conta");
    EXPECT_TRUE(teste::RemoverEnlace(sLink));

    const std::wstring sArquivo = sCaminho + L"\\instalador.exe";
    DWORD codigo = 0;
    HandleArquivo nosso = CriarArquivoNovo(sArquivo, codigo);
    ASSERT_TRUE(nosso) << codigo;
    EXPECT_FALSE(ApagarEste(HandleArquivo(), sArquivo)) << "sem o arquivo em mãos, nada é apagado";
    EXPECT_TRUE(ApagarEste(std::move(nosso), sArquivo));
    EXPECT_FALSE(teste::Existe(sArquivo));

    // Ours moved aside (a handle that shares deletion) and another file under its name.
    const HANDLE outro = ::CreateFileW((sCaminho + L"\\nosso.exe").c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(outro, INVALID_HANDLE_VALUE);
    HandleArquivo movido(outro);
    ASSERT_TRUE(::MoveFileW((sCaminho + L"\\nosso.exe").c_str(), (sCaminho + L"\\de-lado.exe").c_str()));
    teste::EscreverArquivo(sCaminho + L"\\nosso.exe", "de outro");
    EXPECT_FALSE(ApagarEste(std::move(movido), sCaminho + L"\\nosso.exe"));
    EXPECT_EQ(teste::LerArquivo(sCaminho + L"\\nosso.exe"), "de outro");
    EXPECT_TRUE(teste::Existe(sCaminho + L"\\de-lado.exe"));
}

// A copy held for reading and renamed through its handle: no one else moves it meanwhile,
// its bytes compare through the handles, and it replaces what had the new name.
TEST_F(Pastas, UmaCopiaSeguradaERenomeadaPeloHandle) {
    const std::wstring sCaminho = NovaPasta(L"renomear");
    const std::wstring sCopia = sCaminho + L"\\instalador.exe.tmp";
    const std::wstring sDestino = sCaminho + L"\\instalador.exe";
    const std::wstring sFonte = sCaminho + L"\\fonte.exe";
    teste::EscreverArquivo(sCopia, "os bytes conferidos");
    teste::EscreverArquivo(sFonte, "os bytes conferidos");
    teste::EscreverArquivo(sDestino, "o anterior");
    const HandleArquivo copia(::CreateFileW(sCopia.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(copia);
    const HandleArquivo fonte(
        ::CreateFileW(sFonte.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(fonte);
    EXPECT_FALSE(::MoveFileW(sCopia.c_str(), (sCaminho + L"\\de-lado.exe").c_str()));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(MesmoConteudo(fonte.get(), sFonte, copia.get(), sCopia));
    teste::EscreverArquivo(sCaminho + L"\\outro.exe", "os bytes conferidoS");
    EXPECT_FALSE(MesmoConteudo(sFonte, sCaminho + L"\\outro.exe"));

    RenomearAberto(copia.get(), sCopia, sDestino);
    EXPECT_FALSE(teste::Existe(sCopia));
    EXPECT_EQ(teste::LerArquivo(sDestino), "os bytes conferidos");
    EXPECT_THROW(RenomearAberto(copia.get(), sDestino, sCaminho + L"\\nao-existe\\x.exe"), Falha);
}

}  // namespace
