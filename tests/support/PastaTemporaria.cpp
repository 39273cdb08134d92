// The temporary folder of a test suite.
#include "support/PastaTemporaria.h"

#include <windows.h>

#include "support/Ambiente.h"

namespace teste {

// One static path for the process: SetUpTestSuite must set it before a test uses it.
std::wstring PastaTemporaria::sPasta;

void PastaTemporaria::SetUpTestSuite() {
    wchar_t temp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temp);
    // The process id keeps test programs running at once apart.
    sPasta = std::wstring(temp) + L"zvr-testes-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(sPasta.c_str(), nullptr);
}

void PastaTemporaria::TearDownTestSuite() {
    // RemoveDirectoryW removes only an empty folder.
    EsvaziarPasta(sPasta);
    ::RemoveDirectoryW(sPasta.c_str());
}

}  // namespace teste
