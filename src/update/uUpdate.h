// The update check: the settings file, and the run from the version file to the installer.
// The update state lives inside uUpdate.cpp: nothing else reads it.
#pragma once

#include <string>

namespace uUpdate {

// Reads the settings from update.ini (else config.ini) in the base folder and runs the
// check. Shows an error box when there is no settings file.
void VerificarAtualizacao();

// Whether a version file without a valid signature is refused before the question (the
// build's ZVR_EXIGIR_VERSAO_ASSINADA); otherwise a file without one is read as two lines, and
// a signature that is present is checked all the same.
void ExigirVersaoAssinada(bool exigir);

// What one check holds (the computer's lock, the folders, the limits, the installer): built
// by VerificarAtualizacao for one check, let go of when it ends; see uUpdate.cpp.
struct Verificacao;

// One check from the version file to the installer; see uUpdate.cpp.
void ProcessarAtualizacao(Verificacao& v);

}  // namespace uUpdate
