// The doctor's lines, from the client's outcome and the publisher's rules.
#include "publicar/Parecer.h"

#include <optional>
#include <utility>

#include "platform/sistema/Enderecos.h"
#include "platform/sistema/Numeros.h"
#include "platform/transferencia/RespostaHttp.h"
#include "publicar/RegrasPublicacao.h"
#include "update/uDesfechos.h"
#include "update/uRegras.h"

namespace publicar {

namespace {

using uPassos::Fim;

// A line that counts in the verdict: aviso is false, so Falhou takes ok = false here as the end of
// the check.
Linha Passo(std::string sId, bool ok, std::wstring sTitulo, std::wstring sTexto) {
    return Linha{false, ok, std::move(sId), std::move(sTitulo), std::move(sTexto)};
}

// ok is true as well, but Falhou already passes over the line because aviso is set. A warning can
// therefore never end the report, however serious its text.
Linha Aviso(std::string sId, std::wstring sTitulo, std::wstring sTexto) {
    return Linha{true, true, std::move(sId), std::move(sTitulo), std::move(sTexto)};
}

// A step with its warnings: after it when it passes, before it when it fails (nothing
// follows a failed step).
void Juntar(Linhas& linhas, const Linha& passo, const Linhas& avisos) {
    if (passo.ok) linhas.push_back(passo);
    linhas.insert(linhas.end(), avisos.begin(), avisos.end());
    if (!passo.ok) linhas.push_back(passo);
}

// The first n characters of a line, as its label.
std::wstring Inicio(std::wstring_view sLinha, std::size_t n) {
    // substr cuts n down to what is there, so a line shorter than the label comes back whole and
    // an empty one comes back empty, without throwing.
    return std::wstring(sLinha.substr(0, n));
}

// What the client does instead of asking, in the doctor's words for that end of the check
// (the catalogue's). A fetch the doctor reads on past is the network's sign-in page.
std::wstring OQueOClienteFaria(Fim fim, uPassos::Assinatura assinatura = uPassos::Assinatura::Ausente) {
    if (fim == Fim::ArquivoNaoObtido) return uDesfechos::OutroCliente(uDesfechos::Desfecho::PaginaDaRede);
    const std::optional<uDesfechos::Desfecho> desfecho = uDesfechos::DoPasso(fim, assinatura);
    // An end that maps to no outcome is read as the client going on to offer, which is why a
    // missing value gets a sentence of its own and not an error.
    return desfecho ? uDesfechos::OutroCliente(*desfecho) : L"o cliente ofereceria a versão";
}

const std::wstring kRefazer = L"gere-o de novo com ZVRPublicar publicar e copie-o para o servidor";

// Writes exactly one line under "tipo_versao". Either sign of a page is enough: what the reading
// found in the content, or the caller's paginaDaRede. The same page is then a warning or a failed
// step depending on fim alone, and only the failed step keeps the later steps from running.
void Conteudo(const ArquivoRecebido& a, Linhas& linhas) {
    const std::wstring sTipo = a.sTipo.empty() ? std::wstring(L"não informado") : a.sTipo;
    const bool html = a.leitura.paginaHtml || a.paginaDaRede;
    if (!html) {
        linhas.push_back(Passo("tipo_versao", true, L"Conteúdo", L"texto (tipo " + sTipo + L")"));
        return;
    }
    const std::wstring sPagina = L"o servidor enviou uma página HTML (tipo " + sTipo +
                                 L") onde deveria estar o arquivo de versão, um texto de duas linhas";
    // A page is the cause only where the client refuses what came.
    if (a.fim == Fim::Oferta)
        linhas.push_back(
            Aviso("tipo_versao", L"Conteúdo", sPagina + L"; o cliente a leria e ofereceria a versão"));
    else
        linhas.push_back(Passo("tipo_versao", false, L"Conteúdo",
                               sPagina + L"; " + OQueOClienteFaria(a.fim, a.assinatura)));
}

void Assinatura(const ArquivoRecebido& a, Linhas& linhas) {
    const std::wstring sTitulo = L"Assinatura do arquivo de versão";
    // The client looks at it only once the file came and its name fits.
    if (a.fim == Fim::ArquivoNaoObtido || a.fim == Fim::ProgramaLongo) return;
    if (a.assinatura == uPassos::Assinatura::Ausente) {
        linhas.push_back(
            Aviso("assinatura_versao", sTitulo,
                  L"o arquivo de versão não está assinado: os clientes construídos com "
                  L"ZVR_EXIGIR_VERSAO_ASSINADA o recusariam, e nada impede que outro servidor o troque"));
        return;
    }
    // Only AssinaturaRecusada fails this step. With another refusal, such as SemVersao, the
    // signature passes here and the line at fault fails later.
    linhas.push_back(Passo("assinatura_versao", a.fim != Fim::AssinaturaRecusada, sTitulo, L""));
}

void Linha1(const ArquivoRecebido& a, Linhas& linhas) {
    const std::wstring sTitulo = L"Linha 1";
    const uRegras::OfertaVersao& o = a.leitura.oferta;
    // rfind with position 0 can match only at the start, so this is a "begins with" test on the
    // three bytes. A mark further into the file does not count.
    const bool bom = a.leitura.inicio.rfind("\xEF\xBB\xBF", 0) == 0;
    const bool rotulo = TemRotulo(o.sLinha1, uRegras::kRotuloUrl);
    const std::wstring sBom =
        L"o arquivo de versão começa com a marca de ordem de bytes (BOM) de um editor que grava UTF-8; "
        L"o cliente a leria como parte do rótulo \"URL=\" e usaria " +
        Aspas(o.sLocal) + L"; grave-o sem BOM (ANSI) ou " + kRefazer;
    const std::wstring sRotulo = L"deveria começar com o rótulo \"URL=\", mas começa com " +
                                 Aspas(Inicio(o.sLinha1, uRegras::kRotuloUrl.size())) +
                                 L"; o cliente descartaria esses quatro caracteres e usaria " +
                                 Aspas(o.sLocal);
    // Tested before fim, so that an empty file is named as such and not as a refusal of its
    // address or, later, as a missing version.
    if (a.leitura.inicio.empty()) {
        linhas.push_back(
            Passo("linha1", false, sTitulo,
                  L"o arquivo de versão está vazio: o cliente não ofereceria nada; " + kRefazer));
        return;
    }
    // The three causes are tried in order: the byte order mark, then the missing label, and the
    // address itself only when both are ruled out. The mark goes first because it sits in front of
    // the label and would otherwise be told as a wrong label.
    if (a.fim == Fim::LocalRecusado) {
        linhas.push_back(Passo("linha1", false, sTitulo,
                               bom       ? sBom
                               : !rotulo ? sRotulo
                                         : L"rótulo \"URL=\", mas o endereço dos instaladores " +
                                               Aspas(o.sLocal) + L" não é http:// nem https://"));
        return;
    }
    // The client takes line 1 (or ends on line 2 before it looks at it): the publisher's
    // rules warn beside it.
    Linhas avisos;
    if (bom) {
        avisos.push_back(Aviso("linha1_bom", sTitulo, sBom));
    } else if (!rotulo && !o.sLinha1.empty()) {
        avisos.push_back(Aviso("linha1_rotulo", sTitulo, sRotulo));
    }
    // These address checks form one chain, so at most one of them warns. The first can still match
    // here, although LocalRecusado has returned above, when the client's check ended for another
    // reason.
    if (!uRegras::LocalDownloadPermitido(o.sLocal)) {
        avisos.push_back(
            Aviso("linha1_endereco", sTitulo,
                  L"o endereço dos instaladores " + Aspas(o.sLocal) +
                      L" não é http:// nem https://: o cliente o recusaria com uma versão na linha 2"));
    } else if (!uRegras::EnderecoHttp(o.sLocal)) {
        avisos.push_back(
            Aviso("linha1_servidor", sTitulo,
                  L"o endereço dos instaladores " + Aspas(o.sLocal) +
                      L" não tem servidor depois de \"://\": o cliente ofereceria a versão, mas o "
                      L"download do instalador falharia"));
    } else if (const UrlPublicavel u = AvaliarUrlPublicada(o.sLocal); u == UrlPublicavel::Caracteres) {
        // Of the publisher's verdicts on the address, only Caracteres is told at this point; the
        // others add no line.
        avisos.push_back(Aviso("linha1_endereco", sTitulo, MotivoUrl(u, o.sLocal)));
    }
    // Outside the chain above, so an address can get this warning in addition to one of those.
    if (const std::wstring sHttp = AvisoHttp(o.sLocal); !sHttp.empty())
        avisos.push_back(Aviso("linha1_http", sTitulo, sHttp));
    std::wstring sTexto =
        (rotulo ? L"rótulo \"URL=\", endereço dos instaladores " : L"endereço dos instaladores ") + o.sLocal;
    if (rotulo && o.sLinha1.substr(uRegras::kRotuloUrl.size()) != o.sLocal)
        sTexto += L" (o cliente o usa em minúsculas)";
    Juntar(linhas, Passo("linha1", true, sTitulo, sTexto), avisos);
}

void Linha2(const ArquivoRecebido& a, Linhas& linhas) {
    const std::wstring sTitulo = L"Linha 2";
    const uRegras::OfertaVersao& o = a.leitura.oferta;
    const std::wstring& sVersao = o.sVersao;
    const bool rotulo = TemRotulo(o.sLinha2, uRegras::kRotuloVersao);
    Linhas avisos;
    if (!rotulo && !o.sLinha2.empty()) {
        avisos.push_back(Aviso("linha2_rotulo", sTitulo,
                               L"deveria começar com o rótulo \"VERSAO=\", mas começa com " +
                                   Aspas(Inicio(o.sLinha2, uRegras::kRotuloVersao.size())) +
                                   L"; o cliente descartaria esses sete caracteres e leria a versão " +
                                   Aspas(sVersao)));
    }
    // The client's refusal, told by the publisher's sentence for it.
    VersaoPublicavel recusa = VersaoPublicavel::Aceita;
    // ProgramaLongo is told here only when the file was fetched; without a fetch,
    // ParecerEnderecoVersao has its own failed step for it.
    switch (a.fim) {
        case Fim::SemVersao:
            recusa = VersaoPublicavel::Vazia;
            break;
        case Fim::VersaoComCaracteres:
            recusa = VersaoPublicavel::Caracteres;
            break;
        case Fim::VersaoLonga:
            recusa = VersaoPublicavel::LongaDemais;
            break;
        case Fim::ProgramaLongo:
            recusa = VersaoPublicavel::ProgramaLongo;
            break;
        default:
            break;
    }
    if (recusa != VersaoPublicavel::Aceita) {
        Juntar(linhas, Passo("linha2", false, sTitulo, MotivoVersao(recusa, sVersao)), avisos);
        return;
    }
    // What the client takes but the publisher would not publish: spaces at either end (they go
    // into the installer's name), letters beyond ASCII (read in each customer's code page).
    const VersaoPublicavel v = AvaliarVersaoPublicada(sVersao, a.sRadical, a.sPastaCliente);
    // Other verdicts of the publisher's rule are not written, so the step below follows fim and
    // not this stricter judgement.
    if (v == VersaoPublicavel::Espacos || v == VersaoPublicavel::ForaDoAscii)
        avisos.push_back(Aviso("linha2_versao", sTitulo,
                               MotivoVersao(v, sVersao) + L"; o cliente ofereceria a versão assim mesmo"));
    Juntar(linhas,
           Passo("linha2", true, sTitulo,
                 (rotulo ? L"rótulo \"VERSAO=\", versão " : L"versão ") + Aspas(sVersao)),
           avisos);
}

}  // namespace

// An empty list has not failed. ParecerArquivoVersao asks this after each step, over all the lines
// so far.
bool Falhou(const Linhas& linhas) {
    for (const Linha& l : linhas)
        if (!l.aviso && !l.ok) return true;
    return false;
}

std::wstring AvisoHttp(std::wstring_view sUrl) {
    // Plain http:// can be answered by anyone on the way (a café's Wi-Fi, a proxy): the
    // signature still guards the installer, but not which version is offered.
    if (plataforma::Esquema(sUrl) != plataforma::EsquemaWeb::Http) return {};
    return Aspas(sUrl) +
           L" usa http:// sem criptografia: quem estiver no caminho pode trocar a versão oferecida; prefira "
           L"https://";
}

Linhas ParecerConfiguracoes(const uConfiguracoes::Configuracoes& c) {
    std::wstring sTexto = (c.sIni.empty() ? std::wstring(L"--host") : c.sIni) + L": HOST=" + c.sHost +
                          L", programa " + c.sArquivo + L", limite de tempo " +
                          plataforma::Decimal(c.limites.conexaoMs / 1000) + L" s";
    if (!c.sAviso.empty()) sTexto += L" (" + c.sAviso + L")";
    if (plataforma::TemCredenciais(c.sHost)) sTexto += L", com usuário e senha no HOST";
    // The test is on sEndereco, the address the client would contact, while the wording of the
    // reason looks at sHost, as the user wrote it. The failed step is returned alone, with no
    // warnings beside it.
    if (!uPassos::HostContatado(c.sEndereco)) {
        sTexto += c.sHost.empty() ? L": HOST está vazio" : L": HOST não é um endereço http:// ou https://";
        sTexto += L"; " + std::wstring(uDesfechos::OutroCliente(uDesfechos::Desfecho::HostRecusado));
        return {Passo("configuracoes", false, L"Configurações", sTexto)};
    }
    Linhas linhas{Passo("configuracoes", true, L"Configurações", sTexto)};
    // Only a warning, because the client would still send a request. The address shown is
    // sEndereco and the file name joined with no separator between them.
    if (uRegras::Radical(c.sArquivo).empty()) {
        linhas.push_back(Aviso("programa", L"Configurações",
                               L"o nome do programa " + Aspas(c.sArquivo) +
                                   L" é curto demais para dar nome ao arquivo de versão: o cliente pediria " +
                                   Aspas(c.sEndereco + uRegras::NomeArquivoVersao(c.sArquivo))));
    }
    if (const std::wstring sHttp = AvisoHttp(c.sHost); !sHttp.empty())
        linhas.push_back(Aviso("host_http", L"HOST", sHttp));
    return linhas;
}

// Fails only when the name is too long and nothing was fetched. With baixado true the step passes
// even for ProgramaLongo, which Linha2 then reports. nPrograma serves the message alone and
// decides nothing.
Linha ParecerEnderecoVersao(const std::wstring& sUrl, uPassos::Fim fim, bool baixado, std::size_t nPrograma) {
    if (fim == Fim::ProgramaLongo && !baixado) {
        return Passo("url_versao", false, L"Arquivo de versão",
                     sUrl + L": o nome do programa (" + plataforma::Decimal(nPrograma) +
                         L" caracteres) é longo demais para o arquivo de versão em " +
                         std::wstring(uConfiguracoes::kDiretorioBase) + L"; " + OQueOClienteFaria(fim));
    }
    return Passo("url_versao", true, L"Arquivo de versão", sUrl);
}

Linhas ParecerArquivoVersao(const ArquivoRecebido& a) {
    Linhas linhas;
    // The order is part of the result: each function may rely on the earlier ones not having
    // failed, and the first failed step is the last line of the report.
    for (void (*passo)(const ArquivoRecebido&, Linhas&) : {Conteudo, Assinatura, Linha1, Linha2}) {
        passo(a, linhas);
        if (Falhou(linhas)) return linhas;
    }
    // A refusal that no line above claims (a check the client makes before its question)
    // fails a step of its own: the doctor never passes what the client refuses.
    if (a.fim != Fim::Oferta)
        linhas.push_back(Passo("oferta", false, L"Oferta", OQueOClienteFaria(a.fim, a.assinatura)));
    return linhas;
}

}  // namespace publicar
