// The version file's step of a check (uPassos names the steps), shared by the updater and
// the publisher's doctor so that both see the same version in the same bytes: its address,
// its fetch within its bound, its signature, and the bytes judged by uPassos::Julgar. No
// boxes and no log here: the outcome says what happened, and each caller tells it in its
// own way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sistema/Assinatura.h"
#include "platform/transferencia/Baixar.h"
#include "platform/transferencia/LimitesDownload.h"
#include "update/uPassos.h"
#include "update/uRegras.h"
#include "update/uVersaoAssinada.h"

namespace uVerificacao {

inline constexpr std::uint64_t kLimiteArquivoVersao = uPassos::kLimiteArquivoVersao;
// The most an installer that comes without a length may bring, fixed when the program is
// built (ZVR_MAIOR_INSTALADOR): more than any real installer, less than a disk.
#ifndef ZVR_MAIOR_INSTALADOR
#define ZVR_MAIOR_INSTALADOR 8589934592ull
#endif
inline constexpr std::uint64_t kMaiorInstalador = ZVR_MAIOR_INSTALADOR;
// The limits of each transfer of a check, from those of the settings: the version file
// within its bound and a deadline for the whole of it (both tries, four time limits); the
// installer within kMaiorInstalador, its length announced or not; and the tries when a failure may pass (the
// version file is small and the user waits at the main window; the installer is worth more patience).
plataforma::LimitesDownload LimitesArquivoVersao(plataforma::LimitesDownload limites);
plataforma::LimitesDownload LimitesInstalador(plataforma::LimitesDownload limites);

struct Pedido {
    std::wstring sEndereco;         // the server folder, with its trailing "/"
    std::wstring sArquivo;          // the main program's file name
    std::wstring sCopia;            // where the version file's copy is written
    std::wstring sDirBase;          // the client's base folder, which bounds the copy's path
    std::wstring sDirAtualizacoes;  // the client's updates folder, which bounds the installer's path
    plataforma::LimitesDownload limites;
};

// How the check of the version file ends (uPassos, where it is judged).
using Fim = uPassos::Fim;

struct Resultado {
    Fim fim = Fim::ArquivoNaoObtido;  // ProgramaLongo before any fetch; once fetched, leitura.fim
    std::wstring sUrlVersao;
    plataforma::ResultadoDownload download;  // the version file's fetch
    std::string bytes;                       // the copy as read (at most kLimiteArquivoVersao bytes)
    uPassos::Leitura leitura;                // the copy as the client reads it (uPassos::Julgar)
};

// What a version file offers, read the client's way (uPassos::OfertaDosBytes) in the
// system's code page, for the installer stem sRadical. LerCopia reads it from a file, and
// throws plataforma::Falha when it cannot.
uRegras::OfertaVersao OfertaDosBytes(std::string_view bytes, std::wstring_view sRadical);
uRegras::OfertaVersao LerCopia(const std::wstring& sCaminho, std::wstring_view sRadical);

// What the version file's signature says, judged before the question.
using Assinatura = uPassos::Assinatura;

struct AssinaturaDaVersao {
    Assinatura estado = Assinatura::Ausente;
    uVersaoAssinada::Leitura linhas;
    plataforma::VereditoAssinatura veredito;
    std::int64_t agora = 0;     // this computer's clock when judged
    std::int64_t servidor = 0;  // the server's Date (0 when none came)

    // One line for the support log.
    std::wstring Descrever() const;
    // The error box for a refusal; empty when accepted (also an unsigned file, which the
    // caller accepts or refuses as the build says).
    std::wstring Erro() const;
};

// The signature of the version file's bytes (r.bytes), its expiry against this computer's
// clock and its own name (sArquivoVersao, case aside). Slow (it may look up revocation
// lists): call it off the UI thread.
AssinaturaDaVersao ConferirAssinatura(const Resultado& r, std::wstring_view sArquivoVersao);

// Deletes an old copy, fetches the version file into pedido.sCopia and reads it; nothing is
// asked of the server when the copy's path would not fit (Fim::ProgramaLongo). Throws
// plataforma::Falha when the copy that came cannot be read.
Resultado Verificar(const Pedido& pedido);

}  // namespace uVerificacao
