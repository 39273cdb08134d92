// Text from the system's default 8-bit code page.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

// Bytes read as 8-bit text in the system's ANSI code page, as the version file is written.
std::wstring DecodificarAnsi(std::string_view bytes);

}  // namespace plataforma
