// The local copy of the version file, read the client's way. Shared by the updater and
// the publisher's doctor, so that both see the same version in the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "update/uRegras.h"

namespace uArquivoVersao {

// A version file is two short lines: what lies beyond this is not one.
inline constexpr std::uint64_t kLimiteArquivoVersao = 64 * 1024;

// The first kLimiteArquivoVersao bytes of the file, its first two lines decoded in the
// system's code page, and what they offer for the installer stem sRadical. Throws
// plataforma::Falha when the file cannot be read.
uRegras::OfertaVersao Ler(const std::wstring& sCaminho, std::wstring_view sRadical);

}  // namespace uArquivoVersao
