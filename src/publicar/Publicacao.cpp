// Publishing: every check before anything is written, then two atomic writes (a temporary
// file renamed over the target) in the order that keeps a client safe: the installer
// first, the version file that names it last. A failure says what the folder holds then.
#include "publicar/Publicacao.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Ascii.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Handle.h"
#include "platform/sistema/Numeros.h"
#include "platform/sistema/Cms.h"
#include "publicar/Argumentos.h"
#include "publicar/Assinador.h"
#include "publicar/Console.h"
#include "publicar/RegrasPublicacao.h"
#include "publicar/Relatorio.h"
#include "update/uConfiguracoes.h"
#include "update/uInstalador.h"
#include "update/uRegras.h"
#include "update/uVerificacao.h"
#include "update/uVersaoAssinada.h"

using namespace plataforma;

namespace publicar {

namespace {

// The temporary copies carry this ending; a leftover of an interrupted run is replaced by
// the next one.
constexpr wchar_t kTemporario[] = L".publicando";

// The first folder of sPasta (an absolute path) that does not exist; empty when sPasta does.
// sBloqueio receives an ancestor that is a file, which no folder can be made in.
std::wstring PrimeiraPastaQueFalta(const std::wstring& sPasta, std::wstring& sBloqueio) {
    std::wstring sFalta;
    std::wstring s = sPasta;
    while (!s.empty() && !DiretorioExiste(s)) {
        if (ArquivoExiste(s)) {
            sBloqueio = s;
            break;
        }
        sFalta = s;
        const size_t barra = s.find_last_of(L"\\/");
        if (barra == std::wstring::npos || barra == 0) break;
        s.resize(barra);
    }
    return sFalta;
}

// Creates the folder and the missing ones above it.
void CriarPastas(const std::wstring& sPasta) {
    if (sPasta.empty() || DiretorioExiste(sPasta)) return;
    const size_t barra = sPasta.find_last_of(L"\\/");
    if (barra != std::wstring::npos && barra > 0) CriarPastas(sPasta.substr(0, barra));
    GarantirDiretorio(sPasta);
}

// Makes a file where the real run would make it, and removes it at once: what would stop
// the real run stops this.
void ProvarArquivo(const std::wstring& sCaminho) {
    // A leftover of an interrupted run is opened for writing, not replaced: nothing changes.
    const bool sobra = ArquivoExiste(sCaminho);
    const HandleArquivo arquivo(
        ::CreateFileW(sCaminho.c_str(), GENERIC_WRITE, /*dwShareMode*/ 0, /*lpSecurityAttributes*/ nullptr,
                      sobra ? OPEN_EXISTING : CREATE_NEW,
                      (sobra ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE) |
                          FILE_FLAG_OPEN_REPARSE_POINT,
                      /*hTemplateFile*/ nullptr));
    if (!arquivo) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"criar o arquivo " + sCaminho, erro);
    }
}

// A temporary file made anew as itself (a link of that name is never followed, an old file
// there is deleted through its own handle first), held for its writing, its checks and its
// rename, all through this handle: meanwhile no one else may write, move or delete it.
HandleArquivo CriarTemporario(const std::wstring& sTemporario) {
    DWORD codigo = ERROR_SUCCESS;
    HandleArquivo arquivo = CriarArquivoNovo(sTemporario, codigo, DELETE);
    if (!arquivo) LancarErroWin32(L"criar o arquivo " + sTemporario, codigo);
    return arquivo;
}

// The same for a folder: made and removed again.
void ProvarPasta(const std::wstring& sPasta) {
    GarantirDiretorio(sPasta);
    ::RemoveDirectoryW(sPasta.c_str());
}

// The report with what is publicar's own: where the two files go, the version the folder
// offered, a warning and a failure's reason and what the folder holds then on the standard
// error as well, and the closing lines.
class RelatorioDaPublicacao {
public:
    explicit RelatorioDaPublicacao(const OpcoesPublicacao& o) : o_(o), relatorio_(o.json) {}

    void Registrar(std::string sId, Estado estado, std::wstring sTitulo, std::wstring sTexto) {
        const Passo& p = relatorio_.Registrar(std::move(sId), estado, std::move(sTitulo), std::move(sTexto));
        if (estado == Estado::Aviso) EscreverErro(L"ZVRPublicar: aviso: " + p.sTexto);
    }

