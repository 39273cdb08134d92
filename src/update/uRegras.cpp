#include "update/uRegras.h"

#include <cstddef>
#include <utility>

#include "platform/sistema/Ascii.h"
#include "platform/sistema/Numeros.h"
#include "platform/transferencia/RespostaHttp.h"

namespace uRegras {

namespace {

constexpr char kCtrlZ = 26;

// Path separators, drive colons, wildcards, quotes, redirection and control characters.
bool CaractereProibido(wchar_t c) {
    constexpr std::wstring_view kProibidos = L"\\/:*?\"<>|";
    return c < 32 || c == 127 || kProibidos.find(c) != std::wstring_view::npos;
}

using ascii::ComecaCom;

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

bool CaminhoCabe(std::wstring_view sPasta, std::wstring_view sNome) {
    return sNome.size() <= kMaiorNome && sPasta.size() + sNome.size() <= kMaiorCaminho;
}

VersaoRecusada AvaliarVersao(std::wstring_view sVersao, std::wstring_view sNomeInstalador,
                             std::wstring_view sPasta) {
    if (!NomeArquivoSimples(sNomeInstalador)) return VersaoRecusada::Caracteres;
    if (sVersao.size() > kMaiorVersao) return VersaoRecusada::LongaDemais;
    if (!CaminhoCabe(sPasta, sNomeInstalador)) return VersaoRecusada::ProgramaLongo;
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

std::wstring CaracteresRecusados(std::wstring_view sNome) {
    std::wstring s;
    for (const wchar_t c : sNome)
        if (CaractereProibido(c) && s.find(c) == std::wstring::npos) s += c;
    return s;
}

std::uint32_t TempoLimite(std::wstring_view sValor) {
    // Four digits at most: nothing longer is in range, and the sum cannot overflow.
    if (sValor.empty() || sValor.size() > 4) return 0;
    std::uint32_t segundos = 0;
    for (const wchar_t c : sValor) {
        if (c < L'0' || c > L'9') return 0;
        segundos = segundos * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    return segundos <= kMaiorTempoLimite ? segundos : 0;
}

bool EnderecoHttp(std::wstring_view sUrl) {
    const plataforma::EsquemaWeb esquema = plataforma::Esquema(sUrl);
    if (esquema == plataforma::EsquemaWeb::Nenhum) return false;
    const std::size_t servidor = esquema == plataforma::EsquemaWeb::Https ? 8 : 7;  // after "://"
    return sUrl.size() > servidor && sUrl[servidor] != L'/';
}

bool LocalDownloadPermitido(std::wstring_view sLocal) {
    // Case aside, as the client lower-cases the location; nothing else is asked of it here.
    return plataforma::Esquema(sLocal) != plataforma::EsquemaWeb::Nenhum;
}

ConcordanciaVersao CompararVersaoInstalador(std::wstring_view sVersao, const VersaoDoInstalador& instalador) {
    if (!instalador.Existe()) return ConcordanciaVersao::SemRecurso;
    if (instalador.temProduto && ascii::Minusculas(sVersao) == ascii::Minusculas(instalador.sProduto))
        return ConcordanciaVersao::Concorda;
    if (!instalador.temFixa) return ConcordanciaVersao::Discorda;

    // The whole text a dotted number, after an optional "v": digits, and more digits after each
    // dot. Anything else ("2.5.1 beta", "2.5.") names no version of this resource.
    auto digito = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    std::size_t i = !sVersao.empty() && (sVersao[0] == L'v' || sVersao[0] == L'V') ? 1 : 0;
    if (i >= sVersao.size() || !digito(sVersao[i])) return ConcordanciaVersao::Discorda;
    unsigned long partes[4] = {};
    std::size_t n = 0;
    for (;;) {
        if (n == 4) return ConcordanciaVersao::Discorda;  // five parts never equal four
        unsigned long valor = 0;
        for (; i < sVersao.size() && digito(sVersao[i]); ++i) {
            valor = valor * 10 + static_cast<unsigned long>(sVersao[i] - L'0');
            if (valor > 0xFFFF) return ConcordanciaVersao::Discorda;  // no part of the resource holds it
        }
        partes[n++] = valor;
        if (i + 1 < sVersao.size() && sVersao[i] == L'.' && digito(sVersao[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    if (i != sVersao.size()) return ConcordanciaVersao::Discorda;
    for (std::size_t k = 0; k < 4; ++k)
        if (partes[k] != instalador.fixa[k]) return ConcordanciaVersao::Discorda;
    return ConcordanciaVersao::Concorda;
}

std::wstring DescreverVersaoInstalador(const VersaoDoInstalador& instalador) {
    if (!instalador.Existe()) return L"sem recurso de versão";
    std::wstring s;
    if (instalador.temFixa) {
        for (std::size_t k = 0; k < 4; ++k) {
            if (k > 0) s += L'.';
            s += plataforma::Decimal(instalador.fixa[k]);
        }
    }
    if (instalador.temProduto) {
        if (!s.empty()) s += L' ';
        s += L"(ProductVersion \"";
        s += EscaparControles(instalador.sProduto);
        s += L"\")";
    }
    return s;
}

namespace {

// Whether the character is written as an escape of its own.
bool Escapado(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool DigitoHex(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Whether the text at i reads as one of our escapes once a "\\" is put before it: "x" and
// two hex digits, "u" and four.
bool PareceEscape(std::wstring_view s, std::size_t i) {
    if (i >= s.size() || (s[i] != L'x' && s[i] != L'u')) return false;
    const std::size_t n = s[i] == L'x' ? 2 : 4;
    if (s.size() - i - 1 < n) return false;
    for (std::size_t k = 1; k <= n; ++k)
        if (!DigitoHex(s[i + k])) return false;
    return true;
}

}  // namespace

std::wstring EscaparControles(std::wstring_view sTexto) {
    auto hex = [](unsigned v) { return static_cast<wchar_t>(v < 10 ? L'0' + v : L'a' + v - 10); };
    std::wstring s;
    s.reserve(sTexto.size());
    for (std::size_t i = 0; i < sTexto.size(); ++i) {
        const wchar_t c = sTexto[i];
        const auto u = static_cast<unsigned>(c);
        if (c == L'\\') {
            // Doubled where it would be read as the start of an escape: before another "\\",
            // before an escape of ours, or before text that looks like one ("x0a", "u202e"), so
            // that a "\\x0a" that came as text never reads as an escaped line break. Elsewhere
            // (the folders of a path) it stays single.
            const bool dobrar = i + 1 < sTexto.size() && (sTexto[i + 1] == L'\\' || Escapado(sTexto[i + 1]) ||
                                                          PareceEscape(sTexto, i + 1));
            s += dobrar ? L"\\\\" : L"\\";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            s += L"\\x";
            s += hex((u >> 4) & 0xF);
            s += hex(u & 0xF);
        } else if (Escapado(c)) {
            // Line separators, and the bidirectional controls that would show the line's
            // text in another order than it has.
            s += L"\\u";
            for (int k = 12; k >= 0; k -= 4) s += hex((u >> k) & 0xF);
        } else {
            s += c;
        }
    }
    return s;
}

std::wstring NomeDaExclusao(std::wstring_view sDiretorio) {
    std::wstring sNome = ascii::Maiusculas(sDiretorio);
    for (wchar_t& c : sNome) {
        if (c == L'\\') c = L'/';
    }
    return L"Global\\ZVRUpdate " + sNome;
}

}  // namespace uRegras
