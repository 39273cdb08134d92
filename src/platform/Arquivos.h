// The file-system operations the updater needs: existence, deletion, one folder level,
// and a whole (small) file's bytes.
#pragma once

#include <string>

namespace plataforma {

bool ArquivoExiste(const std::wstring& sCaminho);
bool DiretorioExiste(const std::wstring& sCaminho);

// Deletes a file; false (and no exception) when it could not be deleted.
bool ApagarArquivo(const std::wstring& sCaminho);

// Creates one folder level; false when it could not be created.
bool CriarDiretorio(const std::wstring& sCaminho);

// The whole file; throws Erro when it cannot be opened or read.
std::string LerBytes(const std::wstring& sCaminho);

// The file's size in bytes, or -1 when it cannot be read.
long long TamanhoArquivo(const std::wstring& sCaminho);

}  // namespace plataforma
