// A server's answer to a transfer: the raw response headers (Content-Length, Content-Range,
// Retry-After, ETag...), the status, and what the client makes of them: how the body is
// taken, the reason of a failure, the next try, the log's lines.
#include "fuzz/Entrada.h"

#include "platform/transferencia/RespostaHttp.h"

using namespace plataforma;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    std::string_view b = fuzz::Bytes(dados, n);
    // The transfer's own figures come first, within what a transfer can report: a try
    // numbered from 1, a resume from a byte on disk below 2^48.
    Transferencia t;
    t.statusHttp = fuzz::Numero<std::uint16_t>(b);
    t.hr = fuzz::Numero<std::int32_t>(b);
    t.interrupcao = static_cast<Interrupcao>(fuzz::Numero<std::uint8_t>(b) % 12);
    t.recebidos = fuzz::Numero<std::uint64_t>(b);
    t.anunciados = fuzz::Numero<std::uint64_t>(b);
    t.tamanhoArquivo = static_cast<long long>(fuzz::Numero<std::uint64_t>(b) >> 1) - 1;
    t.inicio = fuzz::Numero<std::uint64_t>(b) & 0xFFFFFFFFFFFFull;
    const std::uint64_t total = fuzz::Numero<std::uint64_t>(b) & 0xFFFFFFFFFFFFull;
    t.limiteSegundos = fuzz::Numero<std::uint32_t>(b);
    t.limiteBytes = fuzz::Numero<std::uint64_t>(b);
    t.duracaoMs = fuzz::Numero<std::uint32_t>(b);
    t.tentativas = 1 + fuzz::Numero<std::uint8_t>(b) % 8;
    t.tentativa = 1 + fuzz::Numero<std::uint8_t>(b) % t.tentativas;

    // The rest: the headers as the server sent them.
    t.cabecalhos = LerCabecalhos(fuzz::Largo(b));
    const CabecalhosHttp& c = t.cabecalhos;
    ZVR_EXIGIR(c.contentLength >= -1 && c.esperarSegundos >= -1);
    if (c.intervaloInicio >= 0)
        ZVR_EXIGIR(c.intervaloFim >= c.intervaloInicio && c.intervaloTotal >= -1);
    else
        ZVR_EXIGIR(c.intervaloFim == -1 && c.intervaloTotal == -1);
    ZVR_EXIGIR(!(c.semIntervalos && c.aceitaIntervalos));
    // The validator goes back into a request header: printable ASCII only.
    const std::wstring sValidador = Validador(c);
    for (const wchar_t ch : sValidador) ZVR_EXIGIR(ch >= 0x20 && ch <= 0x7E);

    // Resumed with the validator this answer gives (the same server twice), or another one.
    const std::wstring sEnviado = (t.hr & 1) != 0 ? sValidador : std::wstring(L"\"outro\"");
    t.continuacao = AvaliarResposta(t.inicio, total, sEnviado, t.statusHttp, c);
    if (t.continuacao == Continuacao::Acrescentar) {
        ZVR_EXIGIR(t.statusHttp == 206 && t.inicio > 0 && !c.codificado && !sEnviado.empty());
        ZVR_EXIGIR(static_cast<std::uint64_t>(c.intervaloInicio) == t.inicio &&
                   static_cast<std::uint64_t>(c.intervaloTotal) == total);
        ZVR_EXIGIR(c.contentLength == c.intervaloFim - c.intervaloInicio + 1);
        ZVR_EXIGIR(c.sEtag.empty() ? c.sUltimaModificacao == sEnviado : c.sEtag == sEnviado);
    }
    if (t.inicio == 0 && t.statusHttp < 300) {
        ZVR_EXIGIR(t.continuacao == (t.statusHttp == 206 ? Continuacao::Descartar : Continuacao::DoZero));
    }
    (void)SegundosDeDataHttp(c.sData);
    // A redirect's target is server text too.
    const Interrupcao r = AvaliarRedirecionamento(EsquemaWeb::Http, c.sTipo);
    if (r == Interrupcao::Nenhuma) ZVR_EXIGIR(Esquema(c.sTipo) != EsquemaWeb::Nenhum);

    // The one HTML rule over the type the server sent; a web page by its type is one
    // whatever its first bytes.
    const bool paginaPeloTipo = TipoHtml(c.sTipo);
    if (paginaPeloTipo) ZVR_EXIGIR(RespostaHtml(c.sTipo, b));

    const std::wstring sMotivo = MotivoDaFalha(t);
    (void)TamanhoEsperado(t);
    const AvisoDaRede aviso = Aviso(t);
    if (aviso != AvisoDaRede::Nenhum) ZVR_EXIGIR(!sMotivo.empty());
    if (aviso == AvisoDaRede::PaginaDaRede) ZVR_EXIGIR(paginaPeloTipo);

    EstadoDoArquivo arquivo;
    arquivo.noDisco = t.inicio;
    arquivo.total = total;
    arquivo.sValidador = sValidador;
    const Decisao d = Decidir(t, arquivo);
    ZVR_EXIGIR((d.passo == Decisao::Passo::Concluir) == sMotivo.empty());
    ZVR_EXIGIR(d.esperaMs <= kMaiorEsperaMs);
    ZVR_EXIGIR(d.retomarDe == 0 || (d.retomarDe == arquivo.noDisco && d.retomarDe < total));
    if (d.passo == Decisao::Passo::TentarDeNovo) {
        ZVR_EXIGIR(t.tentativa < t.tentativas);
        if (t.interrupcao != Interrupcao::Nenhuma) ZVR_EXIGIR(PodePassar(t.interrupcao));
        (void)DescreverNovaTentativa(t, d);
    }
    (void)DescreverTransferencia(t, L"erro");
    return 0;
}
