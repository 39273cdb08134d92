#include "update/uRegras.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "common/Ascii.h"

namespace uRegras {

namespace {

// A location that already names this fixed installer is the download URL itself.
constexpr std::wstring_view kInstaladorFixo = L"update_qvo.exe";

constexpr char kCtrlZ = 26;

// Path separators, drive colons, wildcards, quotes, redirection and control characters.
bool CaractereProibido(wchar_t c) {
    constexpr std::wstring_view kProibidos = L"\\/:*?\"<>|";
    return c < 32 || c == 127 || kProibidos.find(c) != std::wstring_view::npos;
}

bool ComecaCom(std::wstring_view sTexto, std::wstring_view sInicio) {
    return sTexto.size() >= sInicio.size() &&
           ascii::Minusculas(sTexto.substr(0, sInicio.size())) == ascii::Minusculas(sInicio);
}

bool SoAscii(std::wstring_view sTexto) {
    for (const wchar_t c : sTexto)
        if (c > 127) return false;
    return true;
}

// Drops the first n characters; shorter texts give the empty text.
std::wstring SemInicio(std::wstring_view sTexto, std::size_t n) {
    if (sTexto.size() <= n) return {};
    return std::wstring(sTexto.substr(n));
}

}  // namespace

std::wstring Radical(std::wstring_view sNome) {
    if (sNome.size() <= 3) return {};
    return std::wstring(sNome.substr(0, sNome.size() - 3));
}

std::wstring NomeArquivoVersao(std::wstring_view sArquivo) {
    return ascii::Minusculas(Radical(sArquivo)) + L"ver";
}

LinhasVersao PrimeirasDuasLinhas(std::string_view bytes) {
    // Ctrl-Z is the old DOS end-of-file mark: nothing after it is text.
    if (const auto fim = bytes.find(kCtrlZ); fim != std::string_view::npos) bytes = bytes.substr(0, fim);

    LinhasVersao linhas;
    std::string* linha = &linhas.sLinha1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            if (linha == &linhas.sLinha2) break;
            linha = &linhas.sLinha2;
        } else if (c != '\r') {
            // A CR only matters as part of CR LF; alone it is simply left out.
            linha->push_back(c);
        }
    }
    return linhas;
}

std::wstring LocalDownload(std::wstring_view sLinha1) {
    return ascii::Minusculas(SemInicio(sLinha1, 4));
}

std::wstring TextoVersao(std::wstring_view sLinha2) {
    return SemInicio(sLinha2, 7);
}

std::wstring NomeInstalador(std::wstring_view sRadical, std::wstring_view sVersao) {
    std::wstring s(sRadical);
    s += sVersao;
    for (wchar_t& c : s)
        if (c == L'.') c = L'_';
    s += L".exe";
    return ascii::Minusculas(s);
}

std::wstring UrlInstalador(std::wstring_view sLocal, std::wstring_view sNomeInstalador) {
    if (sLocal.find(kInstaladorFixo) != std::wstring_view::npos) return std::wstring(sLocal);
    std::wstring s(sLocal);
    s += L'/';
    s += sNomeInstalador;
    return s;
}

bool NomeArquivoSimples(std::wstring_view sNome) {
    if (sNome.empty() || sNome == L"." || sNome == L"..") return false;
    for (const wchar_t c : sNome) {
        if (CaractereProibido(c)) return false;
    }
    return true;
}

VersaoRecusada AvaliarVersao(std::wstring_view sVersao, std::wstring_view sNomeInstalador,
                             std::wstring_view sPasta) {
    if (!NomeArquivoSimples(sNomeInstalador)) return VersaoRecusada::Caracteres;
    if (sVersao.size() > kMaiorVersao || sPasta.size() + sNomeInstalador.size() > kMaiorCaminho)
        return VersaoRecusada::LongaDemais;
    return VersaoRecusada::Nenhuma;
}

