// The installer's own folder, over CreateDirectoryW, CreateHardLinkW and held handles.
#include "platform/sistema/PastaPrivada.h"

#include <windows.h>

#include <cstdint>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"

namespace plataforma {

namespace {

constexpr wchar_t kPrefixo[] = L"ZVRUpdate-";

std::wstring PastaTemporaria() {
    wchar_t sTemp[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, sTemp);
    if (n == 0 || n > MAX_PATH) LancarUltimoErro(L"ler a pasta temporária do usuário");
    return sTemp;
}

bool MesmoArquivo(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return ::GetFileInformationByHandle(a, &ia) && ::GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace

PastaPrivada PastaPrivada::Criar() {
    std::wstring sBase = PastaTemporaria();
    sBase += kPrefixo;
    sBase += Hexadecimal(::GetCurrentProcessId());
    sBase += L'-';
    PermissaoPropria permissao(/*soDoUsuario*/ true);
    // A new name each time; one that exists is never taken over.
    for (std::uint32_t tentativa = 0;; ++tentativa) {
        const std::wstring sPasta =
            sBase + Hexadecimal(static_cast<std::uint32_t>(::GetTickCount64()) + tentativa);
        if (!::CreateDirectoryW(sPasta.c_str(), permissao.Atributos())) {
            const DWORD erro = ::GetLastError();
            if (erro == ERROR_ALREADY_EXISTS && tentativa < 8) continue;
            LancarErroWin32(L"criar a pasta " + sPasta, erro);
        }
        PastaPrivada privada;
        privada.pasta_ = SegurarPasta(sPasta, /*seguirEnlace*/ false);
        if (privada.pasta_.enlace) LancarErroWin32(L"segurar a pasta " + sPasta, ERROR_CANT_ACCESS_FILE);
        return privada;
    }
}

HandleArquivo PastaPrivada::Colocar(HANDLE segurado, const std::wstring& sOrigem, const std::wstring& sNome,
                                    bool ligar) {
    const std::wstring sDestino = Caminho() + sNome;
    HandleArquivo colocado;
    try {
        if (ligar && ::CreateHardLinkW(sDestino.c_str(), sOrigem.c_str(), /*lpSecurityAttributes*/ nullptr)) {
            colocado.reset(::CreateFileW(sDestino.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
            if (!colocado) LancarUltimoErro(L"segurar o instalador na pasta de início");
            if (!MesmoArquivo(colocado.get(), segurado)) {
                LancarErroWin32(L"ligar o instalador à pasta de início", ERROR_CANT_ACCESS_FILE);
            }
            return colocado;
        }
        HandleArquivo copia(::CreateFileW(sDestino.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                          nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!copia) {
            const DWORD erro = ::GetLastError();
            LancarErroWin32(L"criar " + sDestino, erro);
        }
        colocado = std::move(copia);
        CopiarAberto(segurado, sOrigem, colocado.get(), sDestino);
        colocado = SomenteLeitura(std::move(colocado), sDestino);
        if (!MesmoConteudo(segurado, sOrigem, colocado.get(), sDestino)) {
            throw Falha(L"A cópia do instalador em " + sDestino + L" não confere com o instalador conferido");
        }
        return colocado;
    } catch (...) {
        Remover(std::move(colocado), sNome);
        throw;
    }
}

void PastaPrivada::Remover(HandleArquivo colocado, const std::wstring& sNome) noexcept {
    const std::wstring sPasta = Caminho();
    if (colocado) ApagarEste(std::move(colocado), sPasta + sNome);
    pasta_ = {};
    ::RemoveDirectoryW(sPasta.c_str());
}

int RemoverPastasPrivadasAntigas() noexcept {
    int removidas = 0;
    try {
        const std::wstring sTemp = PastaTemporaria();
        WIN32_FIND_DATAW achado{};
        const HANDLE busca = ::FindFirstFileW((sTemp + kPrefixo + L"*").c_str(), &achado);
        if (busca == INVALID_HANDLE_VALUE) return 0;
        do {
            // Only folders of ours; a link of that name is not followed.
            if ((achado.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                (achado.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                continue;
            }
            if (RemoverPasta(sTemp + achado.cFileName + L"\\")) ++removidas;
        } while (::FindNextFileW(busca, &achado));
        ::FindClose(busca);
    } catch (...) {
    }
    return removidas;
}

}  // namespace plataforma
