// Authenticode: is a downloaded file signed by a publisher this machine trusts?
#pragma once

#include <string>

namespace plataforma {

// True when the file carries a valid Authenticode signature whose certificate chain ends
// in a root this machine trusts. Checked without any window and without revocation
// lookups (the updater must not hang on a network it may not have).
bool AssinaturaConfiavel(const std::wstring& sArquivo);

}  // namespace plataforma