OfertaVersao LerOferta(std::wstring sLinha1, std::wstring sLinha2, std::wstring_view sRadical) {
    OfertaVersao oferta;
    oferta.sLocal = LocalDownload(sLinha1);
    oferta.sVersao = TextoVersao(sLinha2);
    oferta.sNomeInstalador = NomeInstalador(sRadical, oferta.sVersao);
    oferta.sUrlInstalador = UrlInstalador(oferta.sLocal, oferta.sNomeInstalador);
    oferta.sLinha1 = std::move(sLinha1);
    oferta.sLinha2 = std::move(sLinha2);
    return oferta;
}

bool TemRotulo(std::wstring_view sLinha, std::wstring_view sRotulo) {
    return ComecaCom(sLinha, sRotulo);
}

std::wstring CaracteresRecusados(std::wstring_view sNome) {
    std::wstring s;
    for (const wchar_t c : sNome)
        if (CaractereProibido(c) && s.find(c) == std::wstring::npos) s += c;
    return s;
}

VersaoPublicavel AvaliarVersaoPublicada(std::wstring_view sVersao, std::wstring_view sRadical,
                                        std::wstring_view sPastaCliente) {
    if (sVersao.empty()) return VersaoPublicavel::Vazia;
    if (sVersao.front() == L' ' || sVersao.back() == L' ') return VersaoPublicavel::Espacos;
    switch (AvaliarVersao(sVersao, NomeInstalador(sRadical, sVersao), sPastaCliente)) {
        case VersaoRecusada::Caracteres:
            return VersaoPublicavel::Caracteres;
        case VersaoRecusada::LongaDemais:
            return VersaoPublicavel::LongaDemais;
        case VersaoRecusada::Nenhuma:
            break;
    }
    return SoAscii(sVersao) ? VersaoPublicavel::Aceita : VersaoPublicavel::ForaDoAscii;
}

bool EnderecoHttp(std::wstring_view sUrl) {
    for (const std::wstring_view sEsquema : {std::wstring_view(L"http://"), std::wstring_view(L"https://")}) {
        if (ComecaCom(sUrl, sEsquema)) return sUrl.size() > sEsquema.size() && sUrl[sEsquema.size()] != L'/';
    }
    return false;
}

UrlPublicavel AvaliarUrlPublicada(std::wstring_view sUrl) {
    if (!EnderecoHttp(sUrl)) return UrlPublicavel::Esquema;
    constexpr std::wstring_view kProibidos = L" \"<>\\^`{|}?#";
    for (const wchar_t c : sUrl) {
        if (c < 32 || c >= 127 || kProibidos.find(c) != std::wstring_view::npos)
            return UrlPublicavel::Caracteres;
    }
    if (ascii::Minusculas(sUrl) != sUrl) return UrlPublicavel::Maiusculas;
    if (sUrl.find(kInstaladorFixo) != std::wstring_view::npos) return UrlPublicavel::InstaladorFixo;
    return UrlPublicavel::Aceita;
}

ProgramaPublicavel AvaliarProgramaPublicado(std::wstring_view sPrograma) {
    if (sPrograma.empty()) return ProgramaPublicavel::Vazio;
    if (sPrograma.front() == L' ' || sPrograma.back() == L' ') return ProgramaPublicavel::Espacos;
    if (!NomeArquivoSimples(sPrograma)) return ProgramaPublicavel::Caracteres;
    // Then the stem the client keeps (Radical) is the name and its dot: "Quarvo." of "Quarvo.exe".
    constexpr std::wstring_view kExe = L".exe";
    if (sPrograma.size() <= kExe.size() || !ComecaCom(sPrograma.substr(sPrograma.size() - kExe.size()), kExe))
        return ProgramaPublicavel::SemExe;
    return SoAscii(sPrograma) ? ProgramaPublicavel::Aceito : ProgramaPublicavel::ForaDoAscii;
}

