// The publisher's rules and their sentences.
#include "publicar/RegrasPublicacao.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/sistema/Ascii.h"
#include "platform/sistema/Numeros.h"
#include "update/uRegras.h"

namespace publicar {

// Quotes inside the text are not escaped, so the result suits messages only; ConferirNomes builds
// its command line with ArgumentoDeComando instead.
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
        case uRegras::VersaoRecusada::ProgramaLongo:
            return VersaoPublicavel::ProgramaLongo;
        case uRegras::VersaoRecusada::Nenhuma:
            break;
    }
    return ascii::SoAscii(sVersao) ? VersaoPublicavel::Aceita : VersaoPublicavel::ForaDoAscii;
}

UrlPublicavel AvaliarUrlPublicada(std::wstring_view sUrl) {
    if (!uRegras::EnderecoHttp(sUrl)) return UrlPublicavel::Esquema;
    constexpr std::wstring_view kProibidos = L" \"<>\\^`{|}?#";
    for (const wchar_t c : sUrl) {
        // "%" is not in the list, so "%20" passes; an escape with capital hex digits, such as
        // "%C3", gets through here but is refused below as Maiusculas.
        if (c < 32 || c >= 127 || kProibidos.find(c) != std::wstring_view::npos)
            return UrlPublicavel::Caracteres;
    }
    if (ascii::Minusculas(sUrl) != sUrl) return UrlPublicavel::Maiusculas;
    // A match anywhere counts, even as a folder name in the middle of the address.
    if (sUrl.find(uRegras::kInstaladorFixo) != std::wstring_view::npos) return UrlPublicavel::InstaladorFixo;
    return UrlPublicavel::Aceita;
}

ProgramaPublicavel AvaliarProgramaPublicado(std::wstring_view sPrograma) {
    if (sPrograma.empty()) return ProgramaPublicavel::Vazio;
    if (sPrograma.front() == L' ' || sPrograma.back() == L' ') return ProgramaPublicavel::Espacos;
    if (!uRegras::NomeArquivoSimples(sPrograma)) return ProgramaPublicavel::Caracteres;
    // Then the stem the client keeps (Radical) is the name and its dot: "Quarvo." of "Quarvo.exe".
    constexpr std::wstring_view kExe = L".exe";
    if (sPrograma.size() <= kExe.size() ||
        !ascii::ComecaCom(sPrograma.substr(sPrograma.size() - kExe.size()), kExe))
        return ProgramaPublicavel::SemExe;
    return ascii::SoAscii(sPrograma) ? ProgramaPublicavel::Aceito : ProgramaPublicavel::ForaDoAscii;
}

namespace {

// One part of a version ("12b"): its number without leading zeros, and the rest.
struct ParteVersao {
    // A view into the caller's text, valid only while that text lives; sResto owns its characters
    // because it is a lower-cased copy.
    std::wstring_view sNumero;
    std::wstring sResto;
};

// "007B" gives "7" and "b". "0", "000" and an empty part all give an empty number, so they compare
// as equal.
ParteVersao Parte(std::wstring_view sParte) {
    std::size_t fim = 0;
    while (fim < sParte.size() && sParte[fim] >= L'0' && sParte[fim] <= L'9') ++fim;
    std::wstring_view sNumero = sParte.substr(0, fim);
    while (!sNumero.empty() && sNumero.front() == L'0') sNumero.remove_prefix(1);
    return {sNumero, ascii::Minusculas(sParte.substr(fim))};
}

// The next part of sVersao from i on, and i moved past its dot.
std::wstring_view ProximaParte(std::wstring_view sVersao, std::size_t& i) {
    // A version that has run out yields empty parts, which count as zero: "1.2" equals "1.2.0".
    if (i >= sVersao.size()) return {};
    std::size_t fim = sVersao.find(L'.', i);
    if (fim == std::wstring_view::npos) fim = sVersao.size();
    const std::wstring_view sParte = sVersao.substr(i, fim - i);
    // Without another dot this lands one past the size, which the test above and the loop in
    // CompararVersoes both take as the end.
    i = fim + 1;
    return sParte;
}

int Sinal(int n) {
    return (n > 0) - (n < 0);
}

}  // namespace

// Returns -1, 0 or 1. "1.10" against "1.9": the first parts tie, then "10" has more digits than
// "9", so the result is 1. With equal numbers the rest decides as text, so "12b" ranks above "12".
int CompararVersoes(std::wstring_view a, std::wstring_view b) {
    std::size_t ia = 0, ib = 0;
    // Runs until both are used up, so an extra part still counts: "1.2.1" is higher than "1.2".
    while (ia < a.size() || ib < b.size()) {
        const ParteVersao pa = Parte(ProximaParte(a, ia));
        const ParteVersao pb = Parte(ProximaParte(b, ib));
        // Numbers of any length: the longer is the larger, else digit by digit.
        if (pa.sNumero.size() != pb.sNumero.size()) return pa.sNumero.size() < pb.sNumero.size() ? -1 : 1;
        // With equal lengths and only digits, text order is numeric order.
        if (const int n = pa.sNumero.compare(pb.sNumero); n != 0) return Sinal(n);
        if (const int n = pa.sResto.compare(pb.sResto); n != 0) return Sinal(n);
    }
    return 0;
}

