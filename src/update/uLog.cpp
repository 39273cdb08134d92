// The support log.
#include "update/uLog.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Enderecos.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"
#include "update/uRegras.h"

namespace uLog {

namespace {

std::wstring sPastaLog;

// Lines of a check that came before its folder existed (the first check makes it); they
// are written with the first line that can be.
std::vector<std::string> pendentes;
constexpr size_t kMaisPendentes = 50;

}  // namespace

void DefinirPasta(const std::wstring& sPasta) {
    sPastaLog = sPasta;
}

void Registrar(const std::wstring& sTexto) noexcept {
    try {
        SYSTEMTIME agora{};
        ::GetLocalTime(&agora);
        using plataforma::ComZeros;
        std::wstring sLinha = ComZeros(agora.wYear, 4) + L"-" + ComZeros(agora.wMonth, 2) + L"-" +
                              ComZeros(agora.wDay, 2) + L" " + ComZeros(agora.wHour, 2) + L":" +
                              ComZeros(agora.wMinute, 2) + L":" + ComZeros(agora.wSecond, 2) + L"." +
                              ComZeros(agora.wMilliseconds, 3) + L" " + sTexto;
        // One step, one line, nothing that a viewer would act on: the server's text may hold
        // line breaks, escapes and separators; all control characters are shown escaped. Every
        // account of the computer may read this file: no address's password reaches it.
        sLinha = uRegras::EscaparControles(plataforma::EnderecoParaMostrar(sLinha)) + L"\r\n";
        if (pendentes.size() < kMaisPendentes) pendentes.push_back(plataforma::TextoParaUtf8(sLinha));
        if (sPastaLog.empty() || !plataforma::DiretorioExiste(sPastaLog)) return;

        const std::wstring sArquivo = sPastaLog + L"ZVRUpdate.log";
        const long long tamanho = plataforma::TamanhoArquivo(sArquivo);
        if (tamanho >= 0 && static_cast<unsigned long long>(tamanho) >= kTamanhoMaximo) {
            plataforma::RenomearArquivo(sArquivo, sArquivo + L".1");
        }
        std::string bytes;
        for (const auto& linha : pendentes) bytes += linha;
        if (plataforma::AcrescentarAoArquivo(sArquivo, bytes)) pendentes.clear();
    } catch (...) {
        // Nothing to do: the update goes on without its log line.
    }
}

}  // namespace uLog
