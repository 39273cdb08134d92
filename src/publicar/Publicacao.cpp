// Publishing: every check before anything is written, then two atomic writes (a temporary
// file renamed over the target) in the order that keeps a client safe: the installer
// first, the version file that names it last. A failure says what the folder holds then.
#include "publicar/Publicacao.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/Arquivos.h"
#include "platform/Assinatura.h"
#include "platform/Erros.h"
#include "platform/Handle.h"
#include "platform/Numeros.h"
#include "publicar/Argumentos.h"
#include "publicar/Console.h"
#include "publicar/RegrasPublicacao.h"
#include "update/uConfiguracoes.h"
#include "update/uInstalador.h"
#include "update/uRegras.h"
#include "update/uVerificacao.h"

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
    const HandleArquivo arquivo(::CreateFileW(
        sCaminho.c_str(), GENERIC_WRITE, /*dwShareMode*/ 0, /*lpSecurityAttributes*/ nullptr,
        sobra ? OPEN_EXISTING : CREATE_NEW,
        sobra ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
        /*hTemplateFile*/ nullptr));
    if (!arquivo) {
        const DWORD erro = ::GetLastError();
        LancarErroWin32(L"criar o arquivo " + sCaminho, erro);
    }
}

// The same for a folder: made and removed again.
void ProvarPasta(const std::wstring& sPasta) {
    GarantirDiretorio(sPasta);
    ::RemoveDirectoryW(sPasta.c_str());
}

enum class Estado { Ok, Aviso, Falha };

struct Passo {
    std::string sId;
    Estado estado;
    std::wstring sTitulo;
    std::wstring sTexto;
};

// The report: each step printed as it comes, or with --json one object at the end. A
// warning, and the reason of a failure with what the folder holds, go to the standard
// error as well.
class Relatorio {
public:
    explicit Relatorio(const OpcoesPublicacao& o) : o_(o) {}

    void Registrar(std::string sId, Estado estado, std::wstring sTitulo, std::wstring sTexto) {
        if (!o_.json) {
            if (estado == Estado::Aviso)
                EscreverAviso(sTitulo, sTexto);
            else
                EscreverPasso(estado == Estado::Ok, sTitulo, sTexto);
        }
        if (estado == Estado::Aviso) EscreverErro(L"ZVRPublicar: aviso: " + sTexto);
        passos_.push_back(Passo{std::move(sId), estado, std::move(sTitulo), std::move(sTexto)});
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
        const Passo* falha = nullptr;
        for (const Passo& p : passos_) {
            if (p.estado == Estado::Falha) falha = &p;
        }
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
        const auto TextoOuNulo = [](const std::wstring* s) {
            return s == nullptr ? std::string("null") : TextoJson(*s);
        };
        std::string s = "{\"ok\":";
        s += falha == nullptr ? "true" : "false";
        s += ",\"simulacao\":";
        s += o_.simular ? "true" : "false";
        s += ",\"programa\":" + TextoJson(o_.sPrograma);
        s += ",\"versao\":" + TextoJson(o_.sVersao);
        s += ",\"substitui\":" + TextoOuNulo(sAnterior ? &*sAnterior : nullptr);
        s += ",\"instalador\":" + TextoJson(sInstalador);
        s += ",\"arquivo_versao\":" + TextoJson(sArquivoVersao);
        s += ",\"falha\":" + (falha == nullptr ? std::string("null") : "\"" + falha->sId + "\"");
        s += ",\"motivo\":" + TextoOuNulo(falha == nullptr ? nullptr : &falha->sTexto);
        s += ",\"situacao\":" + TextoOuNulo(falha == nullptr ? nullptr : &sSituacao_);
        s += ",\"verificar\":" + TextoOuNulo(falha == nullptr ? &sProximo : nullptr);
        s += ",\"passos\":[";
        for (size_t i = 0; i < passos_.size(); ++i) {
            const Passo& p = passos_[i];
            if (i > 0) s += ",";
            s += "{\"passo\":\"" + p.sId + "\",\"ok\":" + (p.estado != Estado::Falha ? "true" : "false") +
                 ",\"aviso\":" + (p.estado == Estado::Aviso ? "true" : "false") +
                 ",\"titulo\":" + TextoJson(p.sTitulo) + ",\"texto\":" + TextoJson(p.sTexto) + "}";
        }
        s += "]}";
        Escrever(Utf8ParaTexto(s));
        return falha == nullptr ? 0 : 1;
    }

