// File system over the W functions of kernel32.
#include "platform/Arquivos.h"

#include <windows.h>

#include <algorithm>

#include "platform/Erros.h"
#include "platform/Handle.h"

namespace plataforma {

bool ArquivoExiste(const std::wstring& sCaminho) {
    const DWORD atributos = ::GetFileAttributesW(sCaminho.c_str());
    // A path whose attributes cannot be read, for whatever reason, counts as no file.
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DiretorioExiste(const std::wstring& sCaminho) {
    const DWORD atributos = ::GetFileAttributesW(sCaminho.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit among them, so without the
    // first test a missing path would pass for a folder.
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ApagarArquivo(const std::wstring& sCaminho) {
    return ::DeleteFileW(sCaminho.c_str()) != FALSE;
}

bool CriarDiretorio(const std::wstring& sCaminho) {
    // Also false when the folder is already there or its parent is missing.
    return ::CreateDirectoryW(sCaminho.c_str(), /*lpSecurityAttributes*/ nullptr) != FALSE;
}

// Stops at maximo bytes without telling the caller that the file had more.
std::string LerBytes(const std::wstring& sCaminho, size_t maximo) {
    HandleArquivo arquivo(::CreateFileW(sCaminho.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        /*lpSecurityAttributes*/ nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, /*hTemplateFile*/ nullptr));
    if (!arquivo) {
        // The code is saved before the message is built, since the string's allocation may change
        // the thread's last error.
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"abrir o arquivo " + sCaminho, erro);
    }

    std::string bytes;
    char bloco[8192];
    while (bytes.size() < maximo) {
        // Never asks for more than is still allowed: with maximo 10000 and a long file, full reads
        // ask for 8192 bytes, then 1808.
        const DWORD pedir = static_cast<DWORD>(std::min(sizeof bloco, maximo - bytes.size()));
        DWORD lidos = 0;
        if (!::ReadFile(arquivo.get(), bloco, pedir, &lidos, /*lpOverlapped*/ nullptr)) {
            const DWORD erro = ::GetLastError();
            LancarErroWin32(L"ler o arquivo " + sCaminho, erro);
        }
        // A read that succeeds with no bytes is the end of the file.
        if (lidos == 0) break;
        bytes.append(bloco, lidos);
    }
    return bytes;
}

bool AcrescentarAoArquivo(const std::wstring& sCaminho, const std::string& bytes) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA puts each write at the end of the file, so no seek
    // is needed; OPEN_ALWAYS creates the file when it is missing.
    HandleArquivo arquivo(::CreateFileW(sCaminho.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                        /*lpSecurityAttributes*/ nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, /*hTemplateFile*/ nullptr));
    if (!arquivo) return false;
    DWORD escritos = 0;
    // A short write is a failure too, though the bytes that did get written stay in the file.
    return ::WriteFile(arquivo.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &escritos,
                       /*lpOverlapped*/ nullptr) != FALSE &&
           escritos == bytes.size();
}

bool RenomearArquivo(const std::wstring& sDe, const std::wstring& sPara) {
    // Replaces an existing sPara. Without MOVEFILE_COPY_ALLOWED, moving a file to another volume
    // fails.
    return ::MoveFileExW(sDe.c_str(), sPara.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

long long TamanhoArquivo(const std::wstring& sCaminho) {
    WIN32_FILE_ATTRIBUTE_DATA dados{};
    if (!::GetFileAttributesExW(sCaminho.c_str(), GetFileExInfoStandard, &dados)) return -1;
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined. High 1 and low
    // 5 give 4294967301.
    return (static_cast<long long>(dados.nFileSizeHigh) << 32) | dados.nFileSizeLow;
}

}  // namespace plataforma
