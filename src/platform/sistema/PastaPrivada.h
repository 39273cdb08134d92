// A folder made fresh for one start of an installer, in the user's own temporary folder:
// made only where nothing has its name, with a permission of its own (this user, SYSTEM and
// the administrators; nothing inherited), held, and holding nothing but what is put in it,
// so that nothing planted beside the installer (a DLL it would load) runs with it.
#pragma once

#include <string>

#include "platform/sistema/Handle.h"
#include "platform/sistema/Pastas.h"

namespace plataforma {

class PastaPrivada {
public:
    // Makes and holds a new one; throws Falha with the system's code when it cannot.
    static PastaPrivada Criar();

    // The folder, ending in "\".
    const std::wstring& Caminho() const noexcept { return pasta_.sCaminhoFinal; }

    // Puts the file that segurado holds for reading only (at sOrigem) in the folder as sNome,
    // and returns it held for reading only: a hard link to the same file where ligar and the
    // volume allow it, else a copy written through segurado and compared with it. Throws
    // Falha; what was put there is gone again then.
    HandleArquivo Colocar(HANDLE segurado, const std::wstring& sOrigem, const std::wstring& sNome,
                          bool ligar);

    // Deletes what Colocar put there (colocado holds it) and the folder, when the start is off.
    void Remover(HandleArquivo colocado, const std::wstring& sNome) noexcept;

private:
    PastaSegurada pasta_;
};

// Removes the folders that PastaPrivada made before in this user's temporary folder, with
// what they hold, when nothing uses them any more (a running installer keeps its own). Never
// throws; the count of those removed.
int RemoverPastasPrivadasAntigas() noexcept;

}  // namespace plataforma
