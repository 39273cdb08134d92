// The version file's step: its address, its fetch within its bound, its signature; what the
// bytes say is judged in uPassos.
#include "update/uVerificacao.h"

#include <algorithm>

#include "common/Funcoes.h"
#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Ascii.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Texto.h"
#include "update/uTextos.h"

namespace uVerificacao {

// Takes the settings by value, so the caller's limits stay as they were and the same ones can also
// feed LimitesInstalador. Only the byte bound, the tries and the whole deadline are replaced; the
// connection and no-data limits pass through and are what the deadline is built from.
plataforma::LimitesDownload LimitesArquivoVersao(plataforma::LimitesDownload limites) {
    limites.bytes = kLimiteArquivoVersao;
    limites.tentativas = 2;
    // Two tries, each allowed one connection limit and one no-data limit: with 10000 ms and 30000
    // ms the deadline is 80000 ms. The sum is made in 64 bits and cut to the 32-bit maximum on the
    // next line; without that, very long settings would wrap round to a short deadline.
    const std::uint64_t prazo = 2ull * limites.conexaoMs + 2ull * limites.semDadosMs;
    limites.prazoMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(prazo, 0xFFFFFFFFu));
    return limites;
}

plataforma::LimitesDownload LimitesInstalador(plataforma::LimitesDownload limites) {
    // Announced or not: a length past it is no installer of ours.
    limites.bytes = kMaiorInstalador;
    // The same bound serves a transfer that announces no length, where the excess can only be
    // noticed as the bytes arrive. The deadline prazoMs is not set here, so it stays as the caller
    // gave it.
    limites.bytesSemTamanho = kMaiorInstalador;
    limites.margemLivre = plataforma::kMargemLivre;
    limites.tentativas = 4;
    return limites;
}

// The decoder is handed in as an argument, the same one that Verificar gives to uPassos::Julgar,
// so both routes turn the same bytes into the same text.
uRegras::OfertaVersao OfertaDosBytes(std::string_view bytes, std::wstring_view sRadical) {
    return uPassos::OfertaDosBytes(bytes, sRadical, plataforma::DecodificarAnsi);
}

uRegras::OfertaVersao LerCopia(const std::wstring& sCaminho, std::wstring_view sRadical) {
    return OfertaDosBytes(plataforma::LerBytes(sCaminho, kLimiteArquivoVersao), sRadical);
}

Resultado Verificar(const Pedido& pedido) {
    Resultado r;
    const std::wstring sArquivoVersao = uRegras::NomeArquivoVersao(pedido.sArquivo);
    // Set before the first way out, so that the caller can tell the address even when nothing was
    // fetched.
    r.sUrlVersao = pedido.sEndereco + sArquivoVersao;
    // The copy's name is the program's: a FILE too long for the folder is the setting's fault.
    if (!uRegras::CaminhoCabe(pedido.sDirBase, sArquivoVersao)) {
        r.fim = Fim::ProgramaLongo;
        return r;
    }

    // On failure fim keeps its initial ArquivoNaoObtido and r.download holds the details; bytes
    // and leitura stay empty.
    if (!Funcoes::BaixarArquivo(r.sUrlVersao, pedido.sCopia, LimitesArquivoVersao(pedido.limites),
                                &r.download))
        return r;

    // Read through the handle that wrote it: the name could lead elsewhere by now.
    r.bytes = plataforma::LerBytesAbertos(r.download.arquivo.get(), pedido.sCopia, kLimiteArquivoVersao);
    // Let go only after the read, which needs the handle, so that the returned result no longer
    // holds the copy open.
    r.download.arquivo.reset();
    r.leitura = uPassos::Julgar(r.bytes, r.download.transferencia.cabecalhos.sTipo, pedido.sArquivo,
                                pedido.sDirAtualizacoes, plataforma::DecodificarAnsi);
    r.fim = r.leitura.fim;
    return r;
}

namespace {

std::wstring Tempo(std::int64_t t) {
    return plataforma::Utf8ParaTexto(cms::DescreverTempo(t));
}

}  // namespace

