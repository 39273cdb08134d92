// Publishing: every check before anything is written, then two atomic writes (a temporary
// file renamed over the target) in the order that keeps a client safe: the installer
// first, the version file that names it last.
#include "publicar/Publicacao.h"

#include <windows.h>

#include "platform/Arquivos.h"
#include "platform/Assinatura.h"
#include "platform/Erros.h"
#include "platform/Numeros.h"
#include "publicar/Console.h"
#include "publicar/RegrasPublicacao.h"
#include "update/uConfiguracoes.h"
#include "update/uInstalador.h"
#include "update/uRegras.h"

using namespace plataforma;

namespace publicar {

namespace {

// The temporary copies carry this ending; a leftover of an interrupted run is replaced by
// the next one.
constexpr wchar_t kTemporario[] = L".publicando";

// Creates the folder and the missing ones above it.
void CriarPastas(const std::wstring& sPasta) {
    if (sPasta.empty() || DiretorioExiste(sPasta)) return;
    const size_t barra = sPasta.find_last_of(L"\\/");
    if (barra != std::wstring::npos && barra > 0) CriarPastas(sPasta.substr(0, barra));
    GarantirDiretorio(sPasta);
}

// Refused: the step's line, and exit code 1.
int Recusar(std::wstring_view sTitulo, const std::wstring& sMotivo) {
    EscreverPasso(false, sTitulo, sMotivo);
    EscreverErro(L"Nada foi publicado.");
    return 1;
}

}  // namespace

int Publicar(const OpcoesPublicacao& o) {
    // The client's updates folder bounds the installer's name (MAX_PATH).
    const std::wstring sPastaCliente =
        std::wstring(uConfiguracoes::kDiretorioBase) + uConfiguracoes::kSubpastaAtualizacoes;
    if (!uRegras::NomeArquivoSimples(o.sPrograma) || o.sPrograma.size() <= 4) {
        return Recusar(L"Programa",
                       L"--programa deve ser o nome do programa, como Quarvo.exe: " + Aspas(o.sPrograma));
    }
    const std::wstring sRadical = uRegras::Radical(o.sPrograma);

    const auto versao = AvaliarVersaoPublicada(o.sVersao, sRadical, sPastaCliente);
    if (versao != VersaoPublicavel::Aceita) return Recusar(L"Versão", MotivoVersao(versao, o.sVersao));

    // A trailing "/" would be doubled: the client adds its own before the name.
    std::wstring sUrl = o.sUrl;
    while (!sUrl.empty() && sUrl.back() == L'/') sUrl.pop_back();
    const auto url = AvaliarUrlPublicada(sUrl);
    if (url != UrlPublicavel::Aceita) return Recusar(L"Endereço", MotivoUrl(url, o.sUrl));

    if (!ArquivoExiste(o.sInstalador)) {
        return Recusar(L"Instalador", L"o arquivo " + Aspas(o.sInstalador) + L" não existe");
    }
    // The checks the client makes after its download, on the same bytes; held from here to
    // the copy, so what is copied is what was checked.
    const HandleArquivo fonte = AbrirSoParaLeitura(o.sInstalador);
    const VereditoAssinatura assinatura = VerificarAssinatura(o.sInstalador, fonte.get());
    if (!assinatura.confiavel) {
        return Recusar(L"Assinatura", assinatura.Motivo() + L" (" + assinatura.Descrever() + L"); " +
                                          L"os clientes não executariam este instalador");
    }
    const uRegras::VersaoDoInstalador versaoInstalador = uInstalador::LerVersao(fonte.get());
    const uRegras::ConcordanciaVersao concordancia =
        uRegras::CompararVersaoInstalador(o.sVersao, versaoInstalador);
    const std::wstring sConcordancia = uInstalador::DescreverConcordancia(concordancia, o.sVersao, versaoInstalador);
    if (concordancia == uRegras::ConcordanciaVersao::Discorda) {
        return Recusar(L"Versão do instalador",
                       sConcordancia + L"; os clientes recusariam este instalador como de outra versão");
    }
    const long long tamanho = TamanhoArquivo(o.sInstalador);
    EscreverPasso(
        true, L"Instalador",
        o.sInstalador + L", " + Decimal(tamanho) + L" bytes, assinado por " + Aspas(assinatura.sAssinante));
    EscreverPasso(true, L"Versão do instalador", sConcordancia);

    // What the client will read, read back by the client's own rules before it is written.
    const std::string conteudo = ConteudoArquivoVersao(sUrl, o.sVersao);
    const uRegras::LinhasVersao linhas = uRegras::PrimeirasDuasLinhas(conteudo);
    const uRegras::OfertaVersao oferta =
        uRegras::LerOferta(Utf8ParaTexto(linhas.sLinha1), Utf8ParaTexto(linhas.sLinha2), sRadical);
    const std::wstring sNome = uRegras::NomeInstalador(sRadical, o.sVersao);
    if (oferta.sVersao != o.sVersao || oferta.sUrlInstalador != sUrl + L"/" + sNome) {
        return Recusar(L"Arquivo de versão", L"o cliente leria outra coisa: versão " + Aspas(oferta.sVersao) +
                                                 L", instalador " + oferta.sUrlInstalador);
    }
    EscreverPasso(true, L"Versão", Aspas(o.sVersao) + L", instalador " + oferta.sUrlInstalador);

    std::wstring sPasta = o.sPasta;
    while (sPasta.size() > 3 && (sPasta.back() == L'\\' || sPasta.back() == L'/')) sPasta.pop_back();
    if (sPasta.empty()) return Recusar(L"Pasta", L"--pasta está vazia");
    if (ArquivoExiste(sPasta)) return Recusar(L"Pasta", Aspas(sPasta) + L" é um arquivo, não uma pasta");
    const std::wstring sSeparador = sPasta.back() == L'\\' ? L"" : L"\\";
    const std::wstring sDestino = sPasta + sSeparador + sNome;
    const std::wstring sArquivoVersao = sPasta + sSeparador + uRegras::NomeArquivoVersao(o.sPrograma);

    bool copiar = true;
    if (ArquivoExiste(sDestino)) {
        if (MesmoConteudo(o.sInstalador, sDestino)) {
            copiar = false;
        } else if (!o.substituir) {
            return Recusar(
                L"Pasta",
                L"já existe " + Aspas(sDestino) +
                    L" com outro conteúdo; clientes podem estar baixando-o. Publique outra versão ou use --substituir");
        }
    }

    const std::wstring sPrefixo = o.simular ? L"Gravaria " : L"Gravado ";
    if (o.simular) {
        EscreverPasso(true, L"Simulação", L"nada foi gravado");
    } else {
        CriarPastas(sPasta);
        if (copiar) {
            const std::wstring sTemporario = sDestino + kTemporario;
            try {
                CopiarArquivo(o.sInstalador, sTemporario);
                // The copy is what clients get: checked as they will check it before it takes the name.
                {
                    const HandleArquivo copia = AbrirSoParaLeitura(sTemporario);
                    if (!VerificarAssinatura(sTemporario, copia.get()).confiavel ||
                        !MesmoConteudo(o.sInstalador, sTemporario)) {
                        throw Falha(L"a cópia " + sTemporario + L" não confere com o instalador conferido");
                    }
                }
                SubstituirArquivo(sTemporario, sDestino);
            } catch (...) {
                ApagarArquivo(sTemporario);
                throw;
            }
        }
    }
    EscreverPasso(true, L"Instalador na pasta",
                  copiar ? sPrefixo + sDestino : sDestino + L" já estava lá, igual; mantido");
    if (!o.simular) {
        const std::wstring sTemporario = sArquivoVersao + kTemporario;
        try {
            GravarArquivo(sTemporario, conteudo);
            SubstituirArquivo(sTemporario, sArquivoVersao);
        } catch (...) {
            ApagarArquivo(sTemporario);
            throw;
        }
    }
    EscreverPasso(true, L"Arquivo de versão",
                  sPrefixo + sArquivoVersao + L": " + Utf8ParaTexto(linhas.sLinha1) + L" | " +
                      Utf8ParaTexto(linhas.sLinha2));
    if (!o.simular) {
        Escrever(L"Publicado. Depois de copiar a pasta para o servidor, confira-o como um cliente o verá:");
    } else {
        Escrever(L"Depois de publicar e copiar a pasta para o servidor, confira-o como um cliente o verá:");
    }
    Escrever(L"  ZVRPublicar verificar --host " + sUrl + L" --programa " + o.sPrograma);
    return 0;
}

}  // namespace publicar
