// Reading update.ini or config.ini.
#include "update/uConfiguracoes.h"

#include "platform/sistema/Ascii.h"
#include "common/Funcoes.h"
#include "platform/sistema/Arquivos.h"
#include "update/uRegras.h"

namespace uConfiguracoes {

namespace {

// The older settings file: its name decides that FILE is not read.
bool FormaAntiga(const std::wstring& sIni) {
    // Both separators count, since Windows accepts a path such as C:/ZVR/config.ini too.
    const size_t barra = sIni.find_last_of(L"\\/");
    const std::wstring sNome = barra == std::wstring::npos ? sIni : sIni.substr(barra + 1);
    return ascii::Minusculas(sNome) == L"config.ini";
}

}  // namespace

// The name is appended as it is, so sDiretorio must end in a separator, as kDiretorioBase does.
std::wstring ArquivoEmVigor(const std::wstring& sDiretorio) {
    for (const wchar_t* sNome : {L"update.ini", L"config.ini"}) {
        if (plataforma::ArquivoExiste(sDiretorio + sNome)) return sDiretorio + sNome;
    }
    return {};
}

Configuracoes Ler(const std::wstring& sIni) {
    Configuracoes c;
    c.sIni = sIni;
    c.sHost = Funcoes::LerIni(sIni, L"UPDATE", L"HOST");
    c.sEndereco = c.sHost + L"/";
    c.sArquivo = FormaAntiga(sIni) ? L"Quarvo.exe" : Funcoes::LerIni(sIni, L"UPDATE", L"FILE");

    const std::wstring sValor = Funcoes::LerIni(sIni, L"UPDATE", L"TEMPO_LIMITE");
    // Without the key, limites keeps its defaults and there is nothing to warn about.
    if (sValor.empty()) return c;
    const std::uint32_t segundos = uRegras::TempoLimite(sValor);
    // 0 stands for a value that was not accepted; the defaults stay here too, but the text as
    // written goes into the warning.
    if (segundos == 0) {
        c.sAviso = L"TEMPO_LIMITE=" + sValor + L" ignorado (aceito: 1 a 3600 segundos)";
        return c;
    }
    // One setting replaces both limits. The highest value, 3600 seconds, makes 3,600,000 ms, well
    // within 32 bits.
    c.limites.conexaoMs = c.limites.semDadosMs = segundos * 1000;
    return c;
}

}  // namespace uConfiguracoes
