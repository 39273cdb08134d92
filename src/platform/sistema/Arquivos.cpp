// File system over the W functions of kernel32.
#include "platform/sistema/Arquivos.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sistema/Erros.h"
#include "platform/sistema/Handle.h"
#include "platform/sistema/Pastas.h"

namespace plataforma {

bool ArquivoExiste(const std::wstring& sCaminho) {
    const DWORD atributos = ::GetFileAttributesW(sCaminho.c_str());
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DiretorioExiste(const std::wstring& sCaminho) {
    const DWORD atributos = ::GetFileAttributesW(sCaminho.c_str());
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring CaminhoCompleto(const std::wstring& sCaminho) {
    if (sCaminho.empty()) return sCaminho;
    std::wstring sCompleto(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(sCaminho.c_str(), static_cast<DWORD>(sCompleto.size()),
                                           sCompleto.data(), nullptr);
        if (n == 0) return sCaminho;
        if (n < sCompleto.size()) {
            sCompleto.resize(n);
            return sCompleto;
        }
        sCompleto.resize(n);  // the size needed, terminator included
    }
}

namespace {

// What has the name, opened as itself to be deleted; an empty handle and the system's code
// when it cannot be: ERROR_FILE_NOT_FOUND when nothing has it, ERROR_CANT_ACCESS_FILE for a
// link that leads elsewhere (or when where it is cannot be told).
HandleArquivo AbrirParaApagar(const std::wstring& sCaminho, DWORD& codigo) noexcept {
    HandleArquivo arquivo(::CreateFileW(sCaminho.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        /*lpSecurityAttributes*/ nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                        /*hTemplateFile*/ nullptr));
    if (!arquivo) {
        codigo = ::GetLastError();
        return {};
    }
    // Some systems (wine among them) open what a link points to even when asked for the
    // link, and would delete that: a file that is not where it was asked for is left alone.
    bool noLugar = false;
    try {
        noLugar = MesmoCaminho(CaminhoFinal(arquivo.get(), sCaminho), sCaminho);
    } catch (...) {
    }
    if (!noLugar) {
        codigo = ERROR_CANT_ACCESS_FILE;
        return {};
    }
    return arquivo;
}

// Marks the file for deletion through a handle opened with DELETE: the name goes with the
// last handle to it. The system's code.
DWORD ApagarPeloHandle(HANDLE arquivo) {
    FILE_DISPOSITION_INFO apagar{/*DeleteFile*/ TRUE};
    return ::SetFileInformationByHandle(arquivo, FileDispositionInfo, &apagar, sizeof apagar)
               ? ERROR_SUCCESS
               : ::GetLastError();
}

bool MesmoArquivo(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool ApagarArquivo(const std::wstring& sCaminho) noexcept {
    DWORD codigo = ERROR_SUCCESS;
    const HandleArquivo arquivo = AbrirParaApagar(sCaminho, codigo);
    return arquivo && ApagarPeloHandle(arquivo.get()) == ERROR_SUCCESS;
}

bool ApagarEste(HandleArquivo arquivo, const std::wstring& sCaminho) noexcept {
    BY_HANDLE_FILE_INFORMATION nosso{};
    if (!arquivo || !::GetFileInformationByHandle(arquivo.get(), &nosso)) return false;
    // Ours may not share deletion: let go, then the name opened again must still be it.
    arquivo.reset();
    DWORD codigo = ERROR_SUCCESS;
    const HandleArquivo nome = AbrirParaApagar(sCaminho, codigo);
    BY_HANDLE_FILE_INFORMATION agora{};
    return nome && ::GetFileInformationByHandle(nome.get(), &agora) && MesmoArquivo(nosso, agora) &&
           ApagarPeloHandle(nome.get()) == ERROR_SUCCESS;
}

bool RemoverPasta(const std::wstring& sPasta) noexcept {
    try {
        WIN32_FIND_DATAW dados{};
        const HANDLE busca = ::FindFirstFileW((sPasta + L"*").c_str(), &dados);
        if (busca != INVALID_HANDLE_VALUE) {
            do {
                if ((dados.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                    ApagarArquivo(sPasta + dados.cFileName);
            } while (::FindNextFileW(busca, &dados));
            ::FindClose(busca);
        }
        return ::RemoveDirectoryW(sPasta.c_str()) != FALSE;
    } catch (...) {
        return false;  // no memory for a name
    }
}

bool CriarDiretorio(const std::wstring& sCaminho) {
    return ::CreateDirectoryW(sCaminho.c_str(), /*lpSecurityAttributes*/ nullptr) != FALSE;
}

bool GarantirDiretorio(const std::wstring& sCaminho, SECURITY_ATTRIBUTES* atributos) {
    if (DiretorioExiste(sCaminho)) return false;
    const DWORD erro = ::CreateDirectoryW(sCaminho.c_str(), atributos) ? ERROR_SUCCESS : ::GetLastError();
    // Another process may have made it meanwhile: what counts is that it is a folder now.
    if (DiretorioExiste(sCaminho)) return erro == ERROR_SUCCESS;
    LancarErroWin32(L"criar a pasta " + sCaminho, erro == ERROR_SUCCESS ? ERROR_DIRECTORY : erro);
}

std::string LerBytes(const std::wstring& sCaminho, size_t maximo) {
    HandleArquivo arquivo(::CreateFileW(sCaminho.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        /*lpSecurityAttributes*/ nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, /*hTemplateFile*/ nullptr));
    if (!arquivo) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"abrir o arquivo " + sCaminho, erro);
    }
    return LerBytesAbertos(arquivo.get(), sCaminho, maximo);
}

std::string LerBytesAbertos(HANDLE arquivo, const std::wstring& sNome, size_t maximo) {
    const LARGE_INTEGER inicio{};
    if (!::SetFilePointerEx(arquivo, inicio, /*lpNewFilePointer*/ nullptr, FILE_BEGIN)) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"ler o arquivo " + sNome, erro);
    }
    std::string bytes;
    char bloco[8192];
    while (bytes.size() < maximo) {
        const DWORD pedir = static_cast<DWORD>(std::min(sizeof bloco, maximo - bytes.size()));
        DWORD lidos = 0;
        if (!::ReadFile(arquivo, bloco, pedir, &lidos, /*lpOverlapped*/ nullptr)) {
            const DWORD erro = ::GetLastError();
            LancarErroWin32(L"ler o arquivo " + sNome, erro);
        }
        if (lidos == 0) break;
        bytes.append(bloco, lidos);
    }
    return bytes;
}

HandleArquivo CriarArquivoNovo(const std::wstring& sCaminho, DWORD& codigo, DWORD acessoExtra) {
    // Another process may give the name a file again between the delete and the create:
    // a few rounds, then its code.
    for (int rodada = 0; rodada < 3; ++rodada) {
        if (HandleArquivo antigo = AbrirParaApagar(sCaminho, codigo)) {
            if (codigo = ApagarPeloHandle(antigo.get()); codigo != ERROR_SUCCESS) return {};
        } else if (codigo != ERROR_FILE_NOT_FOUND && codigo != ERROR_PATH_NOT_FOUND) {
            return {};
        }
        HandleArquivo novo(::CreateFileW(sCaminho.c_str(), GENERIC_READ | GENERIC_WRITE | acessoExtra,
                                         FILE_SHARE_READ,
                                         /*lpSecurityAttributes*/ nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                         /*hTemplateFile*/ nullptr));
        if (novo) return novo;
        codigo = ::GetLastError();
        if (codigo != ERROR_FILE_EXISTS && codigo != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

bool AcrescentarAoArquivo(const std::wstring& sCaminho, const std::string& bytes) {
    // The link itself is opened, never what it points to; a reparse point or a file with
    // another name elsewhere (a hard link someone planted) is not written.
    HandleArquivo arquivo(::CreateFileW(
        sCaminho.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
        /*lpSecurityAttributes*/ nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
        /*hTemplateFile*/ nullptr));
    if (!arquivo) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(arquivo.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        info.nNumberOfLinks != 1) {
        return false;
    }
    DWORD escritos = 0;
    return ::WriteFile(arquivo.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &escritos,
                       /*lpOverlapped*/ nullptr) != FALSE &&
           escritos == bytes.size();
}

bool RenomearArquivo(const std::wstring& sDe, const std::wstring& sPara) {
    return ::MoveFileExW(sDe.c_str(), sPara.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

unsigned long long EspacoLivre(const std::wstring& sPasta) {
    // A folder not made yet has the room of the nearest one above it.
    std::wstring sOnde = sPasta;
    while (!DiretorioExiste(sOnde)) {
        if (!sOnde.empty() && sOnde.back() == L'\\') sOnde.pop_back();
        const size_t barra = sOnde.find_last_of(L'\\');
        if (barra == std::wstring::npos) break;
        sOnde.resize(barra + 1);
    }
    ULARGE_INTEGER livres{};
    if (!::GetDiskFreeSpaceExW(sOnde.c_str(), &livres, /*lpTotalNumberOfBytes*/ nullptr,
                               /*lpTotalNumberOfFreeBytes*/ nullptr)) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"ler o espaço livre do disco de " + sOnde, erro);
    }
    return livres.QuadPart;
}

long long TamanhoArquivo(const std::wstring& sCaminho) {
    WIN32_FILE_ATTRIBUTE_DATA dados{};
    if (!::GetFileAttributesExW(sCaminho.c_str(), GetFileExInfoStandard, &dados)) return -1;
    return (static_cast<long long>(dados.nFileSizeHigh) << 32) | dados.nFileSizeLow;
}

void GravarAberto(HANDLE arquivo, const std::wstring& sNome, const void* bytes, DWORD n) {
    DWORD escritos = 0;
    if (!::WriteFile(arquivo, bytes, n, &escritos, /*lpOverlapped*/ nullptr) || escritos != n) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"gravar o arquivo " + sNome, erro == ERROR_SUCCESS ? ERROR_DISK_FULL : erro);
    }
}

void CopiarAberto(HANDLE origem, const std::wstring& sOrigem, HANDLE destino, const std::wstring& sDestino) {
    const unsigned long long tamanho = TamanhoAberto(origem, sOrigem);
    std::vector<char> bloco(256 * 1024);
    for (unsigned long long feito = 0; feito < tamanho;) {
        const DWORD n = static_cast<DWORD>(std::min<unsigned long long>(bloco.size(), tamanho - feito));
        if (!LerNaPosicao(origem, feito, bloco.data(), n)) {
            const DWORD erro = ::GetLastError();
            LancarErroWin32(L"ler o arquivo " + sOrigem, erro == ERROR_SUCCESS ? ERROR_HANDLE_EOF : erro);
        }
        GravarAberto(destino, sDestino, bloco.data(), n);
        feito += n;
    }
    if (!::FlushFileBuffers(destino)) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"gravar o arquivo " + sDestino, erro);
    }
}

void RenomearAberto(HANDLE arquivo, const std::wstring& sDe, const std::wstring& sPara) {
    // FILE_RENAME_INFO ends in the new name, which takes the place of its one-character array.
    std::vector<unsigned char> bloco(sizeof(FILE_RENAME_INFO) + (sPara.size() + 1) * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(bloco.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(sPara.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, sPara.c_str(), (sPara.size() + 1) * sizeof(wchar_t));
    if (!::SetFileInformationByHandle(arquivo, FileRenameInfo, info, static_cast<DWORD>(bloco.size()))) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"renomear " + sDe + L" para " + sPara, erro);
    }
}

bool MesmoConteudo(HANDLE arquivo1, const std::wstring& sNome1, HANDLE arquivo2, const std::wstring& sNome2) {
    const unsigned long long tamanho = TamanhoAberto(arquivo1, sNome1);
    if (tamanho != TamanhoAberto(arquivo2, sNome2)) return false;
    constexpr unsigned long long kBloco = 64 * 1024;
    std::vector<char> blocos[2] = {std::vector<char>(kBloco), std::vector<char>(kBloco)};
    const HANDLE arquivos[2] = {arquivo1, arquivo2};
    const std::wstring* nomes[2] = {&sNome1, &sNome2};
    for (unsigned long long offset = 0; offset < tamanho; offset += kBloco) {
        const size_t n = static_cast<size_t>(std::min(kBloco, tamanho - offset));
        for (int i = 0; i < 2; ++i) {
            if (!LerNaPosicao(arquivos[i], offset, blocos[i].data(), n)) {
                const DWORD erro = ::GetLastError();
                LancarErroWin32(L"ler o arquivo " + *nomes[i],
                                erro == ERROR_SUCCESS ? ERROR_HANDLE_EOF : erro);
            }
        }
        if (std::memcmp(blocos[0].data(), blocos[1].data(), n) != 0) return false;
    }
    return true;
}

bool MesmoConteudo(const std::wstring& sArquivo1, const std::wstring& sArquivo2) {
    HandleArquivo arquivos[2];
    const std::wstring* caminhos[2] = {&sArquivo1, &sArquivo2};
    for (int i = 0; i < 2; ++i) {
        arquivos[i].reset(::CreateFileW(caminhos[i]->c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        /*lpSecurityAttributes*/ nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, /*hTemplateFile*/ nullptr));
        if (!arquivos[i]) {
            const DWORD erro = ::GetLastError();
            LancarErroWin32(L"abrir o arquivo " + *caminhos[i], erro);
        }
    }
    return MesmoConteudo(arquivos[0].get(), sArquivo1, arquivos[1].get(), sArquivo2);
}

HandleArquivo SomenteLeitura(HandleArquivo escritor, const std::wstring& sCaminho) {
    // While the writer is open, a reader that shares writing (the writer's) but not
    // deletion; then the writer goes; then, by handle and not by path, the reader that
    // shares reading only; then the middle one goes.
    HandleArquivo meio(::ReOpenFile(escritor.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0));
    if (!meio) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"abrir para leitura o arquivo " + sCaminho, erro);
    }
    escritor.reset();
    HandleArquivo leitor(::ReOpenFile(meio.get(), GENERIC_READ, FILE_SHARE_READ, 0));
    if (!leitor) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"reter para leitura o arquivo " + sCaminho, erro);
    }
    return leitor;
}

bool LerNaPosicao(HANDLE hArquivo, unsigned long long offset, void* destino, size_t n) {
    auto* p = static_cast<unsigned char*>(destino);
    while (n > 0) {
        OVERLAPPED posicao{};
        posicao.Offset = static_cast<DWORD>(offset);
        posicao.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD pedido = n > 0x100000 ? 0x100000 : static_cast<DWORD>(n);
        DWORD lidos = 0;
        if (!::ReadFile(hArquivo, p, pedido, &lidos, &posicao) || lidos == 0) return false;
        p += lidos;
        offset += lidos;
        n -= lidos;
    }
    return true;
}

unsigned long long TamanhoAberto(HANDLE arquivo, const std::wstring& sCaminho) {
    LARGE_INTEGER tamanho{};
    if (!::GetFileSizeEx(arquivo, &tamanho)) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"ler o tamanho do arquivo " + sCaminho, erro);
    }
    return static_cast<unsigned long long>(tamanho.QuadPart);
}

}  // namespace plataforma
