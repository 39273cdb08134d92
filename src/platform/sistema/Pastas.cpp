// Folder holds over CreateFileW and GetFinalPathNameByHandleW.
#include "platform/sistema/Pastas.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/sistema/Erros.h"

namespace plataforma {

// Opens folders so that they stay put, finds where they really are and reads or prepares their
// permissions. SegurarPasta opens the handle first and then checks attributes and final path
// through it, so the answers concern the held object and not whatever the name means later.
// OutrosPodemGravar judges a handle's access list, and PermissaoPropria builds the list for a new
// folder; both take the current account from UsuarioDoProcesso. Failures are thrown as Falha.
PastaSegurada SegurarPasta(const std::wstring& sCaminho, bool seguirEnlace) {
    // Listing and attributes only; readers and writers inside are welcome, a rename is not.
    const DWORD bandeiras = FILE_FLAG_BACKUP_SEMANTICS | (seguirEnlace ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Without its last "\\", which would lead through a link to what it points to.
    std::wstring sNome = sCaminho;
    if (sNome.size() > 3 && sNome.back() == L'\\') sNome.pop_back();
    PastaSegurada pasta;
    // BACKUP_SEMANTICS is what allows a folder to be opened at all; READ_CONTROL lets
    // OutrosPodemGravar read the permission from such a handle.
    pasta.handle.reset(::CreateFileW(sNome.c_str(),
                                     FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, /*lpSecurityAttributes*/ nullptr,
                                     OPEN_EXISTING, bandeiras, /*hTemplateFile*/ nullptr));
    if (!pasta.handle) {
        // Read before the message is built, as joining strings may allocate and change the last
        // error.
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"abrir a pasta " + sCaminho, erro);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(pasta.handle.get(), &info)) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"ler os atributos da pasta " + sCaminho, erro);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        pasta.enlace = true;
        // sCaminhoFinal stays empty on this return.
        return pasta;  // where it points is none of our business
    }
    // CreateFileW opens plain files too. No call has failed here, so the error code is supplied by
    // hand.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        LancarErroWin32(L"abrir a pasta " + sCaminho, ERROR_DIRECTORY);
    }
    pasta.sCaminhoFinal = CaminhoFinal(pasta.handle.get(), sCaminho);
    // Some systems (wine among them) open what a link points to even when asked for the
    // link: a folder held elsewhere than where it was asked for came through one.
    if (!seguirEnlace && !MesmoCaminho(pasta.sCaminhoFinal, sNome)) {
        pasta.enlace = true;
        pasta.handle.reset();
        return pasta;
    }
    // Added only after the comparison above, where neither path has it, save for a drive root,
    // which has it in both.
    if (pasta.sCaminhoFinal.back() != L'\\') pasta.sCaminhoFinal += L'\\';
    return pasta;
}

namespace {

// The SID of the account this process runs as, in the token's own buffer.
std::vector<BYTE> UsuarioDoProcesso() {
    HandleKernel token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        LancarUltimoErro(L"ler a conta do programa");
    }
    // This call is meant to fail: it only reports the size the buffer needs.
    DWORD tamanho = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &tamanho);
    std::vector<BYTE> dados(tamanho);
    if (tamanho == 0 || !::GetTokenInformation(token.get(), TokenUser, dados.data(), tamanho, &tamanho)) {
        LancarUltimoErro(L"ler a conta do programa");
    }
    return dados;
}

PSID Sid(std::vector<BYTE>& usuario) {
    // The pointer leads into the vector's buffer, so it is good only while usuario lives
    // unchanged.
    return reinterpret_cast<TOKEN_USER*>(usuario.data())->User.Sid;
}

}  // namespace

PermissaoPropria::PermissaoPropria(bool soDoUsuario) {
    std::vector<BYTE> usuario = UsuarioDoProcesso();
    wchar_t* sSid = nullptr;
    if (!::ConvertSidToStringSidW(Sid(usuario), &sSid)) LancarUltimoErro(L"ler a conta do programa");
    const MemoriaLocal liberarSid(sSid);
    // P: not inherited from the base folder, which every account may change. 0x1200a9 is
    // reading, listing and running.
    std::wstring sSddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;";
    sSddl += sSid;
    sSddl += soDoUsuario ? L")" : L")(A;OICI;0x1200a9;;;AU)";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sSddl.c_str(), SDDL_REVISION_1,
                                                                descritor_.put(), nullptr)) {
        LancarUltimoErro(L"preparar a permissão da pasta de atualizações");
    }
    atributos_ = {sizeof atributos_, descritor_.get(), /*bInheritHandle*/ FALSE};
}

