// The update check: the settings file, and the run from the version file to the installer.
// The update state lives inside uUpdate.cpp: nothing else reads it.
#pragma once

#include <string>

namespace uUpdate {

// Reads the settings from update.ini (else config.ini) in the base folder and runs the
// check. Shows an error box when there is no settings file.
void VerificarAtualizacao();

// One check from the version file to the installer; see uUpdate.cpp.
void ProcessarAtualizacao();

}  // namespace uUpdate