    // The failed step, why, and what the server folder holds now; returns the exit code 1.
    int Falhar(std::string sId, const std::wstring& sTitulo, const std::wstring& sMotivo,
               const std::wstring& sSituacao) {
        Registrar(std::move(sId), Estado::Falha, sTitulo, sMotivo);
        EscreverErro(L"ZVRPublicar: " + sTitulo + L": " + sMotivo);
        EscreverErro(sSituacao);
        sSituacao_ = sSituacao;
        return Concluir();
    }

    // The closing lines (the check to run next), or the JSON object; returns the exit code.
    int Concluir() {
        const Passo* falha = relatorio_.PrimeiraFalha();
        if (!o_.json) {
            if (falha == nullptr) {
                Escrever(o_.simular
                             ? L"Depois de publicar e copiar a pasta para o servidor, confira-o como um "
                               L"cliente o verá:"
                             : L"Publicado. Depois de copiar a pasta para o servidor, confira-o como "
                               L"um cliente o verá:");
                Escrever(L"  " + sProximo);
            }
            return falha == nullptr ? 0 : 1;
        }
        ObjetoJson documento = relatorio_.DocumentoJson();
        documento.Logico("simulacao", o_.simular)
            .Texto("programa", o_.sPrograma)
            .Texto("versao", o_.sVersao)
            .TextoOuNulo("substitui", sAnterior ? &*sAnterior : nullptr)
            .Texto("instalador", sInstalador)
            .Texto("arquivo_versao", sArquivoVersao)
            .Valor("falha", relatorio_.FalhaJson())
            .TextoOuNulo("motivo", falha == nullptr ? nullptr : &falha->sTexto)
            .TextoOuNulo("situacao", falha == nullptr ? nullptr : &sSituacao_)
            .TextoOuNulo("verificar", falha == nullptr ? &sProximo : nullptr)
            .Lista("passos", relatorio_.PassosJson(Avisos::NosPassos));
        Relatorio::EscreverJson(documento);
        return falha == nullptr ? 0 : 1;
    }

    std::optional<std::wstring> sAnterior;  // the version the folder offers now
    std::wstring sInstalador;               // where the installer goes
    std::wstring sArquivoVersao;            // where the version file goes
    std::wstring sProximo;                  // the check to run once the folder is on the server

private:
    const OpcoesPublicacao& o_;
    Relatorio relatorio_;
    std::wstring sSituacao_;
};

// What clients get from the folder as it is now.
std::wstring OQueOsClientesRecebem(const RelatorioDaPublicacao& r) {
    if (!r.sAnterior)
        return L"os clientes continuam sem versão nesta pasta (não há " + r.sArquivoVersao + L")";
    return L"os clientes continuam recebendo a versão " + Aspas(*r.sAnterior);
}

const std::wstring kNada = L"Nada foi publicado.";

// What the steps of one publish share. Each step returns nothing to go on, or the exit code
// when the publish stops there (its failure already reported).
struct Publicacao {
    Publicacao(const OpcoesPublicacao& opcoes, RelatorioDaPublicacao& relatorio) : o(opcoes), r(relatorio) {}

    const OpcoesPublicacao& o;
    RelatorioDaPublicacao& r;
    std::wstring sRadical;
    std::wstring sUrl;                // the folder's address, without a trailing "/"
    plataforma::HandleArquivo fonte;  // the installer, held from its check to its copy
    std::string conteudo;             // the version file to write
    uRegras::LinhasVersao linhas;
    std::wstring sNome;  // the installer's name in the folder
    std::wstring sPasta;
    std::wstring sCriar;  // the first folder to make; empty when the folder exists
    bool copiar = true;   // false: the same installer is there already
};
using Fim = std::optional<int>;

