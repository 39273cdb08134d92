// The lock and the folders a check holds.
#include "update/uNoComputador.h"

#include <windows.h>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Erros.h"
#include "update/uConfiguracoes.h"
#include "update/uLog.h"
#include "update/uRegras.h"
#include "update/uTextos.h"

using namespace plataforma;

namespace uNoComputador {

namespace {

constexpr wchar_t kSemTrava[] = L"Verificação sem a trava do computador: ";

}  // namespace

Juizo JulgarAtualizacoes(HANDLE pasta, const std::wstring& sPasta) {
    Juizo juizo;
    try {
        const DonoDaPasta dono = LerDono(pasta, sPasta, /*usuarioConfiavel*/ true);
        juizo.sSddl = dono.sSddl;
        juizo.donoAlheio = !dono.donoConfiavel;
        juizo.alheia = OutrosPodemGravar(pasta, sPasta) || juizo.donoAlheio;
    } catch (const Falha& falha) {
        juizo.alheia = true;
        juizo.sFalha = falha.Mensagem();
    }
    return juizo;
}

std::wstring LinhaDaPastaAlheia(const std::wstring& sPasta, const Juizo& juizo) {
    if (!juizo.sFalha.empty()) return juizo.sFalha;
    std::wstring sLinha = L"A pasta " + sPasta;
    sLinha += uTextos::PastaAlheia(juizo.donoAlheio);
    sLinha += L" (dono e permissão: ";
    sLinha += juizo.sSddl;
    sLinha += L"): nada é iniciado dela";
    return sLinha;
}

bool Posse::AbrirTrava() {
    if (vez_) return true;
    try {
        vez_.emplace(Exclusao::Abrir(uRegras::NomeDaExclusao(sDiretorio_)));
        return true;
    } catch (const Falha& falha) {
        sSemTrava_ = falha.Mensagem();
    }
    return false;
}

Vez Posse::TomarTrava(Bombear bombear, unsigned long long esperaMs) {
    if (!vez_) return Vez::SemTrava;  // the share modes keep the files whole
    const ULONGLONG fim = ::GetTickCount64() + esperaMs;
    for (;;) {
        try {
            if (vez_->Tomar()) return Vez::Tomada;
        } catch (const Falha& falha) {
            sSemTrava_ = falha.Mensagem();
            uLog::Registrar(kSemTrava + sSemTrava_);
            vez_.reset();
            return Vez::SemTrava;
        }
        if (bombear == nullptr || ::GetTickCount64() >= fim || !bombear()) return Vez::Ocupada;
        ::Sleep(50);
    }
}

void Posse::RegistrarAbandono() const {
    if (TravaAbandonada())
        uLog::Registrar(
            L"A verificação anterior não liberou a trava do computador: o programa foi encerrado no meio dela");
}

// Holds the updates folder when it exists (with criar, making it first). False when it is a
// link: the log's lines then go to the base folder's log, never through it. Throws
// Falha when there is no folder there that can be opened.
bool Posse::SegurarAtualizacoes(bool criar) {
    bool criada = false;
    if (criar) {
        PermissaoPropria permissao;
        criada = GarantirDiretorio(sDirAtualizacoes_, permissao.Atributos());
    } else if (::GetFileAttributesW(sDirAtualizacoes_.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return true;  // the first check makes it
    }
    atualizacoes_ = SegurarPasta(sDirAtualizacoes_, /*seguirEnlace*/ false);
    if (!atualizacoes_.enlace) {
        // A folder someone else made is left as it is (an administrator may have set it so),
        // but support should know, and nothing is started from it.
        if (criada) return true;
        const Juizo juizo = JulgarAtualizacoes(atualizacoes_.handle.get(), sDirAtualizacoes_);
        if (juizo.alheia) {
            alheia_ = true;
            uLog::Registrar(LinhaDaPastaAlheia(sDirAtualizacoes_, juizo));
        }
        return true;
    }
    atualizacoes_ = {};
    uLog::DefinirPasta(sBase_);
    return false;
}

Recusa Posse::PastaDeAtualizacoesPronta() {
    try {
        if (atualizacoes_.handle || SegurarAtualizacoes(/*criar*/ true)) return Recusa::Nenhuma;
        return Recusa::AtualizacoesComEnlace;
    } catch (const Falha& falha) {
        sFalhaDaPasta_ = falha.Mensagem();
    }
    return Recusa::AtualizacoesInutil;
}

// Whether the link in the base folder's place belongs to SYSTEM, the administrators or
// TrustedInstaller.
bool Posse::EnlaceDeAdministrador() const {
    try {
        const PastaSegurada enlace = SegurarPasta(sDiretorio_, /*seguirEnlace*/ false);
        return enlace.handle &&
               LerDono(enlace.handle.get(), sDiretorio_, /*usuarioConfiavel*/ false).donoConfiavel;
    } catch (const Falha&) {
        return false;
    }
}

// One copy at a time writes in the base folder, which is every account's: while another
// copy writes there still after the wait, nothing in the folder is touched, the log included.
// A lock that cannot be opened (another account made it shutting everyone out) is logged and
// the check goes on without it (the files' share modes and their creation where nothing has
// their name still keep them whole).
Recusa Posse::TomarAVez(Bombear bombear) {
    AbrirTrava();
    const std::wstring sSemExclusao = sSemTrava_;
    if (TomarTrava(bombear) == Vez::Ocupada) return Recusa::OutraCopia;
    // Before the first log line, which goes into the updates folder.
    std::wstring sSemBase;
    try {
        base_ = SegurarPasta(sDiretorio_, /*seguirEnlace*/ true);
        sBase_ = base_.sCaminhoFinal;
    } catch (const Falha& falha) {
        sSemBase = falha.Mensagem();  // no settings either, then: told by the caller
        sBase_ = sDiretorio_;
    }
    // A link in the base folder's place is followed only when an administrator made it (the
    // folder moved to another drive); anyone else's is refused as the updates folder's is,
    // and nothing is written, not even the log, which would go through it.
    if (!MesmoCaminho(sBase_, sDiretorio_) && !EnlaceDeAdministrador()) {
        base_ = {};
        return Recusa::BaseComEnlace;
    }
    sDirAtualizacoes_ = sBase_ + uConfiguracoes::kSubpastaAtualizacoes;
    try {
        if (!SegurarAtualizacoes(/*criar*/ false)) return Recusa::AtualizacoesComEnlace;
    } catch (const Falha&) {
        // Not a folder: told when the check needs it.
    }
    uLog::DefinirPasta(sDirAtualizacoes_);
    if (!sSemBase.empty()) uLog::Registrar(L"A pasta base não pôde ser segurada: " + sSemBase);
    if (!MesmoCaminho(sBase_, sDiretorio_)) uLog::Registrar(L"A pasta " + sDiretorio_ + L" leva a " + sBase_);
    if (!sSemExclusao.empty()) {
        uLog::Registrar(kSemTrava + sSemExclusao);
    } else {
        RegistrarAbandono();
    }
    return Recusa::Nenhuma;
}

}  // namespace uNoComputador
