// The file-system operations the updater and the publisher's tool need: existence,
// deletion, one folder level, the start of a file, appending to one, renaming it, and
// writing, copying and comparing whole files.
#pragma once

#include <string>

#include "platform/sistema/Handle.h"

namespace plataforma {

bool ArquivoExiste(const std::wstring& sCaminho);
bool DiretorioExiste(const std::wstring& sCaminho);

// The path made absolute from the current folder (a bare name is a file there; some
// calls, the INI functions among them, would look for it elsewhere); unchanged when it
// cannot be.
std::wstring CaminhoCompleto(const std::wstring& sCaminho);

// Deletes the file that has the name, through a handle of its own, never what a link of
// that name points to (such a name is left alone); false (and no exception) when nothing
// was deleted.
bool ApagarArquivo(const std::wstring& sCaminho) noexcept;

// Deletes the file arquivo has open, at sCaminho: the handle is let go, and the name,
// opened again without following a link, is deleted only when it still is that same file.
// False when nothing was deleted; an empty handle deletes nothing.
bool ApagarEste(HandleArquivo arquivo, const std::wstring& sCaminho) noexcept;

// Deletes the files in the folder sPasta (a full path ending in "\"), each as itself (never
// what a link points to), then the folder; false when the folder is still there (in use, or
// holding more than files).
bool RemoverPasta(const std::wstring& sPasta) noexcept;

// Creates one folder level; false when it could not be created.
bool CriarDiretorio(const std::wstring& sCaminho);

// Makes sure the folder exists, creating its last level when missing (with atributos'
// permission when given); true when it was created now. Throws Falha, with the system's
// reason, when there is no folder there afterwards (it cannot be created, or a file has its name).
bool GarantirDiretorio(const std::wstring& sCaminho, SECURITY_ATTRIBUTES* atributos = nullptr);

// The file's first bytes, at most maximo of them; throws Falha when it cannot be opened or
// read. What lies beyond is never read, however large the file.
std::string LerBytes(const std::wstring& sCaminho, size_t maximo);

// The first bytes of a file open for reading, from its start, at most maximo of them; sNome
// names it in the error. Throws Falha.
std::string LerBytesAbertos(HANDLE arquivo, const std::wstring& sNome, size_t maximo);

// Creates sCaminho (a full path) anew for reading and writing (and acessoExtra, DELETE say),
// shared for reading only,
// without following a link of that name: an old file there is deleted through its own
// handle first, and the new file is made only where nothing has the name. An invalid handle
// and the system's code when it cannot: a sharing violation when another program holds the
// old one, ERROR_CANT_ACCESS_FILE for a link that leads elsewhere (what it points to is
// never touched).
HandleArquivo CriarArquivoNovo(const std::wstring& sCaminho, DWORD& codigo, DWORD acessoExtra = 0);

// Appends bytes at the end of the file, creating it if needed; false when it cannot, and
// when the name is a reparse point (a link) or the file has other names (hard links).
bool AcrescentarAoArquivo(const std::wstring& sCaminho, const std::string& bytes);

// Renames a file, replacing the target; false when it cannot.
bool RenomearArquivo(const std::wstring& sDe, const std::wstring& sPara);

// The bytes this account may still write on the drive of sPasta (a folder, with or without
// its "\"; when it does not exist yet, the nearest folder above it is asked); throws Falha.
unsigned long long EspacoLivre(const std::wstring& sPasta);
// The file's size in bytes, or -1 when it cannot be read.
long long TamanhoArquivo(const std::wstring& sCaminho);

// Writes n bytes through the handle (at its file pointer); a short write is a full disk.
// Throws Falha naming sNome.
void GravarAberto(HANDLE arquivo, const std::wstring& sNome, const void* bytes, DWORD n);

// Copies the whole of the file origem holds into destino (both open handles, read at their
// offsets and written at destino's pointer), on disk before it returns; throws Falha.
void CopiarAberto(HANDLE origem, const std::wstring& sOrigem, HANDLE destino, const std::wstring& sDestino);

// Renames the open file (opened with DELETE) to sPara through its handle, replacing what is
// there, whatever its name is by then; sDe names it in the error. Throws Falha.
void RenomearAberto(HANDLE arquivo, const std::wstring& sDe, const std::wstring& sPara);

// Turns the handle that wrote a file (open for reading and writing, shared for reading
// only) into one that reads it and lets others only read it, the way a started program
// reads its own file, without a moment in which anyone could move or delete it; a write
// in between is refused from then on, and the checks that follow read through the new
// handle. Throws Falha.
HandleArquivo SomenteLeitura(HandleArquivo escritor, const std::wstring& sCaminho);

// The size of an open file; throws Falha.
unsigned long long TamanhoAberto(HANDLE arquivo, const std::wstring& sCaminho);

// Whether two files hold the same bytes; throws Falha when either cannot be read.
bool MesmoConteudo(const std::wstring& sArquivo1, const std::wstring& sArquivo2);
// The same through two open handles (read at their offsets; their file pointers are not
// relied on); the names are for the error.
bool MesmoConteudo(HANDLE arquivo1, const std::wstring& sNome1, HANDLE arquivo2, const std::wstring& sNome2);

// Reads n bytes at offset through a file handle opened for reading; false when they are
// not all there. Thread-safe on one handle (each read names its offset).
bool LerNaPosicao(HANDLE hArquivo, unsigned long long offset, void* destino, size_t n);

}  // namespace plataforma
