// What the Windows tests share: the test services named by the environment (nginx, its
// document root and access log), paths, and small file helpers.
#pragma once

#include <string>
#include <vector>

namespace teste {

// An environment variable the test command sets; fails the test run when it is missing.
std::wstring Variavel(const wchar_t* sNome);

// A Unix path as wine shows it (Z:\...); Windows paths are returned unchanged.
std::wstring CaminhoWindows(const std::wstring& sCaminho);

// http://127.0.0.1:PORT of the test nginx.
std::wstring UrlServidor();

// The nginx document root, as a Windows path ending in "\".
std::wstring PastaWww();

// Writes bytes to a file, creating the folders on the way.
void EscreverArquivo(const std::wstring& sCaminho, const std::string& bytes);
std::string LerArquivo(const std::wstring& sCaminho);

// Adds a DER certificate (a Unix or Windows path) to this prefix's trusted roots; false, after
// saying why on stderr, when it cannot.
bool ConfiarRaiz(const std::wstring& sArquivo);
bool Existe(const std::wstring& sCaminho);

// Makes sEnlace (a name not in use) a symbolic link to sAlvo, as another account could: a
// Unix symlink (wine's CreateSymbolicLinkW makes nothing), which wine shows as a reparse
// point when sAlvo is a folder. False, after saying why on stderr, when it could not.
bool PlantarEnlace(const std::wstring& sEnlace, const std::wstring& sAlvo);

// Moves the folder named sPasta in C:\ (a volume of its own or not) to sNovoNome beside it,
// and leaves a link to it in its place, as an administrator who moved it would; MoverDeVolta
// undoes it. Plain names, without spaces. False, after saying why on stderr, when it could not.
bool MoverDeixandoEnlace(const std::wstring& sPasta, const std::wstring& sNovoNome);
bool MoverDeVolta(const std::wstring& sPasta, const std::wstring& sNovoNome);

// Removes the link sEnlace itself (wine's DeleteFileW would delete what a link to a file
// points to); false when it is still there.
bool RemoverEnlace(const std::wstring& sEnlace);

// Deletes a folder's contents (files and subfolders), keeping the folder.
void EsvaziarPasta(const std::wstring& sPasta);

// The non-empty lines of a text, without their line ends (LF or CR LF).
std::vector<std::string> Linhas(const std::string& texto);

// A folder's entries (without . and ..), sorted; sPasta ends in "\".
std::vector<std::wstring> Conteudo(const std::wstring& sPasta);

// The requests nginx logged ("GET /path 200 123" per line); Limpar empties the log.
std::vector<std::string> LogDeAcesso();
void LimparLogDeAcesso();

std::string Utf8(const std::wstring& s);
// ASCII text widened, byte for byte.
inline std::wstring W(const std::string& sAscii) {
    return std::wstring(sAscii.begin(), sAscii.end());
}
// Whether sTexto holds sTrecho.
inline bool Contem(const std::string& sTexto, const std::string& sTrecho) {
    return sTexto.find(sTrecho) != std::string::npos;
}

}  // namespace teste
