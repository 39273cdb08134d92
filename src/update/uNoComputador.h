// What a check holds on this computer: the computer's lock (one check at a time writes or
// starts files in the base folder, which is every account's) and the base folder and its
// updates folder, held so that no other account renames or re-points them meanwhile. No
// windows: the client waits for the lock letting its windows answer (a callback), and the
// doctor looks at the same lock and judges the same folder by the same rules.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/sistema/Exclusao.h"
#include "platform/sistema/Pastas.h"

namespace uNoComputador {

// What the wait for a taken lock does between its tries (the client's windows answer);
// false when the program is ending, which stops the wait. nullptr: no wait at all.
using Bombear = bool (*)();

// How long a copy that finds the lock taken waits for it before its box.
inline constexpr unsigned long long kEsperaDaVezMs = 5000;

// Why the holds of a check were not made; nothing in the base folder is touched then. The
// caller tells it (uDesfechos), with its log line: the log then goes where it may.
enum class Recusa {
    Nenhuma,
    OutraCopia,             // another copy holds the lock still after the wait (or the program ends)
    BaseComEnlace,          // the base folder is a link an administrator did not make
    AtualizacoesComEnlace,  // the updates folder is a link
    AtualizacoesInutil,     // the updates folder cannot be made or held
};

// The lock, taken: by this copy, by another, or not at all (it could not be opened or
// taken: the check goes on without it, and SemTrava says why).
enum class Vez { Tomada, Ocupada, SemTrava };

// An updates folder that is not a link, judged: another's when accounts other than the user,
// SYSTEM and the administrators may write in it or it has another owner (then nothing is
// started from it), or when its owner and permission cannot be read (sFalha).
struct Juizo {
    bool alheia = false;
    bool donoAlheio = false;
    std::wstring sSddl;  // its owner and permission
    std::wstring sFalha;
};
Juizo JulgarAtualizacoes(HANDLE pasta, const std::wstring& sPasta);
// The support log's line of a folder judged another's.
std::wstring LinhaDaPastaAlheia(const std::wstring& sPasta, const Juizo& juizo);

class Posse {
public:
    explicit Posse(std::wstring sDiretorio) : sDiretorio_(std::move(sDiretorio)) {}

    // Opens the lock, takes it (waiting as TomarTrava) and holds the base folder (following
    // an administrator's link) and the updates folder when it exists; then the log goes into
    // the updates folder, with the lines of what was found.
    Recusa TomarAVez(Bombear bombear);
    // Opens the lock when it is not open yet; false (SemTrava says why) when it cannot be.
    bool AbrirTrava();
    // Takes the open lock, waiting for it up to esperaMs while bombear lets the windows
    // answer. A lock that could not be opened reads as SemTrava.
    Vez TomarTrava(Bombear bombear, unsigned long long esperaMs = kEsperaDaVezMs);
    // Let go while a box waits for the user (it stays open for the next TomarTrava).
    void SoltarTrava() noexcept {
        if (vez_) vez_->Soltar();
    }
    // Closed: at the program's end, so that a copy that waits never reads a clean end as an
    // abandoned one.
    void FecharTrava() noexcept { vez_.reset(); }
    bool TravaAbandonada() const noexcept { return vez_ && vez_->Abandonada(); }
    // The log's line when the copy before this one ended without letting go of the lock.
    void RegistrarAbandono() const;
    const std::wstring& SemTrava() const noexcept { return sSemTrava_; }

    // The updates folder, made when missing, and held: Nenhuma, AtualizacoesComEnlace or
    // AtualizacoesInutil (FalhaDaPasta says why).
    Recusa PastaDeAtualizacoesPronta();
    const std::wstring& FalhaDaPasta() const noexcept { return sFalhaDaPasta_; }

    // Where the held base folder is (the base folder, or an administrator's link's target),
    // and its updates folder.
    const std::wstring& Base() const noexcept { return sBase_; }
    const std::wstring& DirAtualizacoes() const noexcept { return sDirAtualizacoes_; }
    // The updates folder is another's: the installer is copied out of it, never linked.
    bool AtualizacoesAlheia() const noexcept { return alheia_; }

private:
    bool SegurarAtualizacoes(bool criar);
    bool EnlaceDeAdministrador() const;

    const std::wstring sDiretorio_;
    std::optional<plataforma::Exclusao> vez_;  // empty when it could not be opened
    std::wstring sSemTrava_;
    std::wstring sFalhaDaPasta_;
    plataforma::PastaSegurada base_;
    plataforma::PastaSegurada atualizacoes_;
    std::wstring sBase_;
    std::wstring sDirAtualizacoes_;
    bool alheia_ = false;
};

}  // namespace uNoComputador
