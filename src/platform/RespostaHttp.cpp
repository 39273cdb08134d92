// The verdict on a finished transfer.
#include "platform/RespostaHttp.h"

#include "platform/Ascii.h"
#include "platform/Numeros.h"

namespace plataforma {

namespace {

// Judges a finished transfer from the figures gathered while it ran. LerCabecalhos reduces the raw
// response headers to length, encoding and type, and its result travels inside the Transferencia.
// MotivoDaFalha then tries the possible causes in a fixed order and returns the first that
// applies, or an empty string for success. DescreverTransferencia builds the log line around that
// answer. No state is kept between calls.
std::wstring_view Aparado(std::wstring_view s) {
    while (!s.empty() && (s.front() == L' ' || s.front() == L'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t')) s.remove_suffix(1);
    return s;
}

// A decimal count; -1 for anything else (signs, spaces inside, overflow).
long long Numero(std::wstring_view s) {
    // Any 18 digits fit in a long long, so the loop below cannot overflow; longer text is refused
    // even when it is only leading zeros.
    if (s.empty() || s.size() > 18) return -1;
    long long n = 0;
    for (const wchar_t c : s) {
        if (c < L'0' || c > L'9') return -1;
        n = n * 10 + (c - L'0');
    }
    return n;
}

std::wstring Hex(std::int32_t hr) {
    return Hexadecimal(static_cast<std::uint32_t>(hr));
}

}  // namespace

CabecalhosHttp LerCabecalhos(std::wstring_view sCabecalhos) {
    CabecalhosHttp resultado;
    while (!sCabecalhos.empty()) {
        size_t fim = sCabecalhos.find(L"\r\n");
        const std::wstring_view linha = sCabecalhos.substr(0, fim);
        // The last line may lack its CR LF. It is handled apart because npos + 2 would wrap round
        // to 1 and read the same text again.
        sCabecalhos = fim == std::wstring_view::npos ? std::wstring_view{} : sCabecalhos.substr(fim + 2);
        const size_t doisPontos = linha.find(L':');
        // The status line, such as HTTP/1.1 200 OK, and the blank line at the end have no colon
        // and are passed over.
        if (doisPontos == std::wstring_view::npos) continue;
        const std::wstring sNome = ascii::Minusculas(Aparado(linha.substr(0, doisPontos)));
        const std::wstring_view valor = Aparado(linha.substr(doisPontos + 1));
        if (sNome == L"content-length") {
            // A repeated header replaces the earlier one. An unreadable length becomes -1, the
            // same as not announced, which turns off the size comparison in MotivoDaFalha.
            resultado.contentLength = Numero(valor);
        } else if (sNome == L"content-encoding") {
            resultado.codificado = ascii::Minusculas(valor) != L"identity";
        } else if (sNome == L"content-type") {
            resultado.sTipo = std::wstring(valor);
        }
    }
    return resultado;
}

std::wstring MotivoDaFalha(const Transferencia& t) {
    const std::wstring sSegundos = Decimal(t.limiteSegundos);
    // An interruption comes first because stopping a transfer also leaves a failing hr and short
    // counts, which would hide the real cause.
    switch (t.interrupcao) {
        case Interrupcao::Cancelada:
            return L"o download foi cancelado";
        case Interrupcao::SemResposta:
            return L"o servidor não respondeu em " + sSegundos + L" s";
        case Interrupcao::SemDados:
            return L"nenhum dado chegou em " + sSegundos + L" s";
        case Interrupcao::GrandeDemais:
            return L"o arquivo passa do limite de " + Decimal(t.limiteBytes) + L" bytes";
        case Interrupcao::FalhaAoGravar:
            return L"não foi possível gravar o arquivo: " + t.sErroDeGravacao;
        case Interrupcao::Nenhuma:
            break;
    }
    // A negative HRESULT is a failure; positive success codes go on to the tests below and are
    // caught by the last one.
    if (t.hr < 0) {
        return (t.sTextoDoSistema.empty() ? std::wstring(L"falha na transferência") : t.sTextoDoSistema) +
               L" (código " + Hex(t.hr) + L")";
    }
    // urlmon reports success for an error page and for a body cut short: both are told
    // from what the transfer saw.
    if (t.statusHttp >= 400) {
        return L"o servidor respondeu com o código HTTP " + Decimal(t.statusHttp);
    }
    if (t.anunciados > 0 && t.recebidos < t.anunciados) {
        return L"a transferência terminou antes do fim do arquivo (" + Decimal(t.recebidos) + L" de " +
               Decimal(t.anunciados) + L" bytes)";
    }
    // An encoded body may be written decoded, so its file size need not match the header. An
    // unknown file size of -1 differs from any announced length, so it fails here and is shown as
    // 0.
    if (t.cabecalhos.contentLength >= 0 && !t.cabecalhos.codificado &&
        t.tamanhoArquivo != t.cabecalhos.contentLength) {
        return L"o arquivo recebido não tem o tamanho anunciado pelo servidor (" +
               Decimal(t.tamanhoArquivo < 0 ? 0 : t.tamanhoArquivo) + L" de " +
               Decimal(t.cabecalhos.contentLength) + L" bytes)";
    }
    // The test for a positive size comes before the cast, since -1 as unsigned would exceed every
    // limit.
    if (t.limiteBytes > 0 && t.tamanhoArquivo > 0 &&
        static_cast<std::uint64_t>(t.tamanhoArquivo) > t.limiteBytes) {
        return L"o arquivo passa do limite de " + Decimal(t.limiteBytes) + L" bytes";
    }
    // What remains is a success code other than S_OK, which is not accepted as a complete
    // download.
    if (t.hr != 0) {
        return L"resultado inesperado do download (código " + Hex(t.hr) + L")";
    }
    return {};
}

std::wstring DescreverTransferencia(const Transferencia& t, std::wstring_view sErro) {
    std::wstring s = t.statusHttp != 0 ? L"HTTP " + Decimal(t.statusHttp) : L"sem resposta HTTP";
    s += L", " + Decimal(t.recebidos);
    if (t.anunciados > 0) s += L" de " + Decimal(t.anunciados);
    s += L" bytes";
    if (!t.cabecalhos.sTipo.empty()) s += L", " + t.cabecalhos.sTipo;
    // Seconds with a decimal comma and one digit, cut rather than rounded: 12370 ms gives 12,3.
    s += L", " + Decimal(t.duracaoMs / 1000) + L"," + Decimal(t.duracaoMs % 1000 / 100) + L" s";
    // The transfer's own reason first; an error raised around it, when the figures say
    // nothing, is the reason then: a download that failed is never called complete.
    std::wstring sMotivo = MotivoDaFalha(t);
    if (sMotivo.empty()) sMotivo = sErro;
    s += sMotivo.empty() ? std::wstring(L": completo") : L": " + sMotivo;
    return s;
}

}  // namespace plataforma
