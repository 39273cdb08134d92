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

// At most this many samples: a second's worth of a fast link's reports is plenty.
constexpr std::size_t kMaisAmostras = 256;

}  // namespace

void Taxa::Amostrar(std::uint64_t ms, std::uint64_t bytes) {
    if (!amostras_.empty() && (bytes < amostras_.back().second || ms < amostras_.back().first)) Limpar();
    if (amostras_.empty() || bytes > amostras_.back().second) paradaDesde_ = ms;
    amostras_.emplace_back(ms, bytes);
    // The oldest kept is the last at or before the window's start: the window is whole.
    while (amostras_.size() > 2 && (amostras_[1].first + kJanelaMs <= ms || amostras_.size() > kMaisAmostras))
        amostras_.pop_front();
}

std::optional<std::uint64_t> Taxa::BytesPorSegundo() const {
    if (amostras_.size() < 2) return std::nullopt;
    const auto& [de, bytesDe] = amostras_.front();
    const auto& [ate, bytesAte] = amostras_.back();
    if (ate - de < 1000) return std::nullopt;
    return (bytesAte - bytesDe) * 1000 / (ate - de);
}

std::wstring Texto(const Andamento& a, const Taxa& taxa, std::uint64_t agoraMs, const std::wstring& sArquivo) {
    using namespace uTextos;
    switch (a.etapa) {
        case Etapa::Conectando:
            return kConectando;
        case Etapa::EsperandoNovaTentativa:
            return EsperaNovaTentativa(SegundosDaEspera(a.esperaMs), a.tentativa, a.tentativas);
        case Etapa::ArquivoEmUso:
            return EsperaArquivoEmUso(sArquivo, SegundosDaEspera(a.esperaMs));
        case Etapa::Concluida:
            return BytesDeTotal(a.noDisco, a.total);
        case Etapa::Recebendo:
            break;
    }
    std::wstring s = BytesDeTotal(a.noDisco, a.total) + kSeparador;
    const std::uint64_t parada = agoraMs > taxa.ParadaDesde() ? agoraMs - taxa.ParadaDesde() : 0;
    if (parada >= Taxa::kJanelaMs) return s + SemDadosHa(parada / 1000);
    const std::optional<std::uint64_t> taxaAgora = taxa.BytesPorSegundo();
    if (!taxaAgora) return s + kCalculando;
    s += Velocidade(*taxaAgora);
    if (a.total == 0) return s;
    if (*taxaAgora == 0) return s + kSeparador + kCalculando;
    const std::uint64_t faltam = a.total > a.noDisco ? a.total - a.noDisco : 0;
    return s + kSeparador + TempoRestante((faltam + *taxaAgora - 1) / *taxaAgora);
}

std::optional<std::wstring> Linha::Relatar(const Andamento& a, std::uint64_t agoraMs) {
    if (a.etapa == Etapa::Recebendo) {
        taxa_.Amostrar(agoraMs, a.noDisco);
    } else {
        taxa_.Limpar();  // after a wait, the speed of the new try alone
    }
    std::wstring s = Texto(a, taxa_, agoraMs, sArquivo_);
    // What the transfer does now, against what the line shows: a change of step waits only
    // for the tenth of a second.
    const bool outraEtapa = !mostrou_ || a.etapa != etapa_;
    if (s == sMostrado_) {
        etapa_ = a.etapa;
        return std::nullopt;
    }
    if (mostrou_ && agoraMs - mostradoEm_ < (outraEtapa ? kMinimoMs : kIntervaloMs)) return std::nullopt;
    mostrou_ = true;
    mostradoEm_ = agoraMs;
    etapa_ = a.etapa;
    sMostrado_ = s;
    return s;
}

}  // namespace uAndamento
