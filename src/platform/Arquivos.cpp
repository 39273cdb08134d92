// File system over the W functions of kernel32.
#include "platform/Arquivos.h"

#include <windows.h>

#include "platform/Erros.h"
#include "platform/Handle.h"

namespace plataforma {

bool ArquivoExiste(const std::wstring& sCaminho) {
    const DWORD atributos = ::GetFileAttributesW(sCaminho.c_str());
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DiretorioExiste(const std::wstring& sCaminho) {
    const DWORD atributos = ::GetFileAttributesW(sCaminho.c_str());
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ApagarArquivo(const std::wstring& sCaminho) {
    return ::DeleteFileW(sCaminho.c_str()) != FALSE;
}

bool CriarDiretorio(const std::wstring& sCaminho) {
    return ::CreateDirectoryW(sCaminho.c_str(), /*lpSecurityAttributes*/ nullptr) != FALSE;
}

std::string LerBytes(const std::wstring& sCaminho) {
    HandleArquivo arquivo(::CreateFileW(sCaminho.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        /*lpSecurityAttributes*/ nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, /*hTemplateFile*/ nullptr));
    if (!arquivo) LancarUltimoErro(L"abrir o arquivo " + sCaminho);

    std::string bytes;
    char bloco[8192];
    for (;;) {
        DWORD lidos = 0;
        if (!::ReadFile(arquivo.get(), bloco, sizeof bloco, &lidos, /*lpOverlapped*/ nullptr)) {
            LancarUltimoErro(L"ler o arquivo " + sCaminho);
        }
        if (lidos == 0) break;
        bytes.append(bloco, lidos);
    }
    return bytes;
}

long long TamanhoArquivo(const std::wstring& sCaminho) {
    WIN32_FILE_ATTRIBUTE_DATA dados{};
    if (!::GetFileAttributesExW(sCaminho.c_str(), GetFileExInfoStandard, &dados)) return -1;
    return (static_cast<long long>(dados.nFileSizeHigh) << 32) | dados.nFileSizeLow;
}

}  // namespace plataforma