// Counts insertions, deletions, replacements and swaps of two neighbouring characters, each
// costing 1. Case matters.
std::size_t DistanciaEdicao(std::wstring_view a, std::wstring_view b) {
    // Three rows of the usual table: two back for a swap, one back, this one.
    std::vector<std::size_t> anterior2(b.size() + 1), anterior(b.size() + 1), atual(b.size() + 1);
    // Row zero: making the first j characters of b out of nothing takes j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) anterior[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        atual[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t custo = a[i - 1] == b[j - 1] ? 0 : 1;
            // In order: drop a character of a, insert one of b, or match or replace.
            atual[j] = std::min({anterior[j] + 1, atual[j - 1] + 1, anterior[j - 1] + custo});
            // For "ab" and "ba" the line above gives 2 in the last cell; the swap takes
            // anterior2[0] + 1 = 1. The i > 1 test also keeps anterior2 from being read before it
            // holds a real row.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                atual[j] = std::min(atual[j], anterior2[j - 2] + 1);
        }
        // The order matters: the previous row moves two back before this one takes its place. The
        // oldest row becomes scratch space and is fully overwritten next time.
        std::swap(anterior2, anterior);
        std::swap(anterior, atual);
    }
    // The last swap left the final row in anterior. With a empty the loop never ran, and row zero
    // gives b.size().
    return anterior[b.size()];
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
        case VersaoPublicavel::ProgramaLongo:
            return L"com o nome do programa (FILE), o caminho do instalador no cliente passaria de " +
                   Decimal(uRegras::kMaiorCaminho) +
                   L" caracteres; o cliente diria que o nome do programa nas configurações é longo demais";
        case VersaoPublicavel::ForaDoAscii:
            return L"a versão " + Aspas(sVersao) +
                   L" tem letras fora do ASCII, que cada Windows leria na sua própria página de código";
        case VersaoPublicavel::Aceita:
            break;
    }
    return {};
}

// Takes the verdict instead of judging sUrl, so ConferirNomes can judge the address without its
// trailing "/" and still quote it as typed.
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

// Unlike the two above, this judges the name itself, and ConferirNomes takes an empty sentence as
// acceptance. A new refusal value therefore needs its own case here, or it would fall through and
// be accepted.
std::wstring MotivoPrograma(std::wstring_view sPrograma) {
    switch (AvaliarProgramaPublicado(sPrograma)) {
        case ProgramaPublicavel::Vazio:
            return L"--programa está vazio: dê o nome do programa atualizado, como Quarvo.exe";
        case ProgramaPublicavel::Espacos:
            return L"o nome do programa " + Aspas(sPrograma) +
                   L" tem espaço no início ou no fim, que o cliente tira do FILE do update.ini";
        case ProgramaPublicavel::Caracteres:
            return L"--programa deve ser só o nome do programa, como Quarvo.exe: " + Aspas(sPrograma) +
                   L" tem " + Aspas(uRegras::CaracteresRecusados(sPrograma));
        case ProgramaPublicavel::SemExe:
            return L"o nome do programa " + Aspas(sPrograma) +
                   L" não termina em .exe: o cliente tira os três últimos caracteres do nome e pediria o arquivo "
                   L"de versão " +
                   Aspas(uRegras::NomeArquivoVersao(sPrograma)) + L"; dê o nome com .exe, como Quarvo.exe";
        case ProgramaPublicavel::ForaDoAscii:
            return L"o nome do programa " + Aspas(sPrograma) +
                   L" tem letras fora do ASCII, que cada Windows leria na sua própria página de código: os "
                   L"clientes pediriam os arquivos com outros bytes";
        case ProgramaPublicavel::Aceito:
            break;
    }
    return {};
}

// ConferirArquivoDeVersao parses this text back before anything is written, so a change to the
// labels or line order must still match uRegras::LerOferta.
std::string ConteudoArquivoVersao(std::wstring_view sUrl, std::wstring_view sVersao) {
    std::wstring s(uRegras::kRotuloUrl);
    s += sUrl;
    s += L"\r\n";
    s += uRegras::kRotuloVersao;
    s += sVersao;
    s += L"\r\n";
    std::string bytes;
    // One byte per character. A "?" from a character beyond ASCII would make that read-back differ
    // from the requested version or address and stop the publish.
    for (const wchar_t c : s) bytes.push_back(c < 128 ? static_cast<char>(c) : '?');
    return bytes;
}

}  // namespace publicar