    std::optional<std::wstring> sAnterior;  // the version the folder offers now
    std::wstring sInstalador;               // where the installer goes
    std::wstring sArquivoVersao;            // where the version file goes
    std::wstring sProximo;                  // the check to run once the folder is on the server

private:
    const OpcoesPublicacao& o_;
    std::vector<Passo> passos_;
    std::wstring sSituacao_;
};

// What clients get from the folder as it is now.
std::wstring OQueOsClientesRecebem(const Relatorio& r) {
    if (!r.sAnterior)
        return L"os clientes continuam sem versão nesta pasta (não há " + r.sArquivoVersao + L")";
    return L"os clientes continuam recebendo a versão " + Aspas(*r.sAnterior);
}

int Executar(const OpcoesPublicacao& o, Relatorio& r) {
    const std::wstring kNada = L"Nada foi publicado.";
    // The client's updates folder bounds the installer's name (MAX_PATH).
    const std::wstring sPastaCliente =
        std::wstring(uConfiguracoes::kDiretorioBase) + uConfiguracoes::kSubpastaAtualizacoes;
    if (const std::wstring sMotivo = MotivoPrograma(o.sPrograma); !sMotivo.empty())
        return r.Falhar("programa", L"Programa", sMotivo, kNada);
    const std::wstring sRadical = uRegras::Radical(o.sPrograma);

    const auto versao = AvaliarVersaoPublicada(o.sVersao, sRadical, sPastaCliente);
    if (versao != VersaoPublicavel::Aceita)
        return r.Falhar("versao", L"Versão", MotivoVersao(versao, o.sVersao), kNada);

    // A trailing "/" would be doubled: the client adds its own before the name.
    std::wstring sUrl = o.sUrl;
    while (!sUrl.empty() && sUrl.back() == L'/') sUrl.pop_back();
    const auto url = AvaliarUrlPublicada(sUrl);
    if (url != UrlPublicavel::Aceita)
        return r.Falhar("endereco", L"Endereço", MotivoUrl(url, o.sUrl), kNada);
    r.sProximo = L"ZVRPublicar verificar --host " + ArgumentoDeComando(sUrl) + L" --programa " +
                 ArgumentoDeComando(o.sPrograma);

    if (!ArquivoExiste(o.sInstalador)) {
        return r.Falhar("instalador", L"Instalador", L"o arquivo " + Aspas(o.sInstalador) + L" não existe",
                        kNada);
    }
    // The checks the client makes after its download, on the same bytes; held from here to
    // the copy, so what is copied is what was checked.
    const HandleArquivo fonte = AbrirSoParaLeitura(o.sInstalador);
    const VereditoAssinatura assinatura = VerificarAssinatura(o.sInstalador, fonte.get());
    if (!assinatura.confiavel) {
        return r.Falhar("assinatura", L"Assinatura",
                        assinatura.Motivo() + L" (" + assinatura.Descrever() + L"); " +
                            L"os clientes não executariam este instalador",
                        kNada);
    }
    if (const auto tabela = uInstalador::LerTabela(fonte.get()); tabela.estado != uTabelaCertificados::Estado::Conforme) {
        return r.Falhar("tabela_certificados", L"Tabela de certificados",
                        uTabelaCertificados::Descrever(tabela) + L"; os clientes não executariam este instalador",
                        kNada);
    }
    const uRegras::VersaoDoInstalador versaoInstalador = uInstalador::LerVersao(fonte.get());
    const uRegras::ConcordanciaVersao concordancia =
        uRegras::CompararVersaoInstalador(o.sVersao, versaoInstalador);
    const std::wstring sConcordancia = uInstalador::DescreverConcordancia(concordancia, o.sVersao, versaoInstalador);
    if (concordancia == uRegras::ConcordanciaVersao::Discorda) {
        return r.Falhar("versao_instalador", L"Versão do instalador",
                        sConcordancia + L"; os clientes recusariam este instalador como de outra versão", kNada);
    }
    const long long tamanho = TamanhoArquivo(o.sInstalador);
    r.Registrar(
        "instalador", Estado::Ok, L"Instalador",
        o.sInstalador + L", " + Decimal(tamanho) + L" bytes, assinado por " + Aspas(assinatura.sAssinante));
    if (concordancia == uRegras::ConcordanciaVersao::SemRecurso) {
        // Published all the same, as clients accept it; but nothing binds it to its version.
        r.Registrar("versao_instalador", Estado::Aviso, L"Versão do instalador",
                    sConcordancia +
                        L": os clientes não podem conferir que este instalador é da versão oferecida; "
                        L"dê a ele um recurso de versão (ProductVersion " + Aspas(o.sVersao) + L")");
    } else {
        r.Registrar("versao_instalador", Estado::Ok, L"Versão do instalador", sConcordancia);
    }

    // What the client will read, read back by the client's own rules before it is written.
    const std::string conteudo = ConteudoArquivoVersao(sUrl, o.sVersao);
    const uRegras::LinhasVersao linhas = uRegras::PrimeirasDuasLinhas(conteudo);
    const uRegras::OfertaVersao oferta =
        uRegras::LerOferta(Utf8ParaTexto(linhas.sLinha1), Utf8ParaTexto(linhas.sLinha2), sRadical);
    const std::wstring sNome = uRegras::NomeInstalador(sRadical, o.sVersao);
    if (oferta.sVersao != o.sVersao || oferta.sUrlInstalador != sUrl + L"/" + sNome) {
        return r.Falhar("arquivo_versao", L"Arquivo de versão",
                        L"o cliente leria outra coisa: versão " + Aspas(oferta.sVersao) + L", instalador " +
                            oferta.sUrlInstalador,
                        kNada);
    }
    r.Registrar("versao", Estado::Ok, L"Versão", Aspas(o.sVersao) + L", instalador " + oferta.sUrlInstalador);

    std::wstring sPasta = o.sPasta.empty() ? o.sPasta : CaminhoCompleto(o.sPasta);
    while (sPasta.size() > 3 && (sPasta.back() == L'\\' || sPasta.back() == L'/')) sPasta.pop_back();
    if (sPasta.empty()) return r.Falhar("pasta", L"Pasta", L"--pasta está vazia", kNada);
    std::wstring sBloqueio;
    const std::wstring sCriar = PrimeiraPastaQueFalta(sPasta, sBloqueio);
    if (!sBloqueio.empty()) {
        return r.Falhar("pasta", L"Pasta", Aspas(sBloqueio) + L" é um arquivo, não uma pasta", kNada);
    }
    const std::wstring sSeparador = sPasta.back() == L'\\' ? L"" : L"\\";
    r.sInstalador = sPasta + sSeparador + sNome;
    r.sArquivoVersao = sPasta + sSeparador + uRegras::NomeArquivoVersao(o.sPrograma);
    const std::wstring& sDestino = r.sInstalador;
    const std::wstring& sArquivoVersao = r.sArquivoVersao;

    // The version this publish replaces, read as a client reads it.
    if (ArquivoExiste(sArquivoVersao)) {
        try {
            r.sAnterior = uVerificacao::LerCopia(sArquivoVersao, sRadical).sVersao;
        } catch (...) {
            return r.Falhar("versao_anterior", L"Versão anterior", MensagemDaExcecaoAtual(), kNada);
        }
        r.Registrar("versao_anterior", Estado::Ok, L"Versão anterior",
                    Aspas(*r.sAnterior) + L", em " + sArquivoVersao);
        // The client offers whatever version the file names; it does not compare.
        const int ordem = CompararVersoes(o.sVersao, *r.sAnterior);
        if (ordem == 0) {
            r.Registrar("ordem", Estado::Aviso, L"Versão",
                        Aspas(o.sVersao) + L" não é maior que " + Aspas(*r.sAnterior) +
                            L", a versão que substitui: para os clientes nada muda");
        } else if (ordem < 0) {
            r.Registrar("ordem", Estado::Aviso, L"Versão",
                        Aspas(o.sVersao) + L" não é maior que " + Aspas(*r.sAnterior) +
                            L", a versão que substitui: o cliente não compara versões e ofereceria " +
                            Aspas(o.sVersao) + L" também a quem já tem " + Aspas(*r.sAnterior));
        }
    } else {
        r.Registrar("versao_anterior", Estado::Ok, L"Versão anterior",
                    L"nenhuma, ainda não há " + sArquivoVersao);
    }

    bool copiar = true;
    if (ArquivoExiste(sDestino)) {
        if (MesmoConteudo(o.sInstalador, sDestino)) {
            copiar = false;
        } else if (!o.substituir) {
            return r.Falhar("pasta", L"Pasta",
                            L"já existe " + Aspas(sDestino) +
                                L" com outro conteúdo; clientes podem estar baixando-o. Publique "
                                L"outra versão ou use --substituir",
                            kNada);
        }
    }

    const std::wstring sPrefixo = o.simular ? L"Gravaria " : L"Gravado ";
    if (o.simular) {
        // What the real run would meet: the folders it would make, the files it would write.
        try {
            if (!sCriar.empty()) {
                ProvarPasta(sCriar);
            } else {
                if (copiar) ProvarArquivo(sDestino + kTemporario);
                ProvarArquivo(sArquivoVersao + kTemporario);
            }
        } catch (...) {
            return r.Falhar("pasta", L"Pasta", L"a publicação falharia: " + MensagemDaExcecaoAtual(), kNada);
        }
        r.Registrar("pasta", Estado::Ok, L"Pasta",
                    sCriar.empty() ? sPasta + L", pode ser gravada" : L"criaria " + sPasta);
        r.Registrar("simulacao", Estado::Ok, L"Simulação", L"nada foi gravado");
    } else if (!sCriar.empty()) {
        try {
            CriarPastas(sPasta);
        } catch (...) {
            const std::wstring sMotivo = MensagemDaExcecaoAtual();
            const std::wstring sSobra =
                DiretorioExiste(sCriar) ? L" Ficou criada, vazia, a pasta " + sCriar + L"." : std::wstring();
            return r.Falhar("pasta", L"Pasta", sMotivo, kNada + sSobra);
        }
        r.Registrar("pasta", Estado::Ok, L"Pasta", L"criada " + sPasta);
    }

    if (!o.simular && copiar) {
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
            const std::wstring sMotivo = MensagemDaExcecaoAtual();
            ApagarArquivo(sTemporario);
            const std::wstring sPastaAgora = sCriar.empty()
                                                 ? L" A pasta " + sPasta + L" ficou como estava; "
                                                 : L" A pasta " + sPasta + L" foi criada e ficou vazia; ";
            return r.Falhar("instalador_na_pasta", L"Instalador na pasta", sMotivo,
                            kNada + sPastaAgora + OQueOsClientesRecebem(r) + L".");
        }
    }
    r.Registrar("instalador_na_pasta", Estado::Ok, L"Instalador na pasta",
                copiar ? sPrefixo + sDestino : sDestino + L" já estava lá, igual; mantido");
    if (!o.simular) {
        const std::wstring sTemporario = sArquivoVersao + kTemporario;
        try {
            GravarArquivo(sTemporario, conteudo);
            SubstituirArquivo(sTemporario, sArquivoVersao);
        } catch (...) {
            const std::wstring sMotivo = MensagemDaExcecaoAtual();
            ApagarArquivo(sTemporario);
            return r.Falhar(
                "arquivo_versao", L"Arquivo de versão", sMotivo,
                L"Publicação incompleta: o instalador " + sDestino + L" está na pasta, mas " +
                    sArquivoVersao + L" não foi trocado; " + OQueOsClientesRecebem(r) +
                    L". Resolva o motivo acima e repita o mesmo comando: o instalador já copiado é mantido.");
        }
    }
    r.Registrar("arquivo_versao", Estado::Ok, L"Arquivo de versão",
                sPrefixo + sArquivoVersao + L": " + Utf8ParaTexto(linhas.sLinha1) + L" | " +
                    Utf8ParaTexto(linhas.sLinha2));
    return r.Concluir();
}

}  // namespace

int Publicar(const OpcoesPublicacao& o) {
    Relatorio relatorio(o);
    try {
        return Executar(o, relatorio);
    } catch (...) {
        // Only the checks before any write are outside a try of their own.
        return relatorio.Falhar("erro", L"Erro", MensagemDaExcecaoAtual(), L"Nada foi publicado.");
    }
}

}  // namespace publicar