// The tests run from the form of the lines to the signature and only then to what the lines say:
// expiry and name mean something only once the signature over them holds. The first test that
// fails names the state, and the fields filled so far go back with it for Descrever and Erro.
AssinaturaDaVersao ConferirAssinatura(const Resultado& r, std::wstring_view sArquivoVersao) {
    AssinaturaDaVersao a;
    a.agora = plataforma::Agora();
    const long long servidor = plataforma::SegundosDeDataHttp(r.download.transferencia.cabecalhos.sData);
    // A date that is missing or unreadable becomes 0, which Descrever and Erro take as no server
    // date. The server's time serves their texts only; the expiry below is judged by this
    // computer's clock.
    a.servidor = servidor > 0 ? servidor : 0;
    a.linhas = uVersaoAssinada::Ler(r.bytes);
    const auto com = [&a](Assinatura e) {
        a.estado = e;
        return a;
    };
    if (a.linhas.estado == uVersaoAssinada::Estado::SemAssinatura) return com(Assinatura::Ausente);
    if (a.linhas.estado == uVersaoAssinada::Estado::Malformado) return com(Assinatura::Malformada);
    a.veredito = plataforma::VerificarAssinaturaDestacada(a.linhas.der, a.linhas.assinados);
    // Tested before confiavel, so that a broken chain or a revoked certificate is told as Invalida
    // and not as another publisher's signature.
    if (!a.veredito.cadeiaValida || a.veredito.revogacao == plataforma::Revogacao::Revogado)
        return com(Assinatura::Invalida);
    if (!a.veredito.confiavel) return com(Assinatura::OutroEditor);
    // The last second still counts: with expira 1000, agora 1000 passes and 1001 is Expirada.
    if (a.agora > a.linhas.expira) return com(Assinatura::Expirada);
    // Ties the signed lines to the file that was asked for: a genuine version file of one program,
    // served under the name of another, stops here.
    if (ascii::Minusculas(plataforma::Utf8ParaTexto(a.linhas.sArquivo)) !=
        ascii::Minusculas(std::wstring(sArquivoVersao)))
        return com(Assinatura::OutroPrograma);
    return com(Assinatura::Valida);
}

std::wstring AssinaturaDaVersao::Descrever() const {
    // The file name comes from the server's bytes, so its control characters are escaped; a raw
    // one could break the single log line.
    const std::wstring sLinhas = L"EXPIRA=" + plataforma::Utf8ParaTexto(linhas.sExpira) + L", ARQUIVO=" +
                                 uRegras::EscaparControles(plataforma::Utf8ParaTexto(linhas.sArquivo)) +
                                 L", SHA256=" +
                                 plataforma::Utf8ParaTexto(uVersaoAssinada::Hex(linhas.sha256));
    switch (estado) {
        case Assinatura::Ausente:
            return L"sem assinatura (só as duas linhas são lidas)";
        case Assinatura::Malformada:
            return L"recusada: " + plataforma::Utf8ParaTexto(linhas.sMotivo);
        case Assinatura::Invalida:
        case Assinatura::OutroEditor:
            return L"recusada: " + veredito.Motivo() + L" (" + veredito.Descrever() + L")";
        case Assinatura::Expirada:
            return L"recusada: expirou em " + Tempo(linhas.expira) + L", relógio deste computador " +
                   Tempo(agora) +
                   (servidor > 0 ? L", data do servidor " + Tempo(servidor)
                                 : std::wstring(L", sem data do servidor")) +
                   L" (" + sLinhas + L")";
        case Assinatura::OutroPrograma:
            return L"recusada: é de outro programa (" + sLinhas + L")";
        case Assinatura::Valida:
            return L"válida, " + veredito.Descrever() + L"; expira em " + Tempo(linhas.expira) + L" (" +
                   sLinhas + L")";
    }
    return {};
}

std::wstring AssinaturaDaVersao::Erro() const {
    switch (estado) {
        case Assinatura::Ausente:
        case Assinatura::Valida:
            return {};
        case Assinatura::Malformada:
        case Assinatura::Invalida:
            return uTextos::kVersaoAssinaturaInvalida;
        case Assinatura::OutroEditor:
            // The common name is preferred, and the full signer text stands in when there is none.
            return uTextos::VersaoDeOutroEditor(uRegras::EscaparControles(
                veredito.sNomeComum.empty() ? veredito.sAssinante : veredito.sNomeComum));
        // The server's time is passed on only when it came and lies more than 86400 seconds from
        // this clock, either way: 86401 counts, 86400 does not. Otherwise the third text is empty.
        case Assinatura::Expirada: {
            // A clock a day or more away from the server's is told as such.
            const bool relogio = servidor > 0 && (agora - servidor > 86400 || servidor - agora > 86400);
            return uTextos::VersaoExpirada(Tempo(linhas.expira), Tempo(agora),
                                           relogio ? Tempo(servidor) : L"");
        }
        case Assinatura::OutroPrograma:
            return uTextos::VersaoDeOutroPrograma(
                uRegras::EscaparControles(plataforma::Utf8ParaTexto(linhas.sArquivo)));
    }
    // Each state returns inside the switch; this line only gives a value outside the enumeration a
    // defined result.
    return {};
}

}  // namespace uVerificacao
