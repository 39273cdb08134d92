// Unit tests of the verdict on a finished transfer and of the response headers it reads.
#include "platform/transferencia/RespostaHttp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

using plataforma::Interrupcao;
using plataforma::Transferencia;

// Header names are matched without regard to case and blanks around a value are removed. Lines
// with no colon, such as the status line, are passed over. A length that is negative, followed by
// other characters or too large for the type gives -1, the same as no header, so a bad figure is
// never used as a size.
TEST(RespostaHttp, LerCabecalhos) {
    struct Caso {
        std::wstring cabecalhos;
        long long contentLength;
        // Identity in any case means no encoding and leaves this false; gzip sets it. It matters
        // because the size on disk of an encoded answer cannot be held against Content-Length.
        bool codificado;
        std::wstring tipo;
    };
    const std::vector<Caso> casos = {
        {L"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\nContent-Type: text/plain\r\n\r\n", 1234, false,
         L"text/plain"},
        {L"content-length:77\r\ncontent-encoding: gzip", 77, true, L""},
        {L"Content-Encoding: Identity\r\n", -1, false, L""},
        {L"CONTENT-LENGTH:  5  \r\n", 5, false, L""},
        {L"Content-Length: -3\r\n", -1, false, L""},
        {L"Content-Length: 12x\r\n", -1, false, L""},
        {L"Content-Length: 99999999999999999999999\r\n", -1, false, L""},
        {L"sem dois pontos\r\n\r\n", -1, false, L""},
        {L"", -1, false, L""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cabecalhos.begin(), c.cabecalhos.end()));
        const plataforma::CabecalhosHttp h = plataforma::LerCabecalhos(c.cabecalhos);
        EXPECT_EQ(h.contentLength, c.contentLength);
        EXPECT_EQ(h.codificado, c.codificado);
        EXPECT_EQ(h.sTipo, c.tipo);
    }
}

// A finished download in which the four sizes agree: bytes received, bytes announced, file on disk
// and Content-Length. The tests below start from it and disturb one thing, so a changed verdict
// can come only from that. The limit of 30 s is there to appear in the messages.
Transferencia Completa(std::uint64_t bytes) {
    Transferencia t;
    t.statusHttp = 200;
    t.recebidos = t.anunciados = bytes;
    t.tamanhoArquivo = static_cast<long long>(bytes);
    t.cabecalhos.contentLength = static_cast<long long>(bytes);
    t.limiteSegundos = 30;
    return t;
}

