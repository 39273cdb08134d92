// The INI reader: GetPrivateProfileStringW with a 2048-character value buffer.
#pragma once

#include <string>

namespace plataforma {

class TIniFile {
public:
    explicit TIniFile(std::wstring sArquivo);

    // Sections and keys match without regard to case; a value is cut to 2047 characters;
    // a missing file, section or key gives sPadrao.
    std::wstring ReadString(const std::wstring& sSecao, const std::wstring& sChave,
                            const std::wstring& sPadrao) const;

private:
    std::wstring sArquivo_;
};

}  // namespace plataforma