// The names the client will derive: the program, the version and the folder's address.
Fim ConferirNomes(Publicacao& p) {
    // The client's updates folder bounds the installer's name (MAX_PATH).
    const std::wstring sPastaCliente =
        std::wstring(uConfiguracoes::kDiretorioBase) + uConfiguracoes::kSubpastaAtualizacoes;
    if (const std::wstring sMotivo = MotivoPrograma(p.o.sPrograma); !sMotivo.empty())
        return p.r.Falhar("programa", L"Programa", sMotivo, kNada);
    p.sRadical = uRegras::Radical(p.o.sPrograma);
    const auto versao = AvaliarVersaoPublicada(p.o.sVersao, p.sRadical, sPastaCliente);
    if (versao != VersaoPublicavel::Aceita)
        return p.r.Falhar("versao", L"Versão", MotivoVersao(versao, p.o.sVersao), kNada);
    // A trailing "/" would be doubled: the client adds its own before the name.
    p.sUrl = p.o.sUrl;
    while (!p.sUrl.empty() && p.sUrl.back() == L'/') p.sUrl.pop_back();
    const auto url = AvaliarUrlPublicada(p.sUrl);
    if (url != UrlPublicavel::Aceita)
        return p.r.Falhar("endereco", L"Endereço", MotivoUrl(url, p.o.sUrl), kNada);
    p.r.sProximo = L"ZVRPublicar verificar --host " + ArgumentoDeComando(p.sUrl) + L" --programa " +
                   ArgumentoDeComando(p.o.sPrograma);
    return {};
}

// The client's own check of the installer, on the same bytes; held from here to the copy,
// so what is copied is what was checked.
Fim ConferirInstalador(Publicacao& p) {
    const std::wstring& sInstalador = p.o.sInstalador;
    if (!ArquivoExiste(sInstalador)) {
        return p.r.Falhar("instalador", L"Instalador", L"o arquivo " + Aspas(sInstalador) + L" não existe",
                          kNada);
    }
    p.fonte = AbrirSoParaLeitura(sInstalador);
    const uInstalador::Conferencia c = uInstalador::Conferir(sInstalador, p.fonte.get(), p.o.sVersao);
    if (c.recusa == uInstalador::Recusa::SemAssinatura || c.recusa == uInstalador::Recusa::OutroEditor ||
        c.recusa == uInstalador::Recusa::Revogado) {
        return p.r.Falhar("assinatura", L"Assinatura",
                          c.assinatura.Motivo() + L" (" + c.assinatura.Descrever() + L"); " +
                              L"os clientes não executariam este instalador",
                          kNada);
    }
    if (c.recusa == uInstalador::Recusa::BytesForaDaAssinatura) {
        const std::wstring sMotivo = c.assinatura.propria.naoCoberto
                                         ? c.assinatura.propria.Motivo()
                                         : uTabelaCertificados::Descrever(c.tabela);
        return p.r.Falhar("tabela_certificados", L"Tabela de certificados",
                          sMotivo + L"; os clientes não executariam este instalador", kNada);
    }
    const std::wstring sConcordancia =
        uInstalador::DescreverConcordancia(c.concordancia, p.o.sVersao, c.versao);
    if (!c.Aceito()) {
        return p.r.Falhar("versao_instalador", L"Versão do instalador",
                          sConcordancia + L"; os clientes recusariam este instalador como de outra versão",
                          kNada);
    }
    p.r.Registrar("instalador", Estado::Ok, L"Instalador",
                  sInstalador + L", " + Decimal(TamanhoArquivo(sInstalador)) + L" bytes, assinado por " +
                      Aspas(c.assinatura.sAssinante));
    if (c.concordancia == uRegras::ConcordanciaVersao::SemRecurso) {
        // Published all the same, as clients accept it; but nothing binds it to its version.
        p.r.Registrar("versao_instalador", Estado::Aviso, L"Versão do instalador",
                      sConcordancia +
                          L": os clientes não podem conferir que este instalador é da versão oferecida; "
                          L"dê a ele um recurso de versão (ProductVersion " +
                          Aspas(p.o.sVersao) + L")");
    } else {
        p.r.Registrar("versao_instalador", Estado::Ok, L"Versão do instalador", sConcordancia);
    }
    return {};
}