// MotivoDaFalha returns an empty text for a good download and otherwise the first reason that
// applies. The rows fix the order: a stop is told before the error code, and a code that is not
// S_OK before the sizes are weighed.
TEST(RespostaHttp, VereditoDaTransferencia) {
    struct Caso {
        const char* nome;
        Transferencia t;
        std::wstring motivo;  // empty: the download is good
    };
    // Works on a fresh copy for each row: mudar changes the copy by reference, and the result is
    // returned by value, so nothing carries over between rows.
    auto com = [](auto mudar) {
        Transferencia t = Completa(1000);
        mudar(t);
        return t;
    };
    const std::vector<Caso> casos = {
        {"completa", Completa(1000), L""},
        {"sem Content-Length", com([](Transferencia& t) {
             // Both figures go together: without a Content-Length nothing was announced. There is
             // then no size to compare with, and the 1000 bytes received are accepted as the whole
             // file.
             t.cabecalhos.contentLength = -1;
             t.anunciados = 0;
         }),
         L""},
        {"vazia", Completa(0), L""},
        {"codificada, de outro tamanho no disco", com([](Transferencia& t) {
             // 3000 bytes on disk against 1000 announced is right for an encoded answer, since the
             // file holds the decoded content. In the row "arquivo menor que o anunciado" the same
             // kind of difference without encoding is a failure.
             t.cabecalhos.codificado = true;
             t.tamanhoArquivo = 3000;
         }),
         L""},
        {"404", com([](Transferencia& t) { t.statusHttp = 404; }),
         L"o servidor respondeu com o código HTTP 404"},
        {"cortada", com([](Transferencia& t) { t.recebidos = 300; }),
         L"a transferência terminou antes do fim do arquivo (300 de 1000 bytes)"},
        {"arquivo menor que o anunciado", com([](Transferencia& t) { t.tamanhoArquivo = 10; }),
         L"o arquivo recebido não tem o tamanho anunciado pelo servidor (10 de 1000 bytes)"},
        {"conexão recusada", com([](Transferencia& t) {
             // Failure codes have the top bit set and so are negative in a signed 32-bit field;
             // the cast keeps the bits, and the message prints them again as eight hex digits.
             // When the system supplies a text it leads the message, and the next row shows the
             // wording used when there is none.
             t.hr = static_cast<std::int32_t>(0x800C0008u);
             t.statusHttp = 0;
             t.sTextoDoSistema = L"Falha no download";
         }),
         L"Falha no download (código 0x800C0008)"},
        {"erro sem texto do sistema",
         com([](Transferencia& t) { t.hr = static_cast<std::int32_t>(0x80004005u); }),
         L"falha na transferência (código 0x80004005)"},
        {"sucesso que não é S_OK", com([](Transferencia& t) { t.hr = 1; }),
         L"resultado inesperado do download (código 0x00000001)"},
        // A stop wins over whatever urlmon answered afterwards.
        {"cancelada", com([](Transferencia& t) {
             t.interrupcao = Interrupcao::Cancelada;
             t.hr = static_cast<std::int32_t>(0x80004004u);
         }),
         L"o download foi cancelado"},
        {"sem resposta", com([](Transferencia& t) { t.interrupcao = Interrupcao::SemResposta; }),
         L"o servidor não respondeu em 30 s"},
        {"parada", com([](Transferencia& t) {
             t.interrupcao = Interrupcao::SemDados;
             t.limiteSegundos = 3;
         }),
         L"nenhum dado chegou em 3 s"},
        {"grande demais", com([](Transferencia& t) {
             t.interrupcao = Interrupcao::GrandeDemais;
             t.limiteBytes = 65536;
         }),
         L"o arquivo passa do limite de 65536 bytes"},
        {"abaixo do piso", com([](Transferencia& t) {
             t.interrupcao = Interrupcao::Lenta;
             t.limiteSegundos = 60;
         }),
         L"chegou menos de 1 KiB/s em 60 s"},
        {"fora do prazo", com([](Transferencia& t) {
             t.interrupcao = Interrupcao::ForaDoPrazo;
             t.limiteSegundos = 120;
         }),
         L"o download passou do prazo de 120 s"},
        {"além do anunciado", com([](Transferencia& t) { t.interrupcao = Interrupcao::AlemDoAnunciado; }),
         L"o servidor mandou mais que os 1000 bytes que anunciou"},
        {"206 a um pedido sem Range", com([](Transferencia& t) {
             // The status alone would not be listed as an error code such as 404, so it is the
             // stop that gives the reason here.
             t.statusHttp = 206;
             t.interrupcao = Interrupcao::ContinuacaoRecusada;
         }),
         L"o servidor respondeu com uma parte do arquivo (HTTP 206) a um pedido do arquivo inteiro"},
        {"maior que o limite sem ser interrompida", com([](Transferencia& t) { t.limiteBytes = 999; }),
         L"o arquivo passa do limite de 999 bytes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(plataforma::MotivoDaFalha(c.t), c.motivo);
    }
}

// The line is built from parts that drop out when there is nothing to say: with no status it reads
// "sem resposta HTTP", with nothing announced only the bytes received are given, and an empty type
// leaves no gap. Tenths of a second are cut and not rounded: 30050 ms is written 30,0 where
// rounding would give 30,1.
TEST(RespostaHttp, DescricaoParaOLog) {
    Transferencia t = Completa(1000);
    t.cabecalhos.sTipo = L"text/plain";
    t.duracaoMs = 1234;
    EXPECT_EQ(plataforma::DescreverTransferencia(t),
              L"HTTP 200, 1000 de 1000 bytes, text/plain, 1,2 s: completo");
    t = Transferencia{};
    t.interrupcao = Interrupcao::SemResposta;
    t.limiteSegundos = 30;
    t.duracaoMs = 30050;
    EXPECT_EQ(plataforma::DescreverTransferencia(t),
              L"sem resposta HTTP, 0 bytes, 30,0 s: o servidor não respondeu em 30 s");
    // An error raised around the transfer is told only where its figures say nothing.
    EXPECT_EQ(plataforma::DescreverTransferencia(t, L"outro erro"),
              L"sem resposta HTTP, 0 bytes, 30,0 s: o servidor não respondeu em 30 s");
    // A transfer that never started has neither stop nor status to explain it, so the text passed
    // in becomes the reason. The call before it shows the opposite: once the transfer has its own
    // reason, the outside text is ignored.
    EXPECT_EQ(plataforma::DescreverTransferencia(Transferencia{}, L"Não foi possível criar uma janela"),
              L"sem resposta HTTP, 0 bytes, 0,0 s: Não foi possível criar uma janela");
}

// Exactly one second apart, the smallest gap at which a modification date is strong enough to
// resume by. Used as Last-Modified and Date, in that order, they give a usable date; kOntem in
// both places does not.
const std::wstring kOntem = L"Tue, 15 Dec 2026 10:00:00 GMT";
const std::wstring kDepois = L"Tue, 15 Dec 2026 10:00:01 GMT";

// Failure is -1 because 0 is a real result, the first instant of 1970. The two dates of 2028 are
// one second apart across 29 February, so a wrong leap-year rule would show. "ovD" is the join of
// Nov and Dec: a search in a run of month names finds it, and must also check that the position is
// a multiple of three.
TEST(RespostaHttp, DataHttp) {
    struct Caso {
        std::wstring texto;
        long long segundos;
    };
    const std::vector<Caso> casos = {
        {L"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {L"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {L"Tue, 29 Feb 2028 23:59:59 GMT", 1835481599},
        {L"Wed, 01 Mar 2028 00:00:00 GMT", 1835481600},
        // Only the fixed form: the obsolete ones, another zone, another case, a bad field.
        {L"Sunday, 06-Nov-94 08:49:37 GMT", -1},
        {L"Sun Nov  6 08:49:37 1994", -1},
        {L"Sun, 06 Nov 1994 08:49:37 UTC", -1},
        {L"Sun, 06 nov 1994 08:49:37 GMT", -1},
        {L"Sun, 06 Xov 1994 08:49:37 GMT", -1},
        {L"Sun, 06 ovD 1994 08:49:37 GMT", -1},
        {L"Sun, 32 Nov 1994 08:49:37 GMT", -1},
        {L"Sun, 06 Nov 1994 24:00:00 GMT", -1},
        {L"Sun, 06 Nov 19x4 08:49:37 GMT", -1},
        {L"", -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.texto.begin(), c.texto.end()));
        EXPECT_EQ(plataforma::SegundosDeDataHttp(c.texto), c.segundos);
    }
}

// Validador chooses what a later request can send in If-Range to ask for the rest of the same
// file. An entity tag comes first; a date serves only when no tag was sent and the date is strong.
// An empty result means the download cannot be resumed.
TEST(RespostaHttp, CabecalhosDaRetomada) {
    const plataforma::CabecalhosHttp h = plataforma::LerCabecalhos(
        L"HTTP/1.1 206 Partial Content\r\nETag: \"5f-a\"\r\nLast-Modified: Tue, 15 Dec 2026 10:00:00 GMT\r\n"
        L"content-range: bytes 100-999/1000\r\nRetry-After: 7\r\nAccept-Ranges: bytes\r\n\r\n");
    // The quotes are part of the tag and are kept, since the value goes back to the server as it
    // came.
    EXPECT_EQ(h.sEtag, L"\"5f-a\"");
    EXPECT_EQ(h.sUltimaModificacao, L"Tue, 15 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(h.intervaloInicio, 100);
    EXPECT_EQ(h.intervaloFim, 999);
    EXPECT_EQ(h.intervaloTotal, 1000);
    EXPECT_EQ(h.esperarSegundos, 7);
    // Two flags and not one, because a server may say nothing: "none" sets this one, "bytes" sets
    // the other, and without the header the file is not taken as refusing ranges.
    EXPECT_FALSE(h.semIntervalos);
    EXPECT_TRUE(h.aceitaIntervalos);
    EXPECT_EQ(plataforma::Validador(h), L"\"5f-a\"");

    struct Caso {
        std::wstring cabecalhos;
        long long inicio, total, espera;
        bool semIntervalos;
        std::wstring validador;
    };
    const std::vector<Caso> casos = {
        {L"Content-Range: bytes */1000\r\n", -1, -1, -1, false, L""},
        {L"Content-Range: bytes 5-4/10\r\n", -1, -1, -1, false, L""},
        {L"Content-Range: bytes 0-9/*\r\n", 0, -1, -1, false, L""},
        {L"Content-Range: items 0-9/10\r\n", -1, -1, -1, false, L""},
        {L"Retry-After: Wed, 16 Dec 2026 10:00:00 GMT\r\n", -1, -1, -1, false, L""},
        // A date only where there is no entity tag, and only a strong one: the answer sent
        // at least a second after it.
        {L"Accept-Ranges: None\r\nLast-Modified: " + kOntem + L"\r\nDate: " + kDepois + L"\r\n", -1, -1, -1,
         true, kOntem},
        {L"Last-Modified: " + kOntem + L"\r\nDate: " + kOntem + L"\r\n", -1, -1, -1, false, L""},
        {L"Last-Modified: " + kOntem + L"\r\n", -1, -1, -1, false, L""},
        {L"Last-Modified: ontem\r\nDate: " + kDepois + L"\r\n", -1, -1, -1, false, L""},
        // A weak ETag asks for no part, and no date stands in for it; nor for a malformed one.
        {L"ETag: W/\"x\"\r\nLast-Modified: " + kOntem + L"\r\nDate: " + kDepois + L"\r\n", -1, -1, -1, false,
         L""},
        {L"ETag: W/\"x\"\r\n", -1, -1, -1, false, L""},
        {L"ETag: x\r\nLast-Modified: " + kOntem + L"\r\nDate: " + kDepois + L"\r\n", -1, -1, -1, false, L""},
        // It would go back into a request: nothing that could end a header.
        {L"ETag: \"a\rRange: x\"\r\n", -1, -1, -1, false, L""},
        {L"ETag: \"é\"\r\n", -1, -1, -1, false, L""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cabecalhos.begin(), c.cabecalhos.end()));
        const plataforma::CabecalhosHttp x = plataforma::LerCabecalhos(c.cabecalhos);
        EXPECT_EQ(x.intervaloInicio, c.inicio);
        EXPECT_EQ(x.intervaloTotal, c.total);
        EXPECT_EQ(x.esperarSegundos, c.espera);
        EXPECT_EQ(x.semIntervalos, c.semIntervalos);
        EXPECT_EQ(plataforma::Validador(x), c.validador);
    }
}

// A 206 may be appended only if it is exactly the missing part of the same file. It must start
// where the disk ends, reach the last byte, keep the total, have the matching Content-Length, come
// without encoding and carry the validator that was sent. A 200 is the whole file again, so
// writing starts from zero.
TEST(RespostaHttp, ComoARespostaDeUmaTentativaEGravada) {
    using plataforma::Continuacao;
    struct Caso {
        const char* nome;
        std::uint64_t inicio;
        std::uint32_t status;
        std::wstring cabecalhos;
        Continuacao esperada;
        // Most rows resume by this tag. Those that resume by date put a date here, and an empty
        // one stands for a request that sent no validator.
        std::wstring validador = L"\"v1\"";  // the one sent in If-Range
    };
    // The 600 bytes from 400 on of a 1000-byte resource, as they should come.
    const std::wstring kResto = L"Content-Range: bytes 400-999/1000\r\nContent-Length: 600\r\n";
    // A date is accepted only when strong, so Last-Modified needs this later Date beside it;
    // kResto with these two is the answer expected when the request was made by date.
    const std::wstring kDatas = L"Last-Modified: " + kOntem + L"\r\nDate: " + kDepois + L"\r\n";
    // Error answers such as 404 and 503 are Ignorar: their body is not the file, and what is
    // already on disk stays for the next try. One row sends the tag's text in Last-Modified: it
    // equals the validator as a string, yet it is no entity tag, so the answer is not joined to
    // the file.
    const std::vector<Caso> casos = {
        {"primeira, 200", 0, 200, L"Content-Length: 1000", Continuacao::DoZero, L""},
        {"primeira, 404", 0, 404, L"", Continuacao::Ignorar, L""},
        {"primeira, 503", 0, 503, L"", Continuacao::Ignorar, L""},
        {"206 a um pedido sem Range", 0, 206,
         L"ETag: \"v1\"\r\nContent-Range: bytes 0-999/1000\r\nContent-Length: 1000", Continuacao::Descartar,
         L""},
        {"206 que continua", 400, 206, kResto + L"ETag: \"v1\"", Continuacao::Acrescentar},
        {"206 que continua, pela data", 400, 206, kResto + kDatas, Continuacao::Acrescentar, kOntem},
        {"206 de outro ETag", 400, 206, kResto + L"ETag: \"v2\"", Continuacao::Descartar},
        {"206 de ETag fraco", 400, 206, kResto + L"ETag: W/\"v1\"", Continuacao::Descartar},
        {"206 sem ETag", 400, 206, kResto, Continuacao::Descartar},
        {"206 sem ETag com a data do ETag", 400, 206, kResto + L"Last-Modified: \"v1\"",
         Continuacao::Descartar},
        {"206 de outra data", 400, 206, kResto + L"Last-Modified: " + kDepois, Continuacao::Descartar,
         kOntem},
        // With an entity tag, the date is not looked at.
        {"206 com ETag e a data enviada", 400, 206, kResto + L"ETag: \"v1\"\r\n" + kDatas,
         Continuacao::Descartar, kOntem},
        {"206 sem validador enviado", 400, 206, kResto + L"ETag: \"v1\"", Continuacao::Descartar, L""},
        {"206 de Content-Length maior", 400, 206,
         L"ETag: \"v1\"\r\nContent-Range: bytes 400-999/1000\r\nContent-Length: 700", Continuacao::Descartar},
        {"206 sem Content-Length", 400, 206, L"ETag: \"v1\"\r\nContent-Range: bytes 400-999/1000",
         Continuacao::Descartar},
        {"200: intervalo ignorado ou arquivo mudado", 400, 200, L"Content-Length: 1200", Continuacao::DoZero},
        {"206 de outro início", 400, 206,
         L"ETag: \"v1\"\r\nContent-Range: bytes 0-999/1000\r\nContent-Length: 1000", Continuacao::Descartar},
        {"206 de outro total", 400, 206,
         L"ETag: \"v1\"\r\nContent-Range: bytes 400-1199/1200\r\nContent-Length: 800",
         Continuacao::Descartar},
        {"206 que não chega ao fim", 400, 206,
         L"ETag: \"v1\"\r\nContent-Range: bytes 400-499/1000\r\nContent-Length: 100", Continuacao::Descartar},
        {"206 sem Content-Range", 400, 206, L"ETag: \"v1\"\r\nContent-Length: 600", Continuacao::Descartar},
        {"206 comprimido", 400, 206, kResto + L"ETag: \"v1\"\r\nContent-Encoding: gzip",
         Continuacao::Descartar},
        {"416", 400, 416, L"Content-Range: bytes */1000", Continuacao::Descartar},
        {"503 na retomada: o disco fica", 400, 503, L"", Continuacao::Ignorar},
        {"204", 400, 204, L"", Continuacao::Descartar},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The known total is 1000 in all the rows, which is what makes "400-1199/1200" a different
        // file although its start is right.
        EXPECT_EQ(plataforma::AvaliarResposta(c.inicio, 1000, c.validador, c.status,
                                              plataforma::LerCabecalhos(c.cabecalhos)),
                  c.esperada);
    }
}

// From http a redirect may go to http or https. From https it may go only to https, and any other
// target, even a local file, is reported as the loss of HTTPS, so the starting scheme decides the
// reason as well as the verdict. An empty target counts as outside the web.
TEST(RespostaHttp, Redirecionamentos) {
    using plataforma::EsquemaWeb;
    struct Caso {
        EsquemaWeb origem;
        const wchar_t* alvo;
        Interrupcao esperada;
    };
    const std::vector<Caso> casos = {
        {EsquemaWeb::Http, L"http://b/x", Interrupcao::Nenhuma},
        {EsquemaWeb::Http, L"HTTPS://b/x", Interrupcao::Nenhuma},
        {EsquemaWeb::Http, L"file:///c:/x.exe", Interrupcao::RedirecionadoForaDaWeb},
        {EsquemaWeb::Http, L"\\\\servidor\\pasta\\x.exe", Interrupcao::RedirecionadoForaDaWeb},
        {EsquemaWeb::Http, L"ftp://b/x", Interrupcao::RedirecionadoForaDaWeb},
        {EsquemaWeb::Http, L"", Interrupcao::RedirecionadoForaDaWeb},
        {EsquemaWeb::Https, L"https://b/x", Interrupcao::Nenhuma},
        {EsquemaWeb::Https, L"http://b/x", Interrupcao::RedirecionadoSemHttps},
        {EsquemaWeb::Https, L"file:///c:/x.exe", Interrupcao::RedirecionadoSemHttps},
    };
    for (const Caso& c : casos) {
        // The target is a plain pointer, so wcslen supplies its end for the narrow copy used in
        // the trace.
        SCOPED_TRACE(std::string(c.alvo, c.alvo + std::wcslen(c.alvo)));
        EXPECT_EQ(plataforma::AvaliarRedirecionamento(c.origem, c.alvo), c.esperada);
    }
}

// Decidir turns a finished try into a step, a wait and the byte to go on from. The wait doubles
// with each try: 1000, 2000 and 4000 ms after the first, second and third of four. Giving up or
// finishing leaves both numbers at zero. What the user may be told about the network is judged
// apart, by Aviso, from the same transfer.
TEST(RespostaHttp, DecisaoAposCadaTentativa) {
    using plataforma::Decisao;
    using Passo = Decisao::Passo;
    struct Caso {
        const char* nome;
        Transferencia t;
        Passo passo;
        std::uint32_t esperaMs;
        std::uint64_t retomarDe;
        plataforma::AvisoDaRede aviso = plataforma::AvisoDaRede::Nenhum;
    };
    // Try 1 of 4 of a 1000-byte resource with a validator, 400 bytes on disk, unless changed.
    auto com = [](auto mudar) {
        Transferencia t = Completa(1000);
        t.tentativas = 4;
        mudar(t);
        return t;
    };
    // A cut at 400 of 1000 bytes. It is a lambda of its own because several rows use it and then
    // change the try number as well.
    const auto cortada = [](Transferencia& t) {
        t.recebidos = 400;
        t.tamanhoArquivo = 400;
    };
    // Failures that may pass are tried again; those that would repeat are not, such as a refused
    // certificate, a 404 or a file over its limit. A server's Retry-After replaces the doubling,
    // up to 30 s: 7 gives 7000 ms and 600 gives 30000. When a continuation was refused, the next
    // try starts from byte 0, since the part on disk can no longer be trusted to match.
    const std::vector<Caso> casos = {
        {"completa", com([](Transferencia&) {}), Passo::Concluir, 0, 0},
        {"cortada: retoma depois de 1 s", com(cortada), Passo::TentarDeNovo, 1000, 400},
        {"cortada na 2ª: 2 s", com([&](Transferencia& t) {
             cortada(t);
             t.tentativa = 2;
         }),
         Passo::TentarDeNovo, 2000, 400},
        {"cortada na 3ª: 4 s", com([&](Transferencia& t) {
             cortada(t);
             t.tentativa = 3;
         }),
         Passo::TentarDeNovo, 4000, 400},
        {"cortada na última", com([&](Transferencia& t) {
             cortada(t);
             t.tentativa = 4;
         }),
         Passo::Desistir, 0, 0},
        {"arquivo de versão: 2 tentativas", com([&](Transferencia& t) {
             cortada(t);
             t.tentativas = 2;
             t.tentativa = 2;
         }),
         Passo::Desistir, 0, 0},
        {"conexão recusada", com([](Transferencia& t) {
             t.hr = static_cast<std::int32_t>(0x800C0008u);
             t.statusHttp = 0;
         }),
         Passo::TentarDeNovo, 1000, 400},
        {"conexão reiniciada", com([](Transferencia& t) { t.hr = static_cast<std::int32_t>(0x80072EFFu); }),
         Passo::TentarDeNovo, 1000, 400},
        {"certificado recusado", com([](Transferencia& t) { t.hr = static_cast<std::int32_t>(0x800C0019u); }),
         Passo::Desistir, 0, 0},
        {"sem resposta no limite", com([](Transferencia& t) { t.interrupcao = Interrupcao::SemResposta; }),
         Passo::TentarDeNovo, 1000, 400},
        {"parada no limite", com([](Transferencia& t) { t.interrupcao = Interrupcao::SemDados; }),
         Passo::TentarDeNovo, 1000, 400},
        {"abaixo do piso: retoma como uma parada",
         com([](Transferencia& t) { t.interrupcao = Interrupcao::Lenta; }), Passo::TentarDeNovo, 1000, 400},
        {"fora do prazo", com([](Transferencia& t) { t.interrupcao = Interrupcao::ForaDoPrazo; }),
         Passo::Desistir, 0, 0},
        {"além do anunciado", com([](Transferencia& t) { t.interrupcao = Interrupcao::AlemDoAnunciado; }),
         Passo::Desistir, 0, 0},
        {"redirecionado para fora da web",
         com([](Transferencia& t) { t.interrupcao = Interrupcao::RedirecionadoForaDaWeb; }), Passo::Desistir,
         0, 0},
        {"206 a um pedido sem Range: do zero", com([](Transferencia& t) {
             t.statusHttp = 206;
             t.interrupcao = Interrupcao::ContinuacaoRecusada;
             t.continuacao = plataforma::Continuacao::Descartar;
         }),
         Passo::TentarDeNovo, 1000, 0},
        {"cancelada", com([](Transferencia& t) { t.interrupcao = Interrupcao::Cancelada; }), Passo::Desistir,
         0, 0},
        {"grande demais", com([](Transferencia& t) { t.interrupcao = Interrupcao::GrandeDemais; }),
         Passo::Desistir, 0, 0},
        {"sem gravar no disco", com([](Transferencia& t) { t.interrupcao = Interrupcao::FalhaAoGravar; }),
         Passo::Desistir, 0, 0},
        {"HTTPS para HTTP", com([](Transferencia& t) { t.interrupcao = Interrupcao::RedirecionadoSemHttps; }),
         Passo::Desistir, 0, 0},
        {"continuação recusada: do zero",
         com([](Transferencia& t) { t.interrupcao = Interrupcao::ContinuacaoRecusada; }), Passo::TentarDeNovo,
         1000, 0},
        {"404", com([](Transferencia& t) { t.statusHttp = 404; }), Passo::Desistir, 0, 0},
        {"403", com([](Transferencia& t) { t.statusHttp = 403; }), Passo::Desistir, 0, 0,
         plataforma::AvisoDaRede::AcessoRecusado},
        {"401", com([](Transferencia& t) { t.statusHttp = 401; }), Passo::Desistir, 0, 0,
         plataforma::AvisoDaRede::ServidorPedeSenha},
        {"401 sem resposta completa ainda é 401", com([](Transferencia& t) {
             // Even with a cut body the status decides: the answer is still a request for a
             // password, not a broken transfer worth repeating.
             t.statusHttp = 401;
             t.continuacao = plataforma::Continuacao::Ignorar;
             t.recebidos = 10;
         }),
         Passo::Desistir, 0, 0, plataforma::AvisoDaRede::ServidorPedeSenha},
        {"500", com([](Transferencia& t) { t.statusHttp = 500; }), Passo::TentarDeNovo, 1000, 400},
        {"408", com([](Transferencia& t) { t.statusHttp = 408; }), Passo::TentarDeNovo, 1000, 400},
        {"503 com Retry-After 7", com([](Transferencia& t) {
             t.statusHttp = 503;
             t.cabecalhos.esperarSegundos = 7;
         }),
         Passo::TentarDeNovo, 7000, 400},
        {"429 com Retry-After 600: 30 s", com([](Transferencia& t) {
             t.statusHttp = 429;
             t.cabecalhos.esperarSegundos = 600;
         }),
         Passo::TentarDeNovo, 30000, 400},
        {"407", com([](Transferencia& t) { t.statusHttp = 407; }), Passo::Desistir, 0, 0,
         plataforma::AvisoDaRede::ProxyComSenha},
        // A server certificate refused: on its dates, this computer's clock is named.
        {"certificado fora da data", com([](Transferencia& t) {
             t.hr = static_cast<std::int32_t>(0x800C0019);
             t.statusHttp = 0;
             // The two certificate rows have the same code and differ only in this field, so it
             // alone decides whether the clock is named.
             t.problemaDeCertificado = plataforma::kCertificadoForaDaData;
         }),
         Passo::Desistir, 0, 0, plataforma::AvisoDaRede::RelogioErrado},
        {"certificado de outro nome", com([](Transferencia& t) {
             t.hr = static_cast<std::int32_t>(0x800C0019);
             t.statusHttp = 0;
             t.problemaDeCertificado = 12038;  // ERROR_INTERNET_SEC_CERT_CN_INVALID
         }),
         Passo::Desistir, 0, 0},
        {"página da rede", com([](Transferencia& t) { t.cabecalhos.sTipo = L"Text/HTML; charset=utf-8"; }),
         Passo::Desistir, 0, 0, plataforma::AvisoDaRede::PaginaDaRede},
        {"página de erro 404 não é a da rede", com([](Transferencia& t) {
             t.statusHttp = 404;
             t.cabecalhos.sTipo = L"text/html";
         }),
         Passo::Desistir, 0, 0},
        {"206 completa", com([](Transferencia& t) {
             // The announced 400 are only the missing part, while the file holds 1000. The size on
             // disk has to be compared with 600 + 400; against Content-Length alone a good
             // continuation would be taken for a failure.
             t.statusHttp = 206;
             t.inicio = 600;
             t.continuacao = plataforma::Continuacao::Acrescentar;
             t.recebidos = t.anunciados = 400;
             t.cabecalhos.contentLength = 400;
             t.tamanhoArquivo = 1000;
         }),
         Passo::Concluir, 0, 0},
        {"206 cortada de novo", com([](Transferencia& t) {
             t.statusHttp = 206;
             t.inicio = 600;
             t.continuacao = plataforma::Continuacao::Acrescentar;
             t.anunciados = 400;
             // 100 of the 400 arrived, so the disk holds 700, and the try is cut short although
             // the file has grown.
             t.recebidos = 100;
             t.cabecalhos.contentLength = 400;
             t.tamanhoArquivo = 700;
         }),
         Passo::TentarDeNovo, 1000, 400},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The second argument is the state kept between tries: 400 bytes on disk, the validator
        // and the total. The resume point comes from it and not from the transfer's own counts, so
        // rows whose transfer says 1000 bytes still go on from 400.
        const Decisao d = plataforma::Decidir(c.t, {400, L"\"v1\"", 1000});
        EXPECT_EQ(d.passo, c.passo);
        EXPECT_EQ(d.esperaMs, c.esperaMs);
        EXPECT_EQ(d.retomarDe, c.retomarDe);
        EXPECT_EQ(plataforma::Aviso(c.t), c.aviso);
    }

    // Resumed only with a validator, a known total, and a part of it on disk.
    Transferencia t = com(cortada);
    // Each call breaks one condition: no validator, no known total, nothing on disk, and all 1000
    // bytes on disk, where no part is left to ask for. The retry itself still happens, but from
    // the start.
    EXPECT_EQ(plataforma::Decidir(t, {400, L"", 1000}).retomarDe, 0u);
    EXPECT_EQ(plataforma::Decidir(t, {400, L"\"v1\"", 0}).retomarDe, 0u);
    EXPECT_EQ(plataforma::Decidir(t, {0, L"\"v1\"", 1000}).retomarDe, 0u);
    EXPECT_EQ(plataforma::Decidir(t, {1000, L"\"v1\"", 1000}).retomarDe, 0u);
}

// The log line of a download grows by one piece per try. The piece of a failed try ends in " | ",
// so the next one can be added straight after it, and it uses the decision for the wait and the
// starting byte.
TEST(RespostaHttp, DescricaoDeCadaTentativa) {
    Transferencia t = Completa(1000);
    t.tentativas = 4;
    t.recebidos = 400;
    t.tamanhoArquivo = 400;
    t.duracaoMs = 500;
    const plataforma::Decisao d = plataforma::Decidir(t, {400, L"\"v1\"", 1000});
    const std::wstring sAnteriores = plataforma::DescreverNovaTentativa(t, d);
    EXPECT_EQ(
        sAnteriores,
        L"tentativa 1 de 4: HTTP 200, 400 de 1000 bytes, 0,5 s: a transferência terminou antes do fim do "
        L"arquivo (400 de 1000 bytes); nova tentativa em 1,0 s, pedindo do byte 400 em diante | ");
    // The second try brings the missing 600 bytes, from 400 to 999. The counts are therefore of
    // the part, "600 de 600", while the file on disk has 1000.
    Transferencia r = Completa(600);
    r.statusHttp = 206;
    r.tentativa = 2;
    r.tentativas = 4;
    r.inicio = 400;
    r.continuacao = plataforma::Continuacao::Acrescentar;
    r.tamanhoArquivo = 1000;
    r.sTentativasAnteriores = sAnteriores;
    r.sRedirecionamentos = L"http://b/x";
    EXPECT_EQ(plataforma::DescreverTransferencia(r),
              sAnteriores +
                  L"tentativa 2 de 4: pedido do byte 400 em diante, HTTP 206, 600 de 600 bytes, 0,0 s, "
                  L"redirecionado para http://b/x, continuado do byte 400: completo");
    // The same request answered with a 200: the start stays 400, because that is what was asked,
    // but the counts become those of the whole file. The text has to give both facts, the byte
    // asked for and the restart from zero. With no redirects that piece disappears.
    r.statusHttp = 200;
    r.continuacao = plataforma::Continuacao::DoZero;
    r.recebidos = r.anunciados = 1000;
    r.cabecalhos.contentLength = 1000;
    r.sRedirecionamentos.clear();
    EXPECT_EQ(plataforma::DescreverTransferencia(r),
              sAnteriores +
                  L"tentativa 2 de 4: pedido do byte 400 em diante, HTTP 200, 1000 de 1000 bytes, 0,0 s, "
                  L"o servidor mandou o arquivo inteiro: recomeçado do zero: completo");
}

// The one HTML rule: the transfer sees the type only (its "página da rede"); the reader of
// a file written also looks at its first bytes.
TEST(RespostaHttp, RespostaHtml) {
    struct Caso {
        const char* nome;
        std::wstring tipo;
        std::string inicio;
        bool html;
        bool tipoHtml;  // what the transfer alone makes of it
    };
    // Either sign is enough: an HTML type, whatever the content, or content that opens with an
    // HTML tag, whatever the type. A BOM and blanks before the tag are skipped, but other text is
    // not, so "URL=<html>" is still a version file. "<nada" shows that a "<" alone proves nothing.
    const std::vector<Caso> casos = {
        {"texto", L"text/plain", "URL=http://s\r\n", false, false},
        {"binário", L"application/octet-stream", "URL=http://s\r\n", false, false},
        {"tipo html", L"text/html; charset=utf-8", "URL=http://s\r\n", true, true},
        {"tipo em maiúsculas", L"TEXT/HTML", "", true, true},
        {"xhtml", L"application/xhtml+xml", "", true, true},
        {"tipo com espaço antes", L" \ttext/html", "", true, true},
        {"página sem tipo", L"", "\xEF\xBB\xBF\r\n  <!DOCTYPE html><html>", true, false},
        {"página como binário", L"application/octet-stream", "<html><body>404</body></html>", true, false},
        {"página em maiúsculas", L"", "<HEAD><title>x</title>", true, false},
        {"só um sinal de menor", L"", "<nada", false, false},
        {"html depois de outro texto", L"text/plain", "URL=<html>", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(plataforma::RespostaHtml(c.tipo, c.inicio), c.html);
        EXPECT_EQ(plataforma::TipoHtml(c.tipo), c.tipoHtml);
        // The transfer's verdict on a whole answer of that type: a sign-in page, or the file.
        Transferencia t = Completa(1000);
        // The rest of the transfer is a complete 200, so nothing but the type can lead to the
        // notice of a network page.
        t.cabecalhos.sTipo = c.tipo;
        EXPECT_EQ(plataforma::Aviso(t) == plataforma::AvisoDaRede::PaginaDaRede, c.tipoHtml);
    }
}

// Which answers and which failed calls are tried again (the stops are in the decision's
// table above). A row wrong here retries what cannot get better (a refused certificate, a
// 404) or gives up on what may pass.
TEST(RespostaHttp, FalhasQuePodemPassar) {
    struct Status {
        std::uint32_t status;
        bool passa;
    };
    // Of the 4xx only 408 and 429 are worth another try, and from 500 on the server's own errors
    // are. 499 and 599 are there for the edges of that range.
    const std::vector<Status> status = {
        {304, false}, {400, false}, {401, false}, {403, false}, {404, false}, {407, false},
        {408, true},  {410, false}, {416, false}, {428, false}, {429, true},  {499, false},
        {500, true},  {502, true},  {503, true},  {504, true},  {599, true},
    };
    for (const Status& c : status) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(plataforma::StatusPassageiro(c.status), c.passa);
    }

    struct Codigo {
        std::uint32_t hr;
        bool passa;
    };
    // Codes are kept unsigned so that they read as they are usually written, and are cast on the
    // call. Those with 8007 in front wrap a Win32 error in the low 16 bits: 0x2EFF is 12031 and
    // 0x274C is 10060. Success, 0, is not a failure and so not a passing one either.
    const std::vector<Codigo> codigos = {
        {0x800C0004, true},   // INET_E_CANNOT_CONNECT
        {0x800C0005, true},   // INET_E_RESOURCE_NOT_FOUND: a mobile link losing its DNS
        {0x80072EFF, true},   // ERROR_INTERNET_CONNECTION_RESET
        {0x8007274C, true},   // WSAETIMEDOUT
        {0x800C0002, false},  // INET_E_INVALID_URL
        {0x800C0019, false},  // INET_E_INVALID_CERTIFICATE
        {0x80004004, false},  // E_ABORT: the transfer was stopped
        {0x80004005, false},  // E_FAIL
        {0x80070005, false},  // E_ACCESSDENIED
        {0x00000000, false},
    };
    for (const Codigo& c : codigos) {
        SCOPED_TRACE(c.hr);
        EXPECT_EQ(plataforma::FalhaPassageira(static_cast<std::int32_t>(c.hr)), c.passa);
    }
}

// The wait of a try: what one look at the clock does, first what wins when several limits
// are past at once, then what the clock carries from look to look.
TEST(RespostaHttp, RelogioDaTentativa) {
    using plataforma::PassoDaEspera;
    using plataforma::VistaDaTentativa;
    using Acao = PassoDaEspera::Acao;
    // The deadline counts from the start of the download and the other limits from this try or its
    // last data. With the download 10 s older than the try, the 120000 ms run out 110000 ms into
    // it, which is why the rows use 110000 and 109999.
    plataforma::LimitesDownload limites;  // 30 s to answer, 30 s without data: a 60 s floor window
    limites.prazoMs = 120000;
    // The download began 10 s before this try (an earlier try, its wait).
    constexpr std::uint64_t kInicio = 1000000;
    constexpr std::uint64_t kDownload = kInicio - 10000;
    const auto vista = [](std::uint64_t depois, bool parando, bool terminando, bool respondeu,
                          std::uint64_t semDadosHa) {
        VistaDaTentativa v;
        v.agora = kInicio + depois;
        v.parando = parando;
        v.terminando = terminando;
        v.respondeu = respondeu;
        // The argument is how long ago data last came. The row that passes 0 - 500ull wraps around
        // on purpose: subtracting it gives a time 500 ms after the clock. A plain unsigned
        // difference of the two would then be huge and look like a stall.
        v.ultimaAtividade = v.agora - semDadosHa;
        return v;
    };
    struct Caso {
        const char* nome;
        VistaDaTentativa v;
        Acao acao;
        Interrupcao motivo = Interrupcao::Nenhuma;
    };
    // The order to keep is: a stop already under way, the end of the program, the deadline, then
    // the limit that fits the phase. Before the answer only the connection limit counts, after it
    // only the time without data. Each limit is reached at its exact millisecond: 30000 stops and
    // 29999 does not.
    const std::vector<Caso> casos = {
        {"uma parada em curso espera, com tudo vencido", vista(200000, true, true, false, 200000),
         Acao::Seguir},
        {"o fim do programa antes do prazo", vista(200000, false, true, false, 0), Acao::Parar,
         Interrupcao::Cancelada},
        {"o fim do programa antes de uma parada sem dados", vista(40000, false, true, true, 40000),
         Acao::Parar, Interrupcao::Cancelada},
        {"o prazo antes da conexão", vista(110000, false, false, false, 0), Acao::Parar,
         Interrupcao::ForaDoPrazo},
        {"o prazo antes de uma parada sem dados", vista(110000, false, false, true, 40000), Acao::Parar,
         Interrupcao::ForaDoPrazo},
        {"o prazo no seu milissegundo", vista(109999, false, false, true, 0), Acao::Andar},
        {"sem resposta no limite", vista(30000, false, false, false, 30000), Acao::Parar,
         Interrupcao::SemResposta},
        {"sem resposta, um milissegundo antes", vista(29999, false, false, false, 29999), Acao::Seguir},
        {"sem resposta, o limite sem dados não conta", vista(20000, false, false, false, 60000),
         Acao::Seguir},
        {"respondida, sem dados no limite", vista(40000, false, false, true, 30000), Acao::Parar,
         Interrupcao::SemDados},
        {"respondida, o limite de conexão não conta mais", vista(40000, false, false, true, 100),
         Acao::Andar},
        {"a atividade marcada depois deste relógio", vista(40000, false, false, true, 0 - 500ull),
         Acao::Andar},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new clock for each row, because a clock remembers earlier looks: when a stop was first
        // seen, when progress was last told and when the rate window opened.
        plataforma::RelogioDaTentativa relogio(limites, kDownload, kInicio);
        const PassoDaEspera p = relogio.Olhar(c.v);
        EXPECT_EQ(p.acao, c.acao);
        EXPECT_EQ(p.motivo, c.motivo);
    }

    // No deadline: however long, never out of time.
    plataforma::LimitesDownload semPrazo;
    plataforma::RelogioDaTentativa longo(semPrazo, kDownload, kInicio);
    // 100000000 ms is more than 27 hours. The rate floor does not step in either, since this first
    // look only opens its window.
    EXPECT_EQ(longo.Olhar(vista(100000000, false, false, true, 0)).acao, Acao::Andar);

    // A stop under way has kEsperaDoAbortoMs from the first look that saw it, then the
    // transfer's thread is let go.
    plataforma::RelogioDaTentativa parando(limites, kDownload, kInicio);
    // The wait for a stop is measured from this look, at 5000 ms, and not from the start of the
    // try. One millisecond short of the limit the clock still waits, and at the limit it lets go.
    EXPECT_EQ(parando.Olhar(vista(5000, true, false, true, 0)).acao, Acao::Seguir);
    EXPECT_EQ(parando.Olhar(vista(5000 + plataforma::kEsperaDoAbortoMs - 1, true, false, true, 0)).acao,
              Acao::Seguir);
    EXPECT_EQ(parando.Olhar(vista(5000 + plataforma::kEsperaDoAbortoMs, true, false, true, 0)).acao,
              Acao::Largar);

    // AoAndar hears every kAndamentoMs, not at every look.
    plataforma::RelogioDaTentativa andando(limites, kDownload, kInicio);
    std::vector<std::uint64_t> andou;
    for (std::uint64_t ms = 1000; ms <= 1600; ms += 100) {
        if (andando.Olhar(vista(ms, false, false, true, 0)).acao == Acao::Andar) andou.push_back(ms);
    }
    // Looks come 100 ms apart but only the first and then one in three is told, so a fast loop
    // does not flood the listener.
    EXPECT_EQ(andou, (std::vector<std::uint64_t>{1000, 1300, 1600}));

    // The rate floor's window starts at the answer, not at the try: an answer after 20 s
    // has a whole 60 s to bring its 60 KiB, and no more.
    const auto lenta = [&](std::uint64_t aos60Depois) {
        plataforma::RelogioDaTentativa relogio(limites, kDownload, kInicio);
        std::vector<Interrupcao> paradas;
        for (std::uint64_t ms = 0; ms <= 80000; ms += 100) {
            VistaDaTentativa v = vista(ms, false, false, ms >= 20000, 0);
            v.chegados = ms >= 20000 ? (ms - 20000) * aos60Depois / 60000 : 0;
            const PassoDaEspera p = relogio.Olhar(v);
            if (p.acao == Acao::Parar) return std::make_pair(ms, p.motivo);
        }
        // Both returns must give the same pair type for the lambda's result to be deduced, hence
        // the explicit uint64_t on the zero.
        return std::make_pair(std::uint64_t{0}, Interrupcao::Nenhuma);
    };
    // The floor is 1 KiB/s over 60 s, or 61440 bytes. At 80000 ms the first call has brought
    // exactly that and goes on; the second has 61439 and stops there, which also shows that the
    // window is judged at its end and not before.
    EXPECT_EQ(lenta(60 * 1024), std::make_pair(std::uint64_t{0}, Interrupcao::Nenhuma));
    EXPECT_EQ(lenta(60 * 1024 - 1), std::make_pair(std::uint64_t{80000}, Interrupcao::Lenta));
}

// The limit a stop is told with, in whole seconds rounded up.
TEST(RespostaHttp, SegundosDoLimite) {
    // Values that do not divide evenly show the rounding: 1500 ms is told as 2 s and 10001 as 11.
    // The floor's window is doubled before rounding, 20002 ms giving 21; rounding first would give
    // 22.
    plataforma::LimitesDownload l;
    l.conexaoMs = 1500;
    l.semDadosMs = 10001;
    l.prazoMs = 90000;
    EXPECT_EQ(plataforma::SegundosDoLimite(Interrupcao::SemResposta, l), 2u);
    EXPECT_EQ(plataforma::SegundosDoLimite(Interrupcao::SemDados, l), 11u);
    EXPECT_EQ(plataforma::SegundosDoLimite(Interrupcao::Lenta, l),
              21u);  // the floor's window: twice the stall's
    EXPECT_EQ(plataforma::SegundosDoLimite(Interrupcao::ForaDoPrazo, l), 90u);
    // A cancel has no limit of its own, so it falls back to the figure for time without data.
    EXPECT_EQ(plataforma::SegundosDoLimite(Interrupcao::Cancelada, l), 11u);
}

}  // namespace
