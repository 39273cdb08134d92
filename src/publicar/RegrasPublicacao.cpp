// The publisher's rules and their sentences.
#include "publicar/RegrasPublicacao.h"

#include "platform/Ascii.h"
#include "platform/Numeros.h"
#include "update/uRegras.h"

namespace publicar {

std::wstring Aspas(std::wstring_view s) {
    return L"\"" + std::wstring(s) + L"\"";
}

bool TemRotulo(std::wstring_view sLinha, std::wstring_view sRotulo) {
    return ascii::ComecaCom(sLinha, sRotulo);
}

VersaoPublicavel AvaliarVersaoPublicada(std::wstring_view sVersao, std::wstring_view sRadical,
                                        std::wstring_view sPastaCliente) {
    if (sVersao.empty()) return VersaoPublicavel::Vazia;
    if (sVersao.front() == L' ' || sVersao.back() == L' ') return VersaoPublicavel::Espacos;
    switch (uRegras::AvaliarVersao(sVersao, uRegras::NomeInstalador(sRadical, sVersao), sPastaCliente)) {
        case uRegras::VersaoRecusada::Caracteres:
            return VersaoPublicavel::Caracteres;
        case uRegras::VersaoRecusada::LongaDemais:
            return VersaoPublicavel::LongaDemais;
        case uRegras::VersaoRecusada::Nenhuma:
            break;
    }
    return ascii::SoAscii(sVersao) ? VersaoPublicavel::Aceita : VersaoPublicavel::ForaDoAscii;
}

UrlPublicavel AvaliarUrlPublicada(std::wstring_view sUrl) {
    if (!uRegras::EnderecoHttp(sUrl)) return UrlPublicavel::Esquema;
    constexpr std::wstring_view kProibidos = L" \"<>\\^`{|}?#";
    for (const wchar_t c : sUrl) {
        if (c < 32 || c >= 127 || kProibidos.find(c) != std::wstring_view::npos)
            return UrlPublicavel::Caracteres;
    }
    if (ascii::Minusculas(sUrl) != sUrl) return UrlPublicavel::Maiusculas;
    if (sUrl.find(uRegras::kInstaladorFixo) != std::wstring_view::npos) return UrlPublicavel::InstaladorFixo;
    return UrlPublicavel::Aceita;
}

std::wstring MotivoVersao(VersaoPublicavel v, std::wstring_view sVersao) {
    using plataforma::Decimal;
    switch (v) {
        case VersaoPublicavel::Vazia:
            return L"a versão está vazia: o cliente não ofereceria nada";
        case VersaoPublicavel::Espacos:
            return L"a versão " + Aspas(sVersao) +
                   L" tem espaço no início ou no fim, que o cliente levaria para o nome do instalador";
        case VersaoPublicavel::Caracteres:
            return L"a versão " + Aspas(sVersao) +
                   L" tem caracteres que o cliente recusa num nome de arquivo: " +
                   Aspas(uRegras::CaracteresRecusados(sVersao));
        case VersaoPublicavel::LongaDemais:
            return L"a versão tem " + Decimal(sVersao.size()) + L" caracteres; o cliente aceita até " +
                   Decimal(uRegras::kMaiorVersao);
        case VersaoPublicavel::ForaDoAscii:
            return L"a versão " + Aspas(sVersao) +
                   L" tem letras fora do ASCII, que cada Windows leria na sua própria página de código";
        case VersaoPublicavel::Aceita:
            break;
    }
    return {};
}

std::wstring MotivoUrl(UrlPublicavel u, std::wstring_view sUrl) {
    switch (u) {
        case UrlPublicavel::Esquema:
            return L"o endereço " + Aspas(sUrl) + L" não é http:// nem https:// seguido do servidor";
        case UrlPublicavel::Caracteres:
            return L"o endereço " + Aspas(sUrl) +
                   L" tem espaços, acentos, \"?\", \"#\" ou outros caracteres que não cabem no arquivo de versão";
        case UrlPublicavel::Maiusculas:
            return L"o endereço " + Aspas(sUrl) +
                   L" tem letras maiúsculas; o cliente o usa em minúsculas, então publique a pasta num endereço todo em minúsculas";
        case UrlPublicavel::InstaladorFixo:
            return L"o endereço " + Aspas(sUrl) +
                   L" contém \"update_qvo.exe\": o cliente o tomaria por um instalador fixo; esta ferramenta publica na pasta, com o nome da versão";
        case UrlPublicavel::Aceita:
            break;
    }
    return {};
}

std::string ConteudoArquivoVersao(std::wstring_view sUrl, std::wstring_view sVersao) {
    std::wstring s(uRegras::kRotuloUrl);
    s += sUrl;
    s += L"\r\n";
    s += uRegras::kRotuloVersao;
    s += sVersao;
    s += L"\r\n";
    std::string bytes;
    for (const wchar_t c : s) bytes.push_back(c < 128 ? static_cast<char>(c) : '?');
    return bytes;
}

}  // namespace publicar
