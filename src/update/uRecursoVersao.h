// The version resource of a Windows program, read from the file's own bytes (the PE
// headers, the resource tree, VS_VERSIONINFO), so that it comes from exactly the bytes
// whose signature was checked. Portable: the caller gives the reading.
#pragma once

#include "platform/sistema/Pe.h"
#include "update/uRegras.h"

namespace uRecursoVersao {

using Leitor = pe::Leitor;

// The fixed file version and the ProductVersion text of the first version resource;
// nothing (Existe() false) when the file is not a PE or carries none.
uRegras::VersaoDoInstalador Ler(const Leitor& ler);

}  // namespace uRecursoVersao