// What the client will read, read back by the client's own rules before it is written.
Fim ConferirArquivoDeVersao(Publicacao& p) {
    p.conteudo = ConteudoArquivoVersao(p.sUrl, p.o.sVersao);
    p.linhas = uRegras::PrimeirasDuasLinhas(p.conteudo);
    const uRegras::OfertaVersao oferta =
        uRegras::LerOferta(Utf8ParaTexto(p.linhas.sLinha1), Utf8ParaTexto(p.linhas.sLinha2), p.sRadical);
    p.sNome = uRegras::NomeInstalador(p.sRadical, p.o.sVersao);
    if (oferta.sVersao != p.o.sVersao || oferta.sUrlInstalador != p.sUrl + L"/" + p.sNome) {
        return p.r.Falhar("arquivo_versao", L"Arquivo de versão",
                          L"o cliente leria outra coisa: versão " + Aspas(oferta.sVersao) + L", instalador " +
                              oferta.sUrlInstalador,
                          kNada);
    }
    p.r.Registrar("versao", Estado::Ok, L"Versão",
                  Aspas(p.o.sVersao) + L", instalador " + oferta.sUrlInstalador);
    return {};
}

// The installer's SHA-256, read through the handle that holds it.
Digesto256 Sha256DoArquivo(HANDLE h, const std::wstring& sCaminho) {
    const unsigned long long tamanho = TamanhoAberto(h, sCaminho);
    std::vector<unsigned char> bloco(1 << 20);
    Sha256 sha;
    for (unsigned long long o = 0; o < tamanho;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<unsigned long long>(bloco.size(), tamanho - o));
        if (!LerNaPosicao(h, o, bloco.data(), n)) LancarUltimoErro(L"ler o instalador " + sCaminho);
        sha.Acrescentar(bloco.data(), n);
        o += n;
    }
    return sha.Final();
}

// The signed lines, when a certificate was given.
Fim AssinarVersao(Publicacao& p) {
    if (p.o.sCertificado.empty() && p.o.sCertificadoLoja.empty()) return {};
    std::wstring sRelato;
    try {
        p.conteudo = AssinarArquivoDeVersao(p.conteudo, Sha256DoArquivo(p.fonte.get(), p.o.sInstalador),
                                            uRegras::NomeArquivoVersao(p.o.sPrograma), p.o, sRelato);
    } catch (const Falha& falha) {
        return p.r.Falhar("assinatura_versao", L"Assinatura do arquivo de versão", falha.Mensagem(), kNada);
    }
    p.r.Registrar("assinatura_versao", Estado::Ok, L"Assinatura do arquivo de versão", sRelato);
    return {};
}

// The server folder and the two files' places in it.
Fim ConferirPasta(Publicacao& p) {
    p.sPasta = p.o.sPasta.empty() ? p.o.sPasta : CaminhoCompleto(p.o.sPasta);
    while (p.sPasta.size() > 3 && (p.sPasta.back() == L'\\' || p.sPasta.back() == L'/')) p.sPasta.pop_back();
    if (p.sPasta.empty()) return p.r.Falhar("pasta", L"Pasta", L"--pasta está vazia", kNada);
    std::wstring sBloqueio;
    p.sCriar = PrimeiraPastaQueFalta(p.sPasta, sBloqueio);
    if (!sBloqueio.empty()) {
        return p.r.Falhar("pasta", L"Pasta", Aspas(sBloqueio) + L" é um arquivo, não uma pasta", kNada);
    }
    const std::wstring sSeparador = p.sPasta.back() == L'\\' ? L"" : L"\\";
    p.r.sInstalador = p.sPasta + sSeparador + p.sNome;
    p.r.sArquivoVersao = p.sPasta + sSeparador + uRegras::NomeArquivoVersao(p.o.sPrograma);
    return {};
}

// The version this publish replaces, read as a client reads it, and a warning when the new
// one is not higher: the client offers whatever version the file names; it does not compare.
Fim LerVersaoAnterior(Publicacao& p) {
    RelatorioDaPublicacao& r = p.r;
    if (!ArquivoExiste(r.sArquivoVersao)) {
        r.Registrar("versao_anterior", Estado::Ok, L"Versão anterior",
                    L"nenhuma, ainda não há " + r.sArquivoVersao);
        return {};
    }
    try {
        r.sAnterior = uVerificacao::LerCopia(r.sArquivoVersao, p.sRadical).sVersao;
    } catch (...) {
        return r.Falhar("versao_anterior", L"Versão anterior", MensagemDaExcecaoAtual(), kNada);
    }
    r.Registrar("versao_anterior", Estado::Ok, L"Versão anterior",
                Aspas(*r.sAnterior) + L", em " + r.sArquivoVersao);
    const int ordem = CompararVersoes(p.o.sVersao, *r.sAnterior);
    if (ordem > 0) return {};
    const std::wstring sNaoMaior =
        Aspas(p.o.sVersao) + L" não é maior que " + Aspas(*r.sAnterior) + L", a versão que substitui: ";
    r.Registrar("ordem", Estado::Aviso, L"Versão",
                ordem == 0 ? sNaoMaior + L"para os clientes nada muda"
                           : sNaoMaior + L"o cliente não compara versões e ofereceria " + Aspas(p.o.sVersao) +
                                 L" também a quem já tem " + Aspas(*r.sAnterior));
    return {};
}

