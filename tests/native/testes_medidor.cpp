// Unit tests of the gauge's numbers: its range rules, and a transfer's counts shown on it.
#include "platform/janelas/ModeloMedidor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(Medidor, FaixaValorEPercentual) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<char, int>> passos;  // 'M' a new maximum, 'V' a new value
        int valor;
        int percentual;
    };
    const std::vector<Caso> casos = {
        {"ao criar", {}, 0, 0},
        {"metade", {{'V', 50}}, 50, 50},
        {"arredonda para baixo", {{'M', 3}, {'V', 2}}, 2, 66},
        {"valor acima do máximo fica no máximo", {{'V', 150}}, 100, 100},
        {"valor negativo fica no mínimo", {{'V', -5}}, 0, 0},
        {"máximo menor baixa o valor", {{'V', 80}, {'M', 40}}, 40, 100},
        {"máximo maior mantém o valor", {{'V', 80}, {'M', 400}}, 80, 20},
        {"máximo zero mostra 0%", {{'M', 0}, {'V', 10}}, 0, 0},
        {"máximo do int", {{'M', 0x7FFFFFFF}, {'V', 0x7FFFFFFF}}, 0x7FFFFFFF, 100},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        plataforma::ModeloMedidor medidor;
        for (const auto& [passo, numero] : c.passos) {
            if (passo == 'M')
                medidor.SetMaxValue(numero);
            else
                medidor.SetProgress(numero);
        }
        EXPECT_EQ(medidor.Progress(), c.valor);
        EXPECT_EQ(medidor.PercentDone(), c.percentual);
    }
}

TEST(Medidor, ContagemDaTransferenciaMantemOPercentualAlemDe32BitsComSinal) {
    struct Caso {
        std::uint64_t progresso, maximo;
        int percentual;
    };
    constexpr std::uint64_t GiB = 1ull << 30;
    const Caso casos[] = {
        {0, 0, 0},
        {50, 100, 50},
        {999, 1000, 99},
        {1000, 1000, 100},
        {0x7FFFFFFFu, 0x7FFFFFFFu, 100},
        {0x80000000u, 0xFFFFFFFFu, 50},  // 2^31 of 2^32-1 is just over one half
        {0x7FFFFFFFu, 0xFFFFFFFFu, 49},  // and one byte less is just under
        {3000000000u, 4000000000u, 75},
        {3999999999u, 4000000000u, 99},
        {4000000000u, 4000000000u, 100},
        {4000000000u, 100, 100},  // more than announced still fits the bar
        // Installers past 4 GiB, and the last byte of one
        {2 * GiB, 2 * GiB + GiB / 2, 80},
        {5 * GiB - 1, 5 * GiB, 99},
        {5 * GiB, 5 * GiB, 100},
        {(1ull << 62) - 1, 1ull << 62, 99},
        {1ull << 62, 1ull << 62, 100},
        {UINT64_MAX / 2, UINT64_MAX, 49},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.progresso) + " de " + std::to_string(c.maximo));
        const plataforma::ValoresMedidor v = plataforma::ParaMedidor(c.progresso, c.maximo);
        // Given to the gauge the way the download window gives them.
        plataforma::ModeloMedidor medidor;
        medidor.SetMaxValue(v.maximo);
        medidor.SetProgress(v.valor);
        EXPECT_EQ(medidor.PercentDone(), c.percentual);
    }
}

TEST(Medidor, BarraNuncaVoltaEChegaA100SoComOArquivoInteiro) {
    const std::uint64_t totais[] = {
        1, 999, 0x7FFFFFFFull, 0x80000000ull, (5ull << 30) / 2, (1ull << 62) + 7, UINT64_MAX};
    for (const std::uint64_t total : totais) {
        SCOPED_TRACE("total " + std::to_string(total));
        int anterior = 0;
        // A sweep of the whole transfer, then the last few bytes one by one.
        std::vector<std::uint64_t> pontos;
        for (int i = 0; i < 4096; ++i) pontos.push_back(total / 4096 * static_cast<std::uint64_t>(i));
        for (std::uint64_t falta = std::min<std::uint64_t>(total, 3); falta > 0; --falta)
            pontos.push_back(total - falta);
        pontos.push_back(total);
        std::sort(pontos.begin(), pontos.end());
        for (const std::uint64_t feito : pontos) {
            const plataforma::ValoresMedidor v = plataforma::ParaMedidor(feito, total);
            plataforma::ModeloMedidor medidor;
            medidor.SetMaxValue(v.maximo);
            medidor.SetProgress(v.valor);
            const int percentual = medidor.PercentDone();
            if (feito < total) {
                ASSERT_LT(percentual, 100) << feito;
            } else {
                ASSERT_EQ(percentual, 100);
            }
            ASSERT_GE(percentual, anterior) << feito;
            anterior = percentual;
        }
    }
}

}  // namespace
