// The small stateless routines of the update logic: its three message boxes, reading one
// INI value, opening a file through the shell and downloading a URL to a file.
#pragma once

#include <string>

#include "platform/transferencia/Baixar.h"

namespace Funcoes {

// Yes/No question with the question icon. sPadrao "S" or "N" (any case) picks the default
// button; any answer but No counts as yes. With another sPadrao nothing is asked: false.
bool Pergunta(const std::wstring& sMensagem, const std::wstring& sPadrao);

void Informacao(const std::wstring& sMensagem);

void Erro(const std::wstring& sMensagem);

// The value of sChave in sSecao (both upper-cased first), or the empty text.
std::wstring LerIni(const std::wstring& sArquivo, const std::wstring& sSecao, const std::wstring& sChave);

// Opens the file with the shell's default action, started in sPasta (when given); returns
// the shell's result (above 32 is success, otherwise an error code).
long long Executar(const std::wstring& sArquivo, const std::wstring& sParametros,
                   const std::wstring& sPasta = {});

// Downloads sURL into sDestino after deleting any old file there, with the window still
// answering meanwhile. False on any failure (no connection, an HTTP error, a body cut
// short, a limit passed, the application ending), and then no file is left. resultado,
// when given, receives the whole outcome, for the support log, and the file still held as
// the transfer held it, to be read through that handle; without it the file is let go.
bool BaixarArquivo(const std::wstring& sURL, const std::wstring& sDestino,
                   const plataforma::LimitesDownload& limites = {},
                   plataforma::ResultadoDownload* resultado = nullptr);

}  // namespace Funcoes
