// The judgements of a check's steps over text and bytes.
#include "update/uPassos.h"

#include "platform/transferencia/RespostaHttp.h"

namespace uPassos {

uRegras::OfertaVersao OfertaDosBytes(std::string_view bytes, std::wstring_view sRadical,
                                     Decodificador decodificar) {
    const uRegras::LinhasVersao linhas = uRegras::PrimeirasDuasLinhas(bytes.substr(0, kLimiteArquivoVersao));
    return uRegras::LerOferta(decodificar(linhas.sLinha1), decodificar(linhas.sLinha2), sRadical);
}

Leitura Julgar(std::string_view bytes, std::wstring_view sTipo, std::wstring_view sArquivo,
               std::wstring_view sDirAtualizacoes, Decodificador decodificar) {
    Leitura l;
    l.inicio = std::string(bytes.substr(0, kInicioPagina));
    l.paginaHtml = plataforma::RespostaHtml(sTipo, l.inicio);
    l.oferta = OfertaDosBytes(bytes, uRegras::Radical(sArquivo), decodificar);
    if (l.oferta.sVersao.empty()) {
        l.fim = Fim::SemVersao;
        return l;
    }
    switch (uRegras::AvaliarVersao(l.oferta.sVersao, l.oferta.sNomeInstalador, sDirAtualizacoes)) {
        case uRegras::VersaoRecusada::Caracteres:
            l.fim = Fim::VersaoComCaracteres;
            break;
        case uRegras::VersaoRecusada::LongaDemais:
            l.fim = Fim::VersaoLonga;
            break;
        case uRegras::VersaoRecusada::ProgramaLongo:
            l.fim = Fim::ProgramaLongo;
            break;
        case uRegras::VersaoRecusada::Nenhuma:
            // Only from the web: a file, drive or share location would be read or started
            // locally, and a share is sent the user's network credentials before any check.
            l.fim = uRegras::LocalDownloadPermitido(l.oferta.sLocal) ? Fim::Oferta : Fim::LocalRecusado;
            break;
    }
    return l;
}

Fim Desfecho(Fim fimDaLeitura, Assinatura assinatura, bool exigirAssinatura) {
    if (fimDaLeitura == Fim::ProgramaLongo || fimDaLeitura == Fim::ArquivoNaoObtido) return fimDaLeitura;
    if (assinatura == Assinatura::Ausente) return exigirAssinatura ? Fim::AssinaturaExigida : fimDaLeitura;
    if (assinatura != Assinatura::Valida) return Fim::AssinaturaRecusada;
    return fimDaLeitura;
}

}  // namespace uPassos