// An installer of the same name already there: kept when equal, replaced only when asked.
Fim DecidirCopia(Publicacao& p) {
    const std::wstring& sDestino = p.r.sInstalador;
    if (!ArquivoExiste(sDestino)) return {};
    if (MesmoConteudo(p.o.sInstalador, sDestino)) {
        p.copiar = false;
    } else if (!p.o.substituir) {
        return p.r.Falhar("pasta", L"Pasta",
                          L"já existe " + Aspas(sDestino) +
                              L" com outro conteúdo; clientes podem estar baixando-o. Publique "
                              L"outra versão ou use --substituir",
                          kNada);
    }
    return {};
}

// The folder made (or, in a simulation, proved: the folders it would make, the files it
// would write, and removed again).
Fim PrepararPasta(Publicacao& p) {
    if (p.o.simular) {
        try {
            if (!p.sCriar.empty()) {
                ProvarPasta(p.sCriar);
            } else {
                if (p.copiar) ProvarArquivo(p.r.sInstalador + kTemporario);
                ProvarArquivo(p.r.sArquivoVersao + kTemporario);
            }
        } catch (...) {
            return p.r.Falhar("pasta", L"Pasta", L"a publicação falharia: " + MensagemDaExcecaoAtual(),
                              kNada);
        }
        p.r.Registrar("pasta", Estado::Ok, L"Pasta",
                      p.sCriar.empty() ? p.sPasta + L", pode ser gravada" : L"criaria " + p.sPasta);
        p.r.Registrar("simulacao", Estado::Ok, L"Simulação", L"nada foi gravado");
        return {};
    }
    if (p.sCriar.empty()) return {};
    try {
        CriarPastas(p.sPasta);
    } catch (...) {
        const std::wstring sMotivo = MensagemDaExcecaoAtual();
        const std::wstring sSobra =
            DiretorioExiste(p.sCriar) ? L" Ficou criada, vazia, a pasta " + p.sCriar + L"." : std::wstring();
        return p.r.Falhar("pasta", L"Pasta", sMotivo, kNada + sSobra);
    }
    p.r.Registrar("pasta", Estado::Ok, L"Pasta", L"criada " + p.sPasta);
    return {};
}

// The installer first: copied under a temporary name, the copy checked as clients will
// check it, then renamed.
Fim CopiarInstalador(Publicacao& p) {
    const std::wstring& sDestino = p.r.sInstalador;
    if (!p.o.simular && p.copiar) {
        const std::wstring sTemporario = sDestino + kTemporario;
        try {
            const HandleArquivo copia = CriarTemporario(sTemporario);
            CopiarAberto(p.fonte.get(), p.o.sInstalador, copia.get(), sTemporario);
            if (!uInstalador::Conferir(sTemporario, copia.get(), p.o.sVersao).Aceito() ||
                !MesmoConteudo(p.fonte.get(), p.o.sInstalador, copia.get(), sTemporario)) {
                throw Falha(L"a cópia " + sTemporario + L" não confere com o instalador conferido");
            }
            RenomearAberto(copia.get(), sTemporario, sDestino);
        } catch (...) {
            const std::wstring sMotivo = MensagemDaExcecaoAtual();
            ApagarArquivo(sTemporario);
            const std::wstring sPastaAgora = p.sCriar.empty()
                                                 ? L" A pasta " + p.sPasta + L" ficou como estava; "
                                                 : L" A pasta " + p.sPasta + L" foi criada e ficou vazia; ";
            return p.r.Falhar("instalador_na_pasta", L"Instalador na pasta", sMotivo,
                              kNada + sPastaAgora + OQueOsClientesRecebem(p.r) + L".");
        }
    }
    p.r.Registrar("instalador_na_pasta", Estado::Ok, L"Instalador na pasta",
                  p.copiar ? (p.o.simular ? L"Gravaria " : L"Gravado ") + sDestino
                           : sDestino + L" já estava lá, igual; mantido");
    return {};
}

