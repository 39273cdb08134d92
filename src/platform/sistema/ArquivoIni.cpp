// INI reading over the profile API.
#include "platform/sistema/ArquivoIni.h"

#include <windows.h>

namespace plataforma {

// Keeps only the path: each read asks the profile API again, and no parsed content is held here.
TIniFile::TIniFile(std::wstring sArquivo) : sArquivo_(std::move(sArquivo)) {}

std::wstring TIniFile::ReadString(const std::wstring& sSecao, const std::wstring& sChave,
                                  const std::wstring& sPadrao) const {
    wchar_t valor[2048];
    const DWORD n = ::GetPrivateProfileStringW(sSecao.c_str(), sChave.c_str(), sPadrao.c_str(), valor,
                                               static_cast<DWORD>(std::size(valor)), sArquivo_.c_str());
    // n leaves out the terminator, so an empty value gives an empty string.
    return std::wstring(valor, n);
}

}  // namespace plataforma
