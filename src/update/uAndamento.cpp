// The download window's line under the bar.
#include "update/uAndamento.h"

#include "update/uTextos.h"

using plataforma::Andamento;
using plataforma::Etapa;

namespace uAndamento {

namespace {

// A wait's seconds as a countdown shows them: 0.2 s left is still "1 s".
std::uint64_t SegundosDaEspera(std::uint32_t ms) {
    return (static_cast<std::uint64_t>(ms) + 999) / 1000;
}

}  // namespace

void Taxa::Amostrar(std::uint64_t ms, std::uint64_t bytes) {
    if (n_ > 0 && (bytes < amostras_[n_ - 1].bytes || ms < amostras_[n_ - 1].ms)) n_ = 0;
    if (n_ == 0 || bytes > amostras_[n_ - 1].bytes) paradaDesde_ = ms;
    // Within a tenth of a second of the one before, a sample takes the latest's place.
    if ((n_ < 2 || ms - amostras_[n_ - 2].ms >= 100) && n_ < kAmostras) ++n_;
    amostras_[n_ - 1] = {ms, bytes};
    // The oldest kept is the last at or before the window's start: the window is whole.
    int fora = 0;
    while (n_ - fora > 2 && amostras_[fora + 1].ms + kJanelaMs <= ms) ++fora;
    if (fora > 0) {
        for (int i = fora; i < n_; ++i) amostras_[i - fora] = amostras_[i];
        n_ -= fora;
    }
}

std::uint64_t Taxa::BytesPorSegundo() const {
    const Amostra& de = amostras_[0];
    const Amostra& ate = amostras_[n_ > 0 ? n_ - 1 : 0];
    if (ate.ms - de.ms < 1000) return 0;
    return (ate.bytes - de.bytes) * 1000 / (ate.ms - de.ms);
}

void Escrever(std::wstring& s, const Andamento& a, const Taxa& taxa, std::uint64_t agoraMs,
              const std::wstring& sArquivo) {
    using namespace uTextos;
    s.clear();
    if (a.etapa != Etapa::Recebendo && a.etapa != Etapa::Concluida) {
        const bool emUso = a.etapa == Etapa::ArquivoEmUso;
        return Compor(s,
                      a.etapa == Etapa::Conectando ? kConectando
                      : emUso                      ? kEsperaArquivoEmUso
                                                   : kEsperaNovaTentativa,
                      {Numero(SegundosDaEspera(a.esperaMs)),
                       emUso ? Texto(sArquivo) : Numero(static_cast<std::uint64_t>(a.tentativa)),
                       Numero(static_cast<std::uint64_t>(a.tentativas))});
    }
    BytesDeTotal(s, a.noDisco, a.total);
    if (a.etapa == Etapa::Concluida) return;
    Compor(s, kSeparador);
    const std::uint64_t parada = agoraMs > taxa.ParadaDesde() ? agoraMs - taxa.ParadaDesde() : 0;
    const std::uint64_t taxaAgora = taxa.BytesPorSegundo();
    if (parada >= Taxa::kJanelaMs) {
        SemDadosHa(s, parada / 1000);
    } else if (taxaAgora == 0) {
        Compor(s, kCalculando);
    } else {
        Velocidade(s, taxaAgora);
        if (a.total == 0) return;
        Compor(s, kSeparador);
        const std::uint64_t faltam = a.total > a.noDisco ? a.total - a.noDisco : 0;
        TempoRestante(s, (faltam + taxaAgora - 1) / taxaAgora);
    }
}

void Linha::Comecar(std::wstring sArquivo) {
    sArquivo_ = std::move(sArquivo);
    taxa_.Limpar();
    sMostrado_.clear();
    mostrou_ = false;
}

bool Linha::Relatar(const Andamento& a, std::uint64_t agoraMs) {
    if (a.etapa == Etapa::Recebendo) {
        taxa_.Amostrar(agoraMs, a.noDisco);
    } else {
        taxa_.Limpar();  // after a wait, the speed of the new try alone
    }
    Escrever(sNovo_, a, taxa_, agoraMs, sArquivo_);
    // What the transfer does now, against what the line shows: a change of step waits only
    // for the tenth of a second.
    const bool outraEtapa = !mostrou_ || a.etapa != etapa_;
    if (sNovo_ == sMostrado_) {
        etapa_ = a.etapa;
        return false;
    }
    if (mostrou_ && agoraMs - mostradoEm_ < (outraEtapa ? kMinimoMs : kIntervaloMs)) return false;
    mostrou_ = true;
    mostradoEm_ = agoraMs;
    etapa_ = a.etapa;
    sMostrado_.swap(sNovo_);
    return true;
}

}  // namespace uAndamento
