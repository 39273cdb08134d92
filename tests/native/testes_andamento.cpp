// Unit tests of what the download window's line says: sizes, speeds and times as people
// read them, the speed over a sliding window, and how often the line changes.
#include "update/uAndamento.h"
#include "update/uTextos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plataforma::Andamento;
using plataforma::Etapa;

constexpr std::uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;

TEST(Andamento, TamanhosArredondamParaBaixo) {
    const std::vector<std::pair<std::uint64_t, std::wstring>> casos = {
        {0, L"0 bytes"},
        {1023, L"1023 bytes"},
        {kKB, L"1 KB"},
        {2 * kKB - 1, L"1 KB"},
        {kMB - 1, L"1023 KB"},
        {kMB, L"1,0 MB"},
        {kMB * 2 - 1, L"1,9 MB"},  // never more than there is
        {12 * kMB + kMB * 35 / 100, L"12,3 MB"},
        {kGB - 1, L"1023,9 MB"},
        {kGB * 3 / 2, L"1,5 GB"},
        {8 * kGB, L"8,0 GB"},
        {UINT64_MAX, L"17179869183,9 GB"},  // no overflow on the way
    };
    for (const auto& [bytes, sTexto] : casos) EXPECT_EQ(uTextos::Tamanho(bytes), sTexto) << bytes;
}

template <typename... Argumentos>
std::wstring Escrito(void (*escrever)(std::wstring&, Argumentos...), Argumentos... argumentos) {
    std::wstring s;
    escrever(s, argumentos...);
    return s;
}

TEST(Andamento, VelocidadesETemposRestantes) {
    EXPECT_EQ(Escrito(uTextos::Velocidade, 1228 * kKB), L"1,1 MB/s");
    EXPECT_EQ(Escrito(uTextos::Velocidade, 48 * kKB), L"48 KB/s");
    EXPECT_EQ(Escrito(uTextos::Velocidade, std::uint64_t{0}), L"0 bytes/s");
    const std::vector<std::pair<std::uint64_t, std::wstring>> tempos = {
        {0, L"cerca de 0 s restantes"},
        {28, L"cerca de 28 s restantes"},
        {59, L"cerca de 59 s restantes"},
        {60, L"cerca de 1 min restantes"},
        {89, L"cerca de 1 min restantes"},
        {90, L"cerca de 2 min restantes"},  // the nearest minute
        {59 * 60 + 29, L"cerca de 59 min restantes"},
        {59 * 60 + 30, L"cerca de 1 h 0 min restantes"},
        {80 * 60, L"cerca de 1 h 20 min restantes"},
    };
    for (const auto& [segundos, sTexto] : tempos)
        EXPECT_EQ(Escrito(uTextos::TempoRestante, segundos), sTexto) << segundos;
}

TEST(Andamento, TaxaDaJanelaDeslizanteNaoDesdeOInicio) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> amostras;  // ms, bytes
        std::uint64_t bytesPorSegundo;                                  // 0: none yet
    };
    const std::vector<Caso> casos = {
        {"nenhuma amostra", {}, 0},
        {"menos de um segundo", {{0, 0}, {999, 5000}}, 0},
        {"um segundo", {{0, 0}, {1000, 5000}}, 5000},
        // 10 s at 1 MB/s, then 5 s at 100 KB/s: the window sees only the slow part.
        {"a janela esquece o começo",
         {{0, 0},
          {5000, 5 * kMB},
          {10000, 10 * kMB},
          {12500, 10 * kMB + 250 * kKB},
          {15000, 10 * kMB + 500 * kKB}},
         100 * kKB},
        // Nothing comes: the speed falls.
        {"parado", {{0, 0}, {1000, 100 * kKB}, {2000, 200 * kKB}, {4000, 200 * kKB}}, 50 * kKB},
        {"parado a janela inteira", {{0, 0}, {1000, kMB}, {6000, kMB}, {7000, kMB}}, 0},
        // The file started again from zero: the speed of the new start alone.
        {"recomeço do zero", {{0, 0}, {2000, 4 * kMB}, {3000, 0}, {4000, 300 * kKB}}, 300 * kKB},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        uAndamento::Taxa taxa;
        for (const auto& [ms, bytes] : c.amostras) taxa.Amostrar(ms, bytes);
        EXPECT_EQ(taxa.BytesPorSegundo(), c.bytesPorSegundo);
    }
}