// The version file last, so that it never names an installer that is not there.
// The version file written under its temporary name (made new, never through what lies
// there), flushed and renamed through its handle. Throws Falha; the temporary file is left to
// the caller to remove.
void GravarVersao(const std::wstring& sArquivoVersao, const std::wstring& sTemporario,
                  const std::string& conteudo) {
    const HandleArquivo arquivo = CriarTemporario(sTemporario);
    GravarAberto(arquivo.get(), sTemporario, conteudo.data(), static_cast<DWORD>(conteudo.size()));
    if (!::FlushFileBuffers(arquivo.get())) LancarUltimoErro(L"gravar o arquivo de versão");
    RenomearAberto(arquivo.get(), sTemporario, sArquivoVersao);
}

Fim GravarArquivoDeVersao(Publicacao& p) {
    const std::wstring& sArquivoVersao = p.r.sArquivoVersao;
    if (!p.o.simular) {
        const std::wstring sTemporario = sArquivoVersao + kTemporario;
        try {
            GravarVersao(sArquivoVersao, sTemporario, p.conteudo);
        } catch (...) {
            const std::wstring sMotivo = MensagemDaExcecaoAtual();
            ApagarArquivo(sTemporario);
            return p.r.Falhar(
                "arquivo_versao", L"Arquivo de versão", sMotivo,
                L"Publicação incompleta: o instalador " + p.r.sInstalador + L" está na pasta, mas " +
                    sArquivoVersao + L" não foi trocado; " + OQueOsClientesRecebem(p.r) +
                    L". Resolva o motivo acima e repita o mesmo comando: o instalador já copiado é mantido.");
        }
    }
    p.r.Registrar("arquivo_versao", Estado::Ok, L"Arquivo de versão",
                  (p.o.simular ? L"Gravaria " : L"Gravado ") + sArquivoVersao + L": " +
                      Utf8ParaTexto(p.linhas.sLinha1) + L" | " + Utf8ParaTexto(p.linhas.sLinha2));
    return {};
}

int Executar(const OpcoesPublicacao& o, RelatorioDaPublicacao& r) {
    Publicacao p(o, r);
    for (Fim (*passo)(Publicacao&) :
         {ConferirNomes, ConferirInstalador, ConferirArquivoDeVersao, AssinarVersao, ConferirPasta,
          LerVersaoAnterior, DecidirCopia, PrepararPasta, CopiarInstalador, GravarArquivoDeVersao}) {
        if (const Fim fim = passo(p)) return *fim;
    }
    return r.Concluir();
}

}  // namespace

std::string AssinarArquivoDeVersao(const std::string& conteudo, const Digesto256& sha256,
                                   const std::wstring& sArquivoVersao, const OpcoesPublicacao& o,
                                   std::wstring& sRelato) {
    const Assinador assinador =
        o.sCertificado.empty() ? Assinador::DaLoja(o.sCertificadoLoja) : Assinador::DeArquivo(o.sCertificado);
    const std::int64_t agora = Agora();
    const std::int64_t expira = agora + std::int64_t{o.validadeDias} * 86400;
    std::string sExpira = cms::DescreverTempo(expira);  // "2027-02-03 12:00:00 UTC"
    sExpira = sExpira.substr(0, 10) + "T" + sExpira.substr(11, 8) + "Z";
    const std::string linhas = conteudo + "EXPIRA=" + sExpira + "\r\nSHA256=" + uVersaoAssinada::Hex(sha256) +
                               "\r\nARQUIVO=" + TextoParaUtf8(ascii::Minusculas(sArquivoVersao)) + "\r\n";
    const std::string der =
        cms::CodificarDestacada(assinador.Certificado(), Sha256::De(linhas), agora,
                                [&assinador](const Digesto256& d) { return assinador.Assinar(d); });
    if (der.empty()) throw Falha(L"o certificado não pôde ser lido para assinar");
    uVerificacao::Resultado r;
    r.bytes = linhas + "ASSINATURA=" + uVersaoAssinada::CodificarBase64(der) + "\r\n";
    // The client's own check, before the file takes its name.
    const uVerificacao::AssinaturaDaVersao a = uVerificacao::ConferirAssinatura(r, sArquivoVersao);
    if (a.estado != uVerificacao::Assinatura::Valida)
        throw Falha(L"o cliente recusaria o arquivo assinado: " + a.Descrever());
    sRelato = L"assinado por " + Aspas(a.veredito.sAssinante) + L", expira em " + Utf8ParaTexto(sExpira) +
              L" (" + Decimal(o.validadeDias) + L" dias)";
    return r.bytes;
}

