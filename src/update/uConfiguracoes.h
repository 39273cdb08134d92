// The update settings: which settings file is in force, and what the client reads from it.
// Shared by the updater and the publisher's doctor, so that both read the same settings.
#pragma once

#include <string>

#include "platform/transferencia/LimitesDownload.h"

namespace uConfiguracoes {

// The fixed base folder and, inside it, the folder installers are downloaded into.
inline constexpr wchar_t kDiretorioBase[] = L"C:\\ZVR\\";
inline constexpr wchar_t kSubpastaAtualizacoes[] = L"Atualizacoes\\";

struct Configuracoes {
    std::wstring sIni;
    std::wstring sHost;      // HOST as written
    std::wstring sEndereco;  // HOST + "/": the server folder
    std::wstring sArquivo;   // the main program's file name
    plataforma::LimitesDownload limites;
    std::wstring sAviso;  // a TEMPO_LIMITE that was ignored, for the support log
};

// update.ini in sDiretorio, else config.ini there, else the empty text.
std::wstring ArquivoEmVigor(const std::wstring& sDiretorio);

// The settings of section UPDATE. update.ini names the program in FILE; config.ini, the
// older form, serves Quarvo.exe only. TEMPO_LIMITE (1 to 3600 seconds) replaces the time
// limits of the transfers; any other value is ignored and told in sAviso.
Configuracoes Ler(const std::wstring& sIni);

}  // namespace uConfiguracoes
