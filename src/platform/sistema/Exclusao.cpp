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

Exclusao Exclusao::Abrir(const std::wstring& sNome) {
    MemoriaLocal descritor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kAcessoDeTodos, SDDL_REVISION_1,
                                                                descritor.put(),
                                                                /*SecurityDescriptorSize*/ nullptr)) {
        LancarUltimoErro(L"preparar a permissão da trava de atualização");
    }
    SECURITY_ATTRIBUTES atributos{sizeof(atributos), descritor.get(), /*bInheritHandle*/ FALSE};
    Exclusao e;
    e.mutex_.reset(::CreateMutexExW(&atributos, sNome.c_str(), /*dwFlags*/ 0, kAcesso));
    if (!e.mutex_) {
        const DWORD codigo = ::GetLastError();
        LancarErroWin32(L"abrir a trava de atualização " + sNome, codigo);
    }
    return e;
}

bool Exclusao::Tomar() {
    if (tomada_) return true;
    switch (::WaitForSingleObject(mutex_.get(), 0)) {
        case WAIT_ABANDONED:
            abandonada_ = true;
            tomada_ = true;
            break;
        case WAIT_OBJECT_0:
            abandonada_ = false;
            tomada_ = true;
            break;
        case WAIT_TIMEOUT:
            break;
        default:
            LancarUltimoErro(L"tomar a trava de atualização");
    }
    return tomada_;
}

void Exclusao::Soltar() noexcept {
    if (tomada_) ::ReleaseMutex(mutex_.get());
    tomada_ = false;
}

}  // namespace plataforma