TEST(Andamento, OQueALinhaDiz) {
    const std::wstring sArquivo = L"quarvo_2_5_1.exe";
    uAndamento::Taxa taxa;
    const auto texto = [&](const Andamento& a, std::uint64_t agora) {
        std::wstring s;
        uAndamento::Escrever(s, a, taxa, agora, sArquivo);
        return s;
    };
    const std::uint64_t total = 45 * kMB + kMB * 65 / 100;  // "45,6 MB"
    Andamento a{Etapa::Recebendo, 12 * kMB + kMB * 35 / 100, total, 1, 4, 0};

    taxa.Amostrar(0, 0);
    taxa.Amostrar(500, a.noDisco);
    EXPECT_EQ(texto(a, 500), L"12,3 MB de 45,6 MB · calculando…");
    // 1,25 MB/s with 33,3 MB to go: 27 s, rounded up.
    taxa.Limpar();
    taxa.Amostrar(0, a.noDisco - 6 * kMB - kMB / 4);
    taxa.Amostrar(5000, a.noDisco);
    EXPECT_EQ(texto(a, 5000), L"12,3 MB de 45,6 MB · 1,2 MB/s · cerca de 27 s restantes");
    // No length announced: no total, no time left.
    a.total = 0;
    EXPECT_EQ(texto(a, 5000), L"12,3 MB · 1,2 MB/s");
    a.total = total;
    // Nothing for the whole window: said so, with how long.
    taxa.Amostrar(9000, a.noDisco);
    taxa.Amostrar(12000, a.noDisco);
    EXPECT_EQ(texto(a, 12000), L"12,3 MB de 45,6 MB · nenhum dado recebido há 7 s");

    EXPECT_EQ(texto({Etapa::Conectando, 0, 0, 1, 4, 0}, 0), L"Conectando ao servidor…");
    EXPECT_EQ(texto({Etapa::EsperandoNovaTentativa, kMB, total, 2, 4, 2001}, 0),
              L"Conexão interrompida; tentando de novo em 3 s (tentativa 2 de 4)");
    EXPECT_EQ(texto({Etapa::EsperandoNovaTentativa, kMB, total, 4, 4, 1}, 0),
              L"Conexão interrompida; tentando de novo em 1 s (tentativa 4 de 4)");
    EXPECT_EQ(texto({Etapa::ArquivoEmUso, 0, 0, 1, 4, 6000}, 0),
              L"Aguardando até 6 s que outro programa libere o arquivo quarvo_2_5_1.exe…");
    EXPECT_EQ(texto({Etapa::Concluida, total, total, 1, 4, 0}, 0), L"45,6 MB de 45,6 MB");
}

TEST(Andamento, ALinhaMudaCercaDeUmaVezPorSegundoENuncaMaisDeDezVezes) {
    // A download at 1 MB/s reported every 50 ms for 20 s, with a wait of 4 s before a second
    // try in the middle: the line changes about once a second while bytes come, at once when
    // the transfer waits, counts the wait down, and never more than ten times in a second.
    uAndamento::Linha linha;
    linha.Comecar(L"q.exe");
    std::vector<std::uint64_t> mudancas;
    std::vector<std::wstring> textos;
    std::uint64_t bytes = 0;
    for (std::uint64_t ms = 0; ms <= 20000; ms += 50) {
        Andamento a{Etapa::Recebendo, bytes, 30 * kMB, 1, 4, 0};
        if (ms < 200) a.etapa = Etapa::Conectando;
        if (ms >= 8000 && ms < 12000) {
            a = {Etapa::EsperandoNovaTentativa,         bytes, 30 * kMB, 2, 4,
                 static_cast<std::uint32_t>(12000 - ms)};
        } else if (ms >= 200) {
            bytes += 50 * kKB;
        }
        if (linha.Relatar(a, ms)) {
            mudancas.push_back(ms);
            textos.push_back(linha.Mostrada());
        }
    }
    ASSERT_FALSE(mudancas.empty());
    EXPECT_EQ(textos.front(), L"Conectando ao servidor…");
    for (size_t i = 0; i + 10 < mudancas.size(); ++i) EXPECT_GE(mudancas[i + 10] - mudancas[i], 1000u);
    EXPECT_GE(mudancas.size(), 17u);  // about once a second over 20 s
    EXPECT_LE(mudancas.size(), 24u);
    // The wait is told as soon as it begins, and counted down a second at a time.
    std::vector<std::wstring> espera;
    for (size_t i = 0; i < textos.size(); ++i) {
        if (mudancas[i] >= 8000 && mudancas[i] < 12000) espera.push_back(textos[i]);
    }
    ASSERT_FALSE(espera.empty());
    EXPECT_EQ(espera.front(), L"Conexão interrompida; tentando de novo em 4 s (tentativa 2 de 4)");
    EXPECT_EQ(mudancas[std::find(textos.begin(), textos.end(), espera.front()) - textos.begin()], 8000u);
    EXPECT_EQ(espera.back(), L"Conexão interrompida; tentando de novo em 1 s (tentativa 2 de 4)");
    EXPECT_EQ(espera.size(), 4u);
    // After the wait the new try's speed, once it has a second of its own.
    EXPECT_NE(textos.back().find(L"1000 KB/s"), std::wstring::npos) << textos.back();
}

}  // namespace
