// Unit tests of the verdict on a finished transfer and of the response headers it reads.
#include "platform/RespostaHttp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plataforma::Interrupcao;
using plataforma::Transferencia;

TEST(RespostaHttp, LerCabecalhos) {
    struct Caso {
        std::wstring cabecalhos;
        long long contentLength;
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

Transferencia Completa(std::uint64_t bytes) {
    Transferencia t;
    t.statusHttp = 200;
    t.recebidos = t.anunciados = bytes;
    t.tamanhoArquivo = static_cast<long long>(bytes);
    t.cabecalhos.contentLength = static_cast<long long>(bytes);
    t.limiteSegundos = 30;
    return t;
}

TEST(RespostaHttp, VereditoDaTransferencia) {
    struct Caso {
        const char* nome;
        Transferencia t;
        std::wstring motivo;  // empty: the download is good
    };
    auto com = [](auto mudar) {
        Transferencia t = Completa(1000);
        mudar(t);
        return t;
    };
    const std::vector<Caso> casos = {
        {"completa", Completa(1000), L""},
        {"sem Content-Length", com([](Transferencia& t) {
             t.cabecalhos.contentLength = -1;
             t.anunciados = 0;
         }),
         L""},
        {"vazia", Completa(0), L""},
        {"codificada, de outro tamanho no disco", com([](Transferencia& t) {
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
        {"maior que o limite sem ser interrompida", com([](Transferencia& t) { t.limiteBytes = 999; }),
         L"o arquivo passa do limite de 999 bytes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(plataforma::MotivoDaFalha(c.t), c.motivo);
    }
}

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
    EXPECT_EQ(plataforma::DescreverTransferencia(Transferencia{}, L"Não foi possível criar uma janela"),
              L"sem resposta HTTP, 0 bytes, 0,0 s: Não foi possível criar uma janela");
}

}  // namespace