namespace {

// One part of a version ("12b"): its number without leading zeros, and the rest.
struct ParteVersao {
    std::wstring_view sNumero;
    std::wstring sResto;
};

ParteVersao Parte(std::wstring_view sParte) {
    std::size_t fim = 0;
    while (fim < sParte.size() && sParte[fim] >= L'0' && sParte[fim] <= L'9') ++fim;
    std::wstring_view sNumero = sParte.substr(0, fim);
    while (!sNumero.empty() && sNumero.front() == L'0') sNumero.remove_prefix(1);
    return {sNumero, ascii::Minusculas(sParte.substr(fim))};
}

// The next part of sVersao from i on, and i moved past its dot.
std::wstring_view ProximaParte(std::wstring_view sVersao, std::size_t& i) {
    if (i >= sVersao.size()) return {};
    std::size_t fim = sVersao.find(L'.', i);
    if (fim == std::wstring_view::npos) fim = sVersao.size();
    const std::wstring_view sParte = sVersao.substr(i, fim - i);
    i = fim + 1;
    return sParte;
}

int Sinal(int n) {
    return (n > 0) - (n < 0);
}

}  // namespace

int CompararVersoes(std::wstring_view a, std::wstring_view b) {
    std::size_t ia = 0, ib = 0;
    while (ia < a.size() || ib < b.size()) {
        const ParteVersao pa = Parte(ProximaParte(a, ia));
        const ParteVersao pb = Parte(ProximaParte(b, ib));
        // Numbers of any length: the longer is the larger, else digit by digit.
        if (pa.sNumero.size() != pb.sNumero.size()) return pa.sNumero.size() < pb.sNumero.size() ? -1 : 1;
        if (const int n = pa.sNumero.compare(pb.sNumero); n != 0) return Sinal(n);
        if (const int n = pa.sResto.compare(pb.sResto); n != 0) return Sinal(n);
    }
    return 0;
}

std::size_t DistanciaEdicao(std::wstring_view a, std::wstring_view b) {
    // Three rows of the usual table: two back for a swap, one back, this one.
    std::vector<std::size_t> anterior2(b.size() + 1), anterior(b.size() + 1), atual(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) anterior[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        atual[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t custo = a[i - 1] == b[j - 1] ? 0 : 1;
            atual[j] = std::min({anterior[j] + 1, atual[j - 1] + 1, anterior[j - 1] + custo});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                atual[j] = std::min(atual[j], anterior2[j - 2] + 1);
        }
        std::swap(anterior2, anterior);
        std::swap(anterior, atual);
    }
    return anterior[b.size()];
}

std::string ConteudoArquivoVersao(std::wstring_view sUrl, std::wstring_view sVersao) {
    std::wstring s(kRotuloUrl);
    s += sUrl;
    s += L"\r\n";
    s += kRotuloVersao;
    s += sVersao;
    s += L"\r\n";
    std::string bytes;
    for (const wchar_t c : s) bytes.push_back(c < 128 ? static_cast<char>(c) : '?');
    return bytes;
}

bool RespostaHtml(std::wstring_view sTipo, std::string_view inicio) {
    const std::wstring sTipoMinusculo = ascii::Minusculas(sTipo);
    if (sTipoMinusculo.rfind(L"text/html", 0) == 0 || sTipoMinusculo.rfind(L"application/xhtml", 0) == 0)
        return true;
    // A byte-order mark and blank space may come before the markup.
    if (inicio.rfind("\xEF\xBB\xBF", 0) == 0) inicio.remove_prefix(3);
    while (!inicio.empty() && (inicio.front() == ' ' || inicio.front() == '\t' || inicio.front() == '\r' ||
                               inicio.front() == '\n'))
        inicio.remove_prefix(1);
    std::wstring sInicio;
    for (std::size_t i = 0; i < inicio.size() && i < 15; ++i)
        sInicio += static_cast<wchar_t>(static_cast<unsigned char>(inicio[i]));
    return ComecaCom(sInicio, L"<!doctype html") || ComecaCom(sInicio, L"<html") ||
           ComecaCom(sInicio, L"<head") || ComecaCom(sInicio, L"<body");
}

}  // namespace uRegras