bool OutrosPodemGravar(HANDLE pasta, const std::wstring& sNome) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descritor = nullptr;
    const DWORD erro = ::GetSecurityInfo(pasta, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                         &dacl, nullptr, &descritor);
    if (erro != ERROR_SUCCESS) LancarErroWin32(L"ler a permissão da pasta " + sNome, erro);
    const MemoriaLocal liberar(descritor);
    if (dacl == nullptr) return true;
    std::vector<BYTE> usuario = UsuarioDoProcesso();
    constexpr DWORD kMudar = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                             FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                             GENERIC_ALL;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* p = nullptr;
        if (!::GetAce(dacl, i, &p)) continue;
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(p);
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
            (ace->Header.AceFlags & INHERIT_ONLY_ACE) != 0 || (ace->Mask & kMudar) == 0) {
            continue;
        }
        const PSID sid = const_cast<DWORD*>(&ace->SidStart);
        if (::EqualSid(sid, Sid(usuario)) || ::IsWellKnownSid(sid, WinLocalSystemSid) ||
            ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(sid, WinCreatorOwnerSid)) {
            continue;
        }
        return true;
    }
    return false;
}

DonoDaPasta LerDono(HANDLE pasta, const std::wstring& sNome, bool usuarioConfiavel) {
    PSID dono = nullptr;
    PSECURITY_DESCRIPTOR descritor = nullptr;
    constexpr SECURITY_INFORMATION kQue = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    const DWORD erro =
        ::GetSecurityInfo(pasta, SE_FILE_OBJECT, kQue, &dono, nullptr, nullptr, nullptr, &descritor);
    if (erro != ERROR_SUCCESS) LancarErroWin32(L"ler o dono da pasta " + sNome, erro);
    const MemoriaLocal liberar(descritor);
    DonoDaPasta d;
    wchar_t* sSddl = nullptr;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descritor, SDDL_REVISION_1, kQue, &sSddl,
                                                               nullptr)) {
        d.sSddl = sSddl;
        ::LocalFree(sSddl);
    }
    std::vector<BYTE> usuario;
    if (usuarioConfiavel) usuario = UsuarioDoProcesso();
    // NT SERVICE\\TrustedInstaller, the owner of the system's own folders, has no alias.
    d.donoConfiavel =
        dono != nullptr &&
        (::IsWellKnownSid(dono, WinLocalSystemSid) || ::IsWellKnownSid(dono, WinBuiltinAdministratorsSid) ||
         d.sSddl.rfind(L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:", 0) == 0 ||
         (usuarioConfiavel && ::EqualSid(dono, Sid(usuario))));
    return d;
}

std::wstring CaminhoFinal(HANDLE aberto, const std::wstring& sNome) {
    std::wstring sFinal(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(aberto, sFinal.data(), static_cast<DWORD>(sFinal.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            const DWORD erro = ::GetLastError();
            LancarErroWin32(L"ler o caminho de " + sNome, erro);
        }
        // On success n leaves out the terminator; when the buffer is too small it includes it. A
        // path of 300 characters first returns 301, then 300, which fits.
        if (n < sFinal.size()) {
            sFinal.resize(n);
            break;
        }
        sFinal.resize(n);  // the size needed, terminator included
    }
    constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
    constexpr std::wstring_view kLocal = L"\\\\?\\";
    // Tested first because kLocal is also a prefix of it: \\?\UNC\srv\dados becomes \\srv\dados,
    // and \\?\C:\Dados becomes C:\Dados.
    if (sFinal.compare(0, kUnc.size(), kUnc) == 0) return L"\\\\" + sFinal.substr(kUnc.size());
    if (sFinal.compare(0, kLocal.size(), kLocal) == 0) return sFinal.substr(kLocal.size());
    return sFinal;
}

bool MesmoCaminho(const std::wstring& sCaminho1, const std::wstring& sCaminho2) {
    // Compares text only, without locale rules; a trailing backslash on one side makes the paths
    // differ.
    return ::CompareStringOrdinal(sCaminho1.c_str(), static_cast<int>(sCaminho1.size()), sCaminho2.c_str(),
                                  static_cast<int>(sCaminho2.size()), /*bIgnoreCase*/ TRUE) == CSTR_EQUAL;
}

}  // namespace plataforma
