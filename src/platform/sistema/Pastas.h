// Folders held open: while the hold lives nobody can rename, move, delete or re-point them
// (they are opened without FILE_SHARE_DELETE), and the system says where they really are.
#pragma once

#include <string>

#include "platform/sistema/Handle.h"

namespace plataforma {

struct PastaSegurada {
    HandleArquivo handle;
    bool enlace = false;         // the name itself is a link (reparse point); only without following
    std::wstring sCaminhoFinal;  // where the held folder is, ending in "\"
};

// Holds the folder sCaminho (a full path). With seguirEnlace a link there is followed and
// its target is held; without it `enlace` tells of a link there (or of a folder that is not
// where it was asked for), which is then not held. Throws Falha when there is no folder
// there or it cannot be opened.
PastaSegurada SegurarPasta(const std::wstring& sCaminho, bool seguirEnlace);

// The folder's permission when the program makes it: the user who runs it, SYSTEM and the
// administrators may change it, every other signed-in account only read it (with
// soDoUsuario, not even that); nothing is inherited from above. A security descriptor for
// CreateDirectoryW; throws Falha.
class PermissaoPropria {
public:
    explicit PermissaoPropria(bool soDoUsuario = false);
    SECURITY_ATTRIBUTES* Atributos() noexcept { return &atributos_; }

private:
    MemoriaLocal descritor_;
    SECURITY_ATTRIBUTES atributos_{};
};

// Whether the held folder's permission lets an account other than the user who runs the
// program, SYSTEM and the administrators create, delete or rename what is in it, or change
// the folder (no permission at all counts as everyone's). Throws Falha.
bool OutrosPodemGravar(HANDLE pasta, const std::wstring& sNome);

// Who owns the held folder and who may use it, as the log and the doctor tell it.
struct DonoDaPasta {
    std::wstring sSddl;          // its owner and permission in SDDL ("O:S-1-5-...D:P(A;;FA;;;SY)...")
    bool donoConfiavel = false;  // the owner is SYSTEM, the administrators, TrustedInstaller or
                                 // (with usuarioConfiavel) the user who runs the program
};
// Throws Falha.
DonoDaPasta LerDono(HANDLE pasta, const std::wstring& sNome, bool usuarioConfiavel);

// The path the system gives for an open file or folder, in drive-letter form and without
// the "\\?\" prefix; sNome names it in the error. Throws Falha.
std::wstring CaminhoFinal(HANDLE aberto, const std::wstring& sNome);

// Whether two paths name the same place, case aside (as the file system compares them).
bool MesmoCaminho(const std::wstring& sCaminho1, const std::wstring& sCaminho2);

}  // namespace plataforma
