// The named mutex.
#include "platform/sistema/Exclusao.h"

#include <sddl.h>

#include "platform/sistema/Erros.h"

namespace plataforma {

namespace {

// Every signed-in account may wait on the mutex and let it go (so that another user's copy
// reads as busy, not as an error); only its maker, SYSTEM and the administrators more.
constexpr wchar_t kAcessoDeTodos[] = L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100001;;;AU)";
constexpr DWORD kAcesso = SYNCHRONIZE | MUTEX_MODIFY_STATE;

}  // namespace

Exclusao Exclusao::Tentar(const std::wstring& sNome) {
    MemoriaLocal descritor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kAcessoDeTodos, SDDL_REVISION_1, descritor.put(),
                                                                 /*SecurityDescriptorSize*/ nullptr)) {
        LancarUltimoErro(L"preparar a permissão da trava de atualização");
    }
    SECURITY_ATTRIBUTES atributos{sizeof(atributos), descritor.get(), /*bInheritHandle*/ FALSE};
    Exclusao e;
    e.mutex_.reset(::CreateMutexExW(&atributos, sNome.c_str(), /*dwFlags*/ 0, kAcesso));
    if (!e.mutex_) {
        const DWORD codigo = ::GetLastError();
        // Made by someone whose permission shuts us out: it exists, so someone holds it.
        if (codigo == ERROR_ACCESS_DENIED) return e;
        LancarErroWin32(L"criar a trava de atualização " + sNome, codigo);
    }
    switch (::WaitForSingleObject(e.mutex_.get(), 0)) {
        case WAIT_ABANDONED:
            e.abandonada_ = true;
            [[fallthrough]];
        case WAIT_OBJECT_0:
            e.tomada_ = true;
            break;
        case WAIT_TIMEOUT:
            break;
        default:
            LancarUltimoErro(L"tomar a trava de atualização");
    }
    return e;
}

Exclusao::~Exclusao() {
    if (tomada_) ::ReleaseMutex(mutex_.get());
}

}  // namespace plataforma
