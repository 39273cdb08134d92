// The version resource of a Windows program, read from the file's own bytes (the PE
// headers, the resource tree, VS_VERSIONINFO), so that it comes from exactly the bytes
// whose signature was checked. Portable: the caller gives the reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "update/uRegras.h"

namespace uRecursoVersao {

// Reads n bytes at offset into destino; false when they are not all there.
using Leitor = std::function<bool(std::uint64_t offset, void* destino, std::size_t n)>;

// The fixed file version and the ProductVersion text of the first version resource;
// nothing (Existe() false) when the file is not a PE or carries none.
uRegras::VersaoDoInstalador Ler(const Leitor& ler);

}  // namespace uRecursoVersao
