// The update check: the update state, the settings file, and the run from the version
// file to the installer.
#pragma once

#include <string>

namespace uUpdate {

// The update state. sDiretorio is fixed; the others are set afresh by every check that
// finds a settings file.
extern const std::wstring sDiretorio;  // the base folder, with its trailing "\"
extern std::wstring sEndereco;         // server folder + "/", later the installer URL
extern std::wstring sArquivo;          // the main program's file name
extern std::wstring sArquivoVersao;    // the version file's name, here and on the server
extern std::wstring sDirAtualizacoes;  // where installers are downloaded
extern std::wstring sInstalador;       // the stem of sArquivo, later the installer's name

// Reads the settings from update.ini (else config.ini) in the base folder and runs the
// check. Shows an error box when there is no settings file.
void VerificarAtualizacao();

// One check from the version file to the installer; see uUpdate.cpp.
void ProcessarAtualizacao();

}  // namespace uUpdate
