// What the download window's line under the bar says of a transfer: the bytes of the whole,
// the speed over the last seconds, the time left, the wait before another try, a file
// another program holds. Portable: the window gives it the transfer's reports and the
// clock, and shows what it returns.
#pragma once

#include <cstdint>
#include <string>

#include "platform/transferencia/Andamento.h"

namespace uAndamento {

// The speed of a transfer over a sliding window of about five seconds, not since its start.
class Taxa {
public:
    static constexpr std::uint64_t kJanelaMs = 5000;

    // The bytes on disk at ms (a steady clock). Fewer than before: the file started again.
    void Amostrar(std::uint64_t ms, std::uint64_t bytes);
    void Limpar() noexcept { n_ = 0; }

    // Bytes per second over the window; 0 before a second of samples (and when nothing came
    // in the whole window).
    std::uint64_t BytesPorSegundo() const;
    // Since when the bytes have not grown (the first sample's time, when they never did).
    std::uint64_t ParadaDesde() const noexcept { return paradaDesde_; }

private:
    struct Amostra {
        std::uint64_t ms;
        std::uint64_t bytes;
    };
    // Oldest first: one at or before the window's start, then samples a tenth of a second apart
    // or more (the newest aside): at most 52 in the window.
    static constexpr int kAmostras = 64;
    Amostra amostras_[kAmostras] = {};
    int n_ = 0;
    std::uint64_t paradaDesde_ = 0;
};

// The line for a, at agoraMs, from the speed seen so far, written into s; sArquivo: the
// destination's name.
void Escrever(std::wstring& s, const plataforma::Andamento& a, const Taxa& taxa, std::uint64_t agoraMs,
              const std::wstring& sArquivo);

// The line as the window shows it: changed about once a second while bytes come, at once
// when the transfer does something else, never twice within a tenth of a second.
class Linha {
public:
    static constexpr std::uint64_t kIntervaloMs = 1000;
    static constexpr std::uint64_t kMinimoMs = 100;

    // A new transfer into the file sArquivo (its name only).
    void Comecar(std::wstring sArquivo);

    // Whether the line changes for this report; Mostrada() is then its new text.
    bool Relatar(const plataforma::Andamento& a, std::uint64_t agoraMs);
    const std::wstring& Mostrada() const noexcept { return sMostrado_; }

private:
    std::wstring sArquivo_;
    Taxa taxa_;
    std::wstring sMostrado_;
    std::wstring sNovo_;
    plataforma::Etapa etapa_ = plataforma::Etapa::Conectando;  // of the text shown
    std::uint64_t mostradoEm_ = 0;
    bool mostrou_ = false;
};

}  // namespace uAndamento
