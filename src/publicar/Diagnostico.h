// "verificar": the doctor. Does what the client would do with the given settings, step by
// step and without a window, and tells each step's outcome and the first that fails.
#pragma once

#include <string>

namespace publicar {

struct OpcoesDiagnostico {
    std::wstring sIni;                 // a settings file; empty: the one the client would read
    std::wstring sHost;                // instead of a settings file: HOST
    std::wstring sPrograma = L"Quarvo.exe";  // with sHost: FILE
    bool json = false;
};

// Returns the exit code: 0 when a client would receive the version, 1 otherwise.
int Diagnosticar(const OpcoesDiagnostico& opcoes);

}  // namespace publicar