int Renovar(const OpcoesPublicacao& o) {
    RelatorioDaPublicacao r(o);
    try {
        std::wstring sPasta = CaminhoCompleto(o.sPasta);
        while (sPasta.size() > 3 && (sPasta.back() == L'\\' || sPasta.back() == L'/')) sPasta.pop_back();
        const std::wstring sNomeVersao = uRegras::NomeArquivoVersao(o.sPrograma);
        r.sArquivoVersao = sPasta + L"\\" + sNomeVersao;
        const std::string atual = LerBytes(r.sArquivoVersao, uVerificacao::kLimiteArquivoVersao);
        // The two lines as they are, line ends included.
        const std::size_t fim1 = atual.find('\n');
        const std::size_t fim2 = fim1 == std::string::npos ? fim1 : atual.find('\n', fim1 + 1);
        if (fim2 == std::string::npos)
            return r.Falhar("arquivo_versao", L"Arquivo de versão",
                            r.sArquivoVersao + L" não tem as duas linhas", L"Nada foi mudado.");
        const std::string duas = atual.substr(0, fim2 + 1);
        const uRegras::OfertaVersao oferta =
            uVerificacao::OfertaDosBytes(duas, uRegras::Radical(o.sPrograma));
        r.sInstalador = sPasta + L"\\" + oferta.sNomeInstalador;
        const HandleArquivo instalador = AbrirSoParaLeitura(r.sInstalador);
        r.Registrar("instalador", Estado::Ok, L"Instalador",
                    r.sInstalador + L", da versão " + Aspas(oferta.sVersao) + L", mantido");
        std::wstring sRelato;
        const std::string conteudo = AssinarArquivoDeVersao(
            duas, Sha256DoArquivo(instalador.get(), r.sInstalador), sNomeVersao, o, sRelato);
        r.Registrar("assinatura_versao", Estado::Ok, L"Assinatura do arquivo de versão", sRelato);
        if (!o.simular) {
            const std::wstring sTemporario = r.sArquivoVersao + kTemporario;
            try {
                GravarVersao(r.sArquivoVersao, sTemporario, conteudo);
            } catch (...) {
                const std::wstring sMotivo = MensagemDaExcecaoAtual();
                ApagarArquivo(sTemporario);
                return r.Falhar("arquivo_versao", L"Arquivo de versão", sMotivo,
                                r.sArquivoVersao + L" não foi trocado: os clientes recebem o de antes.");
            }
        }
        r.Registrar(
            "arquivo_versao", Estado::Ok, L"Arquivo de versão",
            (o.simular ? L"Gravaria " : L"Gravado ") + r.sArquivoVersao + L", as duas linhas mantidas");
        r.sProximo =
            L"copie " + sNomeVersao + L" para o servidor e confira: ZVRPublicar verificar --host <HOST>";
        return r.Concluir();
    } catch (...) {
        return r.Falhar("erro", L"Erro", MensagemDaExcecaoAtual(), L"Nada foi mudado.");
    }
}

int Publicar(const OpcoesPublicacao& o) {
    RelatorioDaPublicacao relatorio(o);
    try {
        return Executar(o, relatorio);
    } catch (...) {
        // Only the checks before any write are outside a try of their own.
        return relatorio.Falhar("erro", L"Erro", MensagemDaExcecaoAtual(), L"Nada foi publicado.");
    }
}

}  // namespace publicar
