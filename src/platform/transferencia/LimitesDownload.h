// The limits of a transfer, apart from the transfer itself: the settings reader fills them
// without knowing how a download is made.
#pragma once

#include <cstdint>

namespace plataforma {

class DigestoEmCurso;

// The time limits of every transfer: until the server answers, and between two receipts
// of data once it has. urlmon sets none of its own here.
inline constexpr std::uint32_t kLimiteConexaoMs = 30000;
inline constexpr std::uint32_t kLimiteSemDadosMs = 30000;

struct LimitesDownload {
    std::uint32_t conexaoMs = kLimiteConexaoMs;
    std::uint32_t semDadosMs = kLimiteSemDadosMs;
    std::uint64_t bytes = 0;  // the most the resource may have; 0: no limit
    // The most a body that announces no length may bring; 0: no limit but bytes. (One that
    // announces it never passes that length.)
    std::uint64_t bytesSemTamanho = 0;
    // The room left free on the destination's drive beyond a length announced; 0: none.
    std::uint64_t margemLivre = 0;
    // The most the whole transfer may take, its tries and waits included; 0: no deadline.
    std::uint32_t prazoMs = 0;
    // Tries in all for a failure that may pass (see plataforma::Decidir): 4 for the
    // installer, 2 for the version file.
    int tentativas = 1;
    // When given, hears every block written, at its offset (the digests of what is written).
    DigestoEmCurso* digestos = nullptr;
};

// The room the installer's download leaves free on its drive, beyond the length announced: a
// drive left quite full fails other programs, and the installer too.
inline constexpr std::uint64_t kMargemLivre = 1024 * 1024;

// The rate floor: a try that brings fewer than kPisoBytesPorSegundo a second on average over
// a whole window ends like a stall, so that a byte now and then does not keep it alive. The
// window is twice the stall limit (60 s by default; the settings' time limit shortens it).
inline constexpr std::uint64_t kPisoBytesPorSegundo = 1024;
inline std::uint64_t JanelaDoPisoMs(const LimitesDownload& l) {
    return 2ull * l.semDadosMs;
}

}  // namespace plataforma
