// The verdict on each try of a transfer, and the decision that follows it; the clock of
// a try's wait; the rule of what is a web page.
#include "platform/transferencia/RespostaHttp.h"

#include <algorithm>
#include <cstdint>

#include "platform/sistema/Ascii.h"
#include "platform/sistema/Numeros.h"
#include "platform/transferencia/LimitesDownload.h"

namespace plataforma {

namespace {

// Only spaces and tabs go, at both ends. The result is a view into the caller's characters, so
// that text must outlive it; a string of nothing but blanks comes back empty.
std::wstring_view Aparado(std::wstring_view s) {
    while (!s.empty() && (s.front() == L' ' || s.front() == L'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t')) s.remove_suffix(1);
    return s;
}

// A decimal count; -1 for anything else (signs, spaces inside, overflow).
long long Numero(std::wstring_view s) {
    // Eighteen digits at most: the largest, 999999999999999999, still fits a long long, so the sum
    // below cannot overflow. Leading zeros count towards the eighteen.
    if (s.empty() || s.size() > 18) return -1;
    long long n = 0;
    for (const wchar_t c : s) {
        if (c < L'0' || c > L'9') return -1;
        n = n * 10 + (c - L'0');
    }
    return n;
}

// A failing HRESULT is negative as a signed number; the cast keeps its bits, so 0x800C0005 is
// handed over as that same unsigned value.
std::wstring Hex(std::int32_t hr) {
    return Hexadecimal(static_cast<std::uint32_t>(hr));
}

// Case matters here (an ETag's "W/"), or the text was lower-cased first.
bool ComecaExatamenteCom(std::wstring_view s, std::wstring_view sInicio) {
    // substr stops at the end of a shorter s, which then simply compares unequal.
    return s.substr(0, sInicio.size()) == sInicio;
}

// "bytes inicio-fim/total"; anything else leaves the fields at -1.
void LerIntervalo(std::wstring_view valor, CabecalhosHttp& c) {
    // v and the pieces cut from it look into this lower-cased copy, so it has to live until the
    // function ends.
    const std::wstring sValor = ascii::Minusculas(valor);
    std::wstring_view v = sValor;
    if (!ComecaExatamenteCom(v, L"bytes ")) return;
    v = Aparado(v.substr(6));
    const size_t traco = v.find(L'-');
    const size_t barra = v.find(L'/');
    if (traco == std::wstring_view::npos || barra == std::wstring_view::npos || traco > barra) return;
    const long long inicio = Numero(Aparado(v.substr(0, traco)));
    const long long fim = Numero(Aparado(v.substr(traco + 1, barra - traco - 1)));
    // Testing fim < inicio also refuses an unreadable end: it is -1, and inicio is known to be 0
    // or more by then.
    if (inicio < 0 || fim < inicio) return;
    c.intervaloInicio = inicio;
    c.intervaloFim = fim;
    // "bytes 600-999/1000" gives 600, 999 and 1000. A total of "*" gives -1 while the start and
    // end are kept; AvaliarResposta does not append such a part.
    c.intervaloTotal = Numero(Aparado(v.substr(barra + 1)));
}

// A failed call that may succeed a moment later: the connection could not be made, was
// reset or timed out, the server could not be found (a mobile link losing its DNS).
// The transfer errors we know by name: whether they may pass (tried again) and, where the
// user of the doctor can act on it, what they mean.
struct FalhaConhecida {
    // Unsigned, because codes from 0x80000000 up do not fit an int32_t and could not be written as
    // they are in the table.
    std::uint32_t hr;
    bool passageira;
    const wchar_t* sExplicacao;  // nullptr: nothing to add to the system's text
};
constexpr wchar_t kSemConexao[] =
    L"não foi possível conectar ao servidor (fora do ar, porta errada ou bloqueado?)";
constexpr FalhaConhecida kFalhasConhecidas[] = {
    {0x800C0002, false, L"o endereço não é válido"},  // INET_E_INVALID_URL
    {0x800C0004, true, kSemConexao},                  // INET_E_CANNOT_CONNECT
    {0x800C0005, true,
     L"o servidor não foi encontrado (nome ou endereço errado?)"},  // INET_E_RESOURCE_NOT_FOUND
    {0x800C0007, true, nullptr},                                    // INET_E_DATA_NOT_AVAILABLE
    {0x800C0008, true, kSemConexao},                                // INET_E_DOWNLOAD_FAILURE
    {0x800C000B, true, nullptr},                                    // INET_E_CONNECTION_TIMEOUT
    {0x800C0019, false,                                             // INET_E_INVALID_CERTIFICATE
     L"o certificado HTTPS do servidor foi recusado: emitido para outro nome, vencido ou de uma autoridade em que "
     L"este computador não confia"},
    {0x80072EE2, true, nullptr},  // ERROR_INTERNET_TIMEOUT
    {0x80072EFD, true, nullptr},  // ERROR_INTERNET_CANNOT_CONNECT
    {0x80072EFE, true, nullptr},  // ERROR_INTERNET_CONNECTION_ABORTED
    {0x80072EFF, true, nullptr},  // ERROR_INTERNET_CONNECTION_RESET
    {0x80072F78, true, nullptr},  // ERROR_HTTP_INVALID_SERVER_RESPONSE
    {0x80072745, true, nullptr},  // WSAECONNABORTED
    {0x80072746, true, nullptr},  // WSAECONNRESET
    {0x8007274C, true, nullptr},  // WSAETIMEDOUT
    {0x8007274D, true, nullptr},  // WSAECONNREFUSED
};

// The pointer leads into the constant table, so it stays valid; nullptr means the code is not
// listed.
const FalhaConhecida* Conhecida(std::int32_t hr) {
    for (const FalhaConhecida& f : kFalhasConhecidas) {
        if (f.hr == static_cast<std::uint32_t>(hr)) return &f;
    }
    return nullptr;
}

// A verdict built from a text alone keeps passageira false, so a reason ends the tries unless it
// is explicitly marked as passing.
struct Veredito {
    std::wstring sMotivo;  // empty: the try brought the whole resource
    bool passageira = false;
};

// A try stopped before its end: why, whatever urlmon answered afterwards.
std::wstring MotivoDaInterrupcao(const Transferencia& t) {
    const std::wstring sSegundos = Decimal(t.limiteSegundos);
    switch (t.interrupcao) {
        case Interrupcao::Cancelada:
            return L"o download foi cancelado";
        case Interrupcao::SemResposta:
            return L"o servidor não respondeu em " + sSegundos + L" s";
        case Interrupcao::SemDados:
            return L"nenhum dado chegou em " + sSegundos + L" s";
        case Interrupcao::GrandeDemais:
            return L"o arquivo passa do limite de " + Decimal(t.limiteBytes) + L" bytes";
        case Interrupcao::FalhaAoGravar: {
            std::wstring s = L"não foi possível gravar o arquivo: " + t.sErroDeGravacao;
            if (t.espacoNecessario > 0) {
                s += L"; a resposta anunciou " + Decimal(t.espacoNecessario) + L" bytes e o disco tem " +
                     Decimal(t.espacoLivre) + L" livres";
            }
            if (t.codigoDeGravacao != 0) s += L" (código " + Decimal(t.codigoDeGravacao) + L")";
            return s;
        }
        case Interrupcao::ContinuacaoRecusada: {
            if (t.inicio == 0) {
                return L"o servidor respondeu com uma parte do arquivo (HTTP " + Decimal(t.statusHttp) +
                       L") a um pedido do arquivo inteiro";
            }
            std::wstring s = L"a resposta ao pedido do restante (do byte " + Decimal(t.inicio) +
                             L" em diante) não continua o arquivo: HTTP " + Decimal(t.statusHttp);
            if (t.cabecalhos.intervaloInicio >= 0) {
                s += L", Content-Range do byte " + Decimal(t.cabecalhos.intervaloInicio) + L" de " +
                     (t.cabecalhos.intervaloTotal >= 0 ? Decimal(t.cabecalhos.intervaloTotal)
                                                       : std::wstring(L"um total não informado"));
            }
            return s;
        }
        case Interrupcao::RedirecionadoSemHttps:
            return L"o endereço HTTPS foi redirecionado para fora do HTTPS";
        case Interrupcao::RedirecionadoForaDaWeb:
            return L"o endereço foi redirecionado para algo que não é um endereço http:// ou https://";
        case Interrupcao::AlemDoAnunciado:
            return L"o servidor mandou mais que os " + Decimal(t.anunciados) + L" bytes que anunciou";
        case Interrupcao::Lenta:
            return L"chegou menos de " + Decimal(kPisoBytesPorSegundo / 1024) + L" KiB/s em " + sSegundos +
                   L" s";
        case Interrupcao::ForaDoPrazo:
            return L"o download passou do prazo de " + sSegundos + L" s";
        case Interrupcao::Nenhuma:
            break;
    }
    return {};
}

// The download call failed (t.hr < 0).
Veredito JulgarChamada(const Transferencia& t) {
    if (t.problemaDeCertificado == kCertificadoForaDaData) {
        return {L"o certificado HTTPS do servidor não vale na data deste computador (problema " +
                Decimal(t.problemaDeCertificado) + L", código " + Hex(t.hr) + L")"};
    }
    return {(t.sTextoDoSistema.empty() ? std::wstring(L"falha na transferência") : t.sTextoDoSistema) +
                L" (código " + Hex(t.hr) + L")",
            FalhaPassageira(t.hr)};
}

// urlmon reports success for an error page and for a body cut short: both are told from
// what the transfer saw. First the answer's status and type.
Veredito JulgarResposta(const Transferencia& t) {
    if (t.statusHttp == 407) return {L"o proxy da rede pede usuário e senha (HTTP 407)"};
    if (t.statusHttp == 401) return {L"o servidor pede usuário e senha ou os recusou (HTTP 401)"};
    if (t.statusHttp == 403) return {L"o servidor recusou o acesso (HTTP 403)"};
    if (t.statusHttp >= 400 || t.continuacao == Continuacao::Ignorar) {
        return {L"o servidor respondeu com o código HTTP " + Decimal(t.statusHttp),
                StatusPassageiro(t.statusHttp)};
    }
    if (t.statusHttp >= 200 && t.statusHttp < 300 && TipoHtml(t.cabecalhos.sTipo)) {
        return {L"o servidor respondeu com uma página da web (" + t.cabecalhos.sTipo +
                L") em vez do arquivo; a rede pode estar pedindo que se entre nela pelo navegador"};
    }
    return {};
}

// Then what was written: whole, of the length announced, within the limit.
Veredito JulgarArquivo(const Transferencia& t) {
    if (t.anunciados > 0 && t.recebidos < t.anunciados) {
        return {L"a transferência terminou antes do fim do arquivo (" + Decimal(t.recebidos) + L" de " +
                    Decimal(t.anunciados) + L" bytes)",
                true};
    }
    const long long esperado = TamanhoEsperado(t);
    if (esperado >= 0 && t.tamanhoArquivo != esperado) {
        // Short may be a connection cut; longer than announced will not get better.
        return {L"o arquivo recebido não tem o tamanho anunciado pelo servidor (" +
                    Decimal(t.tamanhoArquivo < 0 ? 0 : t.tamanhoArquivo) + L" de " + Decimal(esperado) +
                    L" bytes)",
                t.tamanhoArquivo < esperado};
    }
    if (t.limiteBytes > 0 && t.tamanhoArquivo > 0 &&
        static_cast<std::uint64_t>(t.tamanhoArquivo) > t.limiteBytes) {
        return {L"o arquivo passa do limite de " + Decimal(t.limiteBytes) + L" bytes"};
    }
    if (t.hr != 0) return {L"resultado inesperado do download (código " + Hex(t.hr) + L")"};
    return {};
}

Veredito Julgar(const Transferencia& t) {
    if (t.interrupcao != Interrupcao::Nenhuma) return {MotivoDaInterrupcao(t), PodePassar(t.interrupcao)};
    if (t.hr < 0) return JulgarChamada(t);
    const Veredito v = JulgarResposta(t);
    return v.sMotivo.empty() ? JulgarArquivo(t) : v;
}

// The try's own line, without the earlier ones.
std::wstring Linha(const Transferencia& t) {
    std::wstring s;
    if (t.tentativa > 1) s = L"tentativa " + Decimal(t.tentativa) + L" de " + Decimal(t.tentativas) + L": ";
    if (t.esperaArquivoEmUsoMs > 0) {
        s += L"o arquivo estava em uso por outro programa, aguardado por " +
             Decimal(t.esperaArquivoEmUsoMs / 1000) + L"," + Decimal(t.esperaArquivoEmUsoMs % 1000 / 100) +
             L" s; ";
    }
    if (t.inicio > 0) s += L"pedido do byte " + Decimal(t.inicio) + L" em diante, ";
    s += t.statusHttp != 0 ? L"HTTP " + Decimal(t.statusHttp) : L"sem resposta HTTP";
    s += L", " + Decimal(t.recebidos);
    if (t.anunciados > 0) s += L" de " + Decimal(t.anunciados);
    s += L" bytes";
    if (!t.cabecalhos.sTipo.empty()) s += L", " + t.cabecalhos.sTipo;
    s += L", " + Decimal(t.duracaoMs / 1000) + L"," + Decimal(t.duracaoMs % 1000 / 100) + L" s";
    if (!t.sRedirecionamentos.empty()) s += L", redirecionado para " + t.sRedirecionamentos;
    if (t.inicio > 0 && t.interrupcao != Interrupcao::ContinuacaoRecusada) {
        if (t.continuacao == Continuacao::Acrescentar) s += L", continuado do byte " + Decimal(t.inicio);
        if (t.continuacao == Continuacao::DoZero)
            s += L", o servidor mandou o arquivo inteiro: recomeçado do zero";
    }
    return s;
}

}  // namespace

// An unlisted code and a listed one without a text both give an empty string.
std::wstring ExplicarFalha(std::int32_t hr) {
    const FalhaConhecida* f = Conhecida(hr);
    return f != nullptr && f->sExplicacao != nullptr ? std::wstring(f->sExplicacao) : std::wstring();
}

bool FalhaPassageira(std::int32_t hr) {
    const FalhaConhecida* f = Conhecida(hr);
    return f != nullptr && f->passageira;
}

bool StatusPassageiro(std::uint32_t statusHttp) {
    return statusHttp >= 500 || statusHttp == 408 || statusHttp == 429;
}

bool PodePassar(Interrupcao interrupcao) {
    // A stop that may pass: the server was slow this time, or its answer did not fit the
    // resume. The others come from the user, the caller's limits, this computer or where the
    // server sends the transfer: again, they would end the same.
    struct Linha {
        Interrupcao interrupcao;
        bool passa;
    };
    static constexpr Linha kTabela[] = {
        {Interrupcao::Nenhuma, false},
        {Interrupcao::Cancelada, false},
        {Interrupcao::SemResposta, true},
        {Interrupcao::SemDados, true},
        {Interrupcao::GrandeDemais, false},
        {Interrupcao::FalhaAoGravar, false},
        {Interrupcao::ContinuacaoRecusada, true},
        {Interrupcao::RedirecionadoSemHttps, false},
        {Interrupcao::RedirecionadoForaDaWeb, false},
        {Interrupcao::AlemDoAnunciado, false},
        {Interrupcao::Lenta, true},
        {Interrupcao::ForaDoPrazo, false},
    };
    for (const Linha& l : kTabela)
        if (l.interrupcao == interrupcao) return l.passa;
    return false;
}

bool TipoHtml(std::wstring_view sTipo) {
    const std::wstring_view s = Aparado(sTipo);
    return ascii::ComecaCom(s, L"text/html") || ascii::ComecaCom(s, L"application/xhtml");
}

bool InicioHtml(std::string_view inicio) {
    // A byte-order mark and blank space may come before the markup.
    if (inicio.rfind("\xEF\xBB\xBF", 0) == 0) inicio.remove_prefix(3);
    while (!inicio.empty() && (inicio.front() == ' ' || inicio.front() == '\t' || inicio.front() == '\r' ||
                               inicio.front() == '\n'))
        inicio.remove_prefix(1);
    std::wstring sInicio;
    for (std::size_t i = 0; i < inicio.size() && i < 15; ++i)
        sInicio += static_cast<wchar_t>(static_cast<unsigned char>(inicio[i]));
    return ascii::ComecaCom(sInicio, L"<!doctype html") || ascii::ComecaCom(sInicio, L"<html") ||
           ascii::ComecaCom(sInicio, L"<head") || ascii::ComecaCom(sInicio, L"<body");
}

bool RespostaHtml(std::wstring_view sTipo, std::string_view inicio) {
    return TipoHtml(sTipo) || InicioHtml(inicio);
}

EsquemaWeb Esquema(std::wstring_view sUrl) {
    if (ascii::ComecaCom(sUrl, L"https://")) return EsquemaWeb::Https;
    if (ascii::ComecaCom(sUrl, L"http://")) return EsquemaWeb::Http;
    return EsquemaWeb::Nenhum;
}

// A line without a colon, such as the status line "HTTP/1.1 200 OK", is passed over, and so are
// names not listed below. When Content-Length comes twice, the later one stands.
CabecalhosHttp LerCabecalhos(std::wstring_view sCabecalhos) {
    CabecalhosHttp resultado;
    while (!sCabecalhos.empty()) {
        size_t fim = sCabecalhos.find(L"\r\n");
        // Without a further CR LF, fim is npos and substr takes all that remains, so a last line
        // that is not terminated is still read.
        const std::wstring_view linha = sCabecalhos.substr(0, fim);
        sCabecalhos = fim == std::wstring_view::npos ? std::wstring_view{} : sCabecalhos.substr(fim + 2);
        // The first colon only: values such as dates have colons of their own.
        const size_t doisPontos = linha.find(L':');
        if (doisPontos == std::wstring_view::npos) continue;
        const std::wstring sNome = ascii::Minusculas(Aparado(linha.substr(0, doisPontos)));
        const std::wstring_view valor = Aparado(linha.substr(doisPontos + 1));
        if (sNome == L"content-length") {
            resultado.contentLength = Numero(valor);
        } else if (sNome == L"content-encoding") {
            // An encoded body makes Content-Length useless as a file size: TamanhoEsperado then
            // gives -1, and AvaliarResposta refuses to append.
            resultado.codificado = ascii::Minusculas(valor) != L"identity";
        } else if (sNome == L"content-type") {
            resultado.sTipo = std::wstring(valor);
        } else if (sNome == L"etag") {
            resultado.sEtag = std::wstring(valor);
        } else if (sNome == L"last-modified") {
            resultado.sUltimaModificacao = std::wstring(valor);
        } else if (sNome == L"date") {
            resultado.sData = std::wstring(valor);
        } else if (sNome == L"accept-ranges") {
            resultado.semIntervalos = ascii::Minusculas(valor) == L"none";
            resultado.aceitaIntervalos = ascii::Minusculas(valor) == L"bytes";
        } else if (sNome == L"content-range") {
            LerIntervalo(valor, resultado);
        } else if (sNome == L"retry-after") {
            // Retry-After may also be a date; Numero turns that into -1, and Decidir falls back on
            // its own growing waits.
            resultado.esperarSegundos = Numero(valor);
        }
    }
    return resultado;
}

long long SegundosDeDataHttp(std::wstring_view s) {
    // "Sun, 06 Nov 1994 08:49:37 GMT", exactly: 29 characters.
    static constexpr std::wstring_view kMeses = L"JanFebMarAprMayJunJulAugSepOctNovDec";
    if (s.size() != 29 || s.substr(3, 2) != L", " || s[7] != L' ' || s[11] != L' ' || s[16] != L' ' ||
        s[19] != L':' || s[22] != L':' || s.substr(25) != L" GMT") {
        return -1;
    }
    const long long dia = Numero(s.substr(5, 2));
    const size_t m = kMeses.find(s.substr(8, 3));
    const long long ano = Numero(s.substr(12, 4));
    const long long h = Numero(s.substr(17, 2));
    const long long min = Numero(s.substr(20, 2));
    const long long seg = Numero(s.substr(23, 2));
    if (m == std::wstring_view::npos || m % 3 != 0 || dia < 1 || dia > 31 || ano < 1970 || h > 23 ||
        min > 59 || seg > 60) {
        return -1;
    }
    // Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
    const long long mes = static_cast<long long>(m / 3) + 1;
    const long long a = ano - (mes <= 2 ? 1 : 0);
    const long long era = a / 400;
    const long long anoDaEra = a - era * 400;
    const long long diaDoAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    const long long diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    const long long dias = era * 146097 + diaDaEra - 719468;
    return dias * 86400 + h * 3600 + min * 60 + seg;
}

std::wstring Validador(const CabecalhosHttp& c) {
    // It goes back into a request header: printable ASCII only, or none.
    const auto imprimivel = [](const std::wstring& s) {
        // BeginningTransaction puts this text on a header line of its own, which a CR or LF inside
        // it would break in two.
        for (const wchar_t ch : s)
            if (ch < 0x20 || ch > 0x7E) return false;
        return true;
    };
    // An entity tag, when there is one, is the validator: only a strong, well-formed one
    // asks for a part, and no date stands in for a weak one.
    if (!c.sEtag.empty()) {
        // A weak tag starts with W and fails the first quote. The length of 2 keeps a lone quote
        // from serving as both ends.
        const bool forte = c.sEtag.size() >= 2 && c.sEtag.front() == L'"' && c.sEtag.back() == L'"';
        return forte && imprimivel(c.sEtag) ? c.sEtag : std::wstring();
    }
    // A date is strong only when the answer was sent at least a second after it.
    const long long modificado = SegundosDeDataHttp(c.sUltimaModificacao);
    const long long data = SegundosDeDataHttp(c.sData);
    // A missing or unreadable Date is -1 and fails the second test, since modificado is at least 0
    // by then.
    if (modificado < 0 || data < modificado + 1) return {};
    return imprimivel(c.sUltimaModificacao) ? c.sUltimaModificacao : std::wstring();
}

Interrupcao AvaliarRedirecionamento(EsquemaWeb origem, std::wstring_view sAlvo) {
    const EsquemaWeb destino = Esquema(sAlvo);
    if (origem == EsquemaWeb::Https && destino != EsquemaWeb::Https)
        return Interrupcao::RedirecionadoSemHttps;
    if (destino == EsquemaWeb::Nenhum) return Interrupcao::RedirecionadoForaDaWeb;
    return Interrupcao::Nenhuma;
}

Continuacao AvaliarResposta(std::uint64_t inicio, std::uint64_t total, std::wstring_view sValidador,
                            std::uint32_t statusHttp, const CabecalhosHttp& c) {
    if (statusHttp >= 300) {
        // The rest is asked for again from scratch after a refusal of the range itself.
        return inicio > 0 && statusHttp == 416 ? Continuacao::Descartar : Continuacao::Ignorar;
    }
    if (statusHttp == 206) {
        // A part is never the whole file; and it continues the bytes on disk only when it
        // is a part of the same resource, by its own validator, that ends the file.
        if (inicio == 0 || sValidador.empty()) return Continuacao::Descartar;
        const bool mesmoValidador = !c.sEtag.empty()
                                        ? c.sEtag == sValidador
                                        : c.sUltimaModificacao == sValidador && sValidador.front() != L'"';
        const bool encaixa = c.intervaloInicio >= 0 &&
                             static_cast<std::uint64_t>(c.intervaloInicio) == inicio &&
                             c.intervaloTotal >= 0 && static_cast<std::uint64_t>(c.intervaloTotal) == total &&
                             static_cast<std::uint64_t>(c.intervaloFim) + 1 == total &&
                             c.contentLength == c.intervaloFim - c.intervaloInicio + 1;
        return mesmoValidador && encaixa && !c.codificado ? Continuacao::Acrescentar : Continuacao::Descartar;
    }
    if (inicio == 0) return Continuacao::DoZero;
    if (statusHttp == 200) return Continuacao::DoZero;  // the range ignored, or the resource changed
    return Continuacao::Descartar;
}

std::wstring MotivoDaFalha(const Transferencia& t) {
    return Julgar(t).sMotivo;
}

// For a try resumed at 600 whose answer announces 400 bytes, this gives 1000.
long long TamanhoEsperado(const Transferencia& t) {
    // An encoded body's length is not that of the data written.
    if (t.cabecalhos.contentLength < 0 || t.cabecalhos.codificado) return -1;
    // A resumed try's length is that of the rest; the file holds what came before too.
    return t.cabecalhos.contentLength +
           (t.continuacao == Continuacao::Acrescentar ? static_cast<long long>(t.inicio) : 0);
}

AvisoDaRede Aviso(const Transferencia& t) {
    if (t.interrupcao != Interrupcao::Nenhuma) return AvisoDaRede::Nenhum;
    if (t.hr < 0)
        return t.problemaDeCertificado == kCertificadoForaDaData ? AvisoDaRede::RelogioErrado
                                                                 : AvisoDaRede::Nenhum;
    if (t.statusHttp == 407) return AvisoDaRede::ProxyComSenha;
    if (t.statusHttp == 401) return AvisoDaRede::ServidorPedeSenha;
    if (t.statusHttp == 403) return AvisoDaRede::AcessoRecusado;
    if (t.statusHttp >= 200 && t.statusHttp < 300 && TipoHtml(t.cabecalhos.sTipo))
        return AvisoDaRede::PaginaDaRede;
    return AvisoDaRede::Nenhum;
}

Decisao Decidir(const Transferencia& t, const EstadoDoArquivo& arquivo) {
    const Veredito v = Julgar(t);
    Decisao d;
    if (v.sMotivo.empty()) {
        d.passo = Decisao::Passo::Concluir;
        return d;
    }
    if (!v.passageira || t.tentativa >= t.tentativas) return d;
    d.passo = Decisao::Passo::TentarDeNovo;
    if (t.cabecalhos.esperarSegundos >= 0 && (t.statusHttp == 503 || t.statusHttp == 429)) {
        d.esperaMs = static_cast<std::uint32_t>(
                         std::min<long long>(t.cabecalhos.esperarSegundos, kMaiorEsperaMs / 1000)) *
                     1000;
    } else {
        d.esperaMs = kEsperaInicialMs << std::min(t.tentativa - 1, 5);
        if (d.esperaMs > kMaiorEsperaMs) d.esperaMs = kMaiorEsperaMs;
    }
    if (t.interrupcao != Interrupcao::ContinuacaoRecusada && !arquivo.sValidador.empty() &&
        arquivo.total > 0 && arquivo.noDisco > 0 && arquivo.noDisco < arquivo.total) {
        d.retomarDe = arquivo.noDisco;
    }
    return d;
}

bool PisoDeTaxa::Acompanhar(std::uint64_t agora, std::uint64_t chegados) {
    if (!comecou_) {
        comecou_ = true;
        desde_ = agora;
        antes_ = chegados;
    }
    if (janelaMs_ == 0 || agora - desde_ < janelaMs_) return true;
    const bool bastou = chegados - antes_ >= kPisoBytesPorSegundo * janelaMs_ / 1000;
    desde_ = agora;
    antes_ = chegados;
    return bastou;
}

PassoDaEspera RelogioDaTentativa::Olhar(const VistaDaTentativa& v) {
    using Acao = PassoDaEspera::Acao;
    if (v.parando) {
        // Stopping: urlmon is given a while to end the binding, then let go.
        if (!parando_) {
            parando_ = true;
            paradaEm_ = v.agora;
        }
        return {v.agora - paradaEm_ >= kEsperaDoAbortoMs ? Acao::Largar : Acao::Seguir};
    }
    if (v.terminando) return {Acao::Parar, Interrupcao::Cancelada};
    if (limites_.prazoMs > 0 && v.agora - inicioDoDownload_ >= limites_.prazoMs)
        return {Acao::Parar, Interrupcao::ForaDoPrazo};
    if (!v.respondeu) {
        return v.agora - inicio_ >= limites_.conexaoMs ? PassoDaEspera{Acao::Parar, Interrupcao::SemResposta}
                                                       : PassoDaEspera{};
    }
    // The transfer's thread stamps its activity with its own reading of the clock, which
    // can come after this one: that is no time at all, not a wrapped-around difference.
    const std::uint64_t semDados = v.agora > v.ultimaAtividade ? v.agora - v.ultimaAtividade : 0;
    if (semDados >= limites_.semDadosMs) return {Acao::Parar, Interrupcao::SemDados};
    if (!piso_.Acompanhar(v.agora, v.chegados)) return {Acao::Parar, Interrupcao::Lenta};
    if (v.agora - andou_ >= kAndamentoMs) {
        andou_ = v.agora;
        return {Acao::Andar};
    }
    return {};
}

std::uint32_t SegundosDoLimite(Interrupcao interrupcao, const LimitesDownload& limites) {
    const auto segundos = [](std::uint64_t ms) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>((ms + 999) / 1000, UINT32_MAX));
    };
    switch (interrupcao) {
        case Interrupcao::SemResposta:
            return segundos(limites.conexaoMs);
        case Interrupcao::Lenta:
            return segundos(JanelaDoPisoMs(limites));
        case Interrupcao::ForaDoPrazo:
            return segundos(limites.prazoMs);
        default:
            return segundos(limites.semDadosMs);
    }
}

std::wstring DescreverTransferencia(const Transferencia& t, std::wstring_view sErro) {
    std::wstring s = t.sTentativasAnteriores + Linha(t);
    // The transfer's own reason first; an error raised around it, when the figures say
    // nothing, is the reason then: a download that failed is never called complete.
    std::wstring sMotivo = MotivoDaFalha(t);
    if (sMotivo.empty()) sMotivo = sErro;
    s += sMotivo.empty() ? std::wstring(L": completo") : L": " + sMotivo;
    return s;
}

std::wstring DescreverNovaTentativa(const Transferencia& t, const Decisao& d) {
    std::wstring s = t.sTentativasAnteriores;
    if (t.tentativa == 1) s += L"tentativa 1 de " + Decimal(t.tentativas) + L": ";
    s += Linha(t) + L": " + MotivoDaFalha(t) + L"; nova tentativa em " + Decimal(d.esperaMs / 1000) + L"," +
         Decimal(d.esperaMs % 1000 / 100) + L" s, ";
    s += d.retomarDe > 0 ? L"pedindo do byte " + Decimal(d.retomarDe) + L" em diante"
                         : std::wstring(L"do início");
    return s + L" | ";
}

}  // namespace plataforma
