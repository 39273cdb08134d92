// The limits of a transfer, apart from the transfer itself: the settings reader fills them
// without knowing how a download is made.
#pragma once

#include <cstdint>

namespace plataforma {

// The time limits of every transfer: until the server answers, and between two receipts
// of data once it has. urlmon sets none of its own here.
inline constexpr std::uint32_t kLimiteConexaoMs = 30000;
inline constexpr std::uint32_t kLimiteSemDadosMs = 30000;

struct LimitesDownload {
    std::uint32_t conexaoMs = kLimiteConexaoMs;
    std::uint32_t semDadosMs = kLimiteSemDadosMs;
    std::uint64_t bytes = 0;  // the most the resource may have; 0: no limit
    // Tries in all for a failure that may pass (see plataforma::Decidir): 4 for the
    // installer, 2 for the version file.
    int tentativas = 1;
};

}  // namespace plataforma
