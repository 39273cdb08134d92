// The doctor's steps, the client's own (uPassos) in the client's order: settings, version
// file, its signature and its two lines, the installer, its check. Each step's verdict is
// the client's outcome there (Parecer); the publisher's stricter rules are warnings beside
// it. The transfers are the client's own (the platform's download, the same limits, HTTPS
// and the system proxy through urlmon), into a temporary folder that is removed at the end.
#include "publicar/Diagnostico.h"

#include <windows.h>

#include <optional>

#include "platform/sistema/Ascii.h"
#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Assinatura.h"
#include "platform/sistema/Enderecos.h"
#include "platform/transferencia/Baixar.h"
#include "platform/transferencia/LimitesDownload.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"
#include "platform/sistema/Pastas.h"
#include "publicar/Console.h"
#include "publicar/Parecer.h"
#include "publicar/RegrasPublicacao.h"
#include "publicar/Relatorio.h"
#include "update/uConfiguracoes.h"
#include "update/uDesfechos.h"
#include "update/uInstalador.h"
#include "update/uNoComputador.h"
#include "update/uPassos.h"
#include "update/uRegras.h"
#include "update/uTextos.h"
#include "update/uVerificacao.h"

using namespace plataforma;
using uDesfechos::OutroCliente;
using D = uDesfechos::Desfecho;

namespace publicar {

namespace {

// The verdict, the report's last line; returns the exit code.
int Concluir(const Relatorio& relatorio, const std::wstring& sVersao) {
    const Passo* falha = relatorio.PrimeiraFalha();
    const std::wstring sVeredito =
        falha == nullptr
            ? L"um cliente com estas configurações receberia a versão " + sVersao
            : L"um cliente com estas configurações não receberia a atualização: falha no passo " +
                  Aspas(falha->sTitulo) + L" (" + falha->sTexto + L")";
    if (falha != nullptr) EscreverErro(L"ZVRPublicar: " + sVeredito);
    if (!relatorio.Json()) {
        EscreverPasso(falha == nullptr, L"Veredito", sVeredito);
    } else {
        ObjetoJson documento = relatorio.DocumentoJson();
        documento.TextoOuNulo("versao", falha == nullptr ? &sVersao : nullptr)
            .Texto("veredito", sVeredito)
            .Valor("falha", relatorio.FalhaJson())
            .Lista("passos", relatorio.PassosJson(Avisos::APartes))
            .Lista("avisos", relatorio.AvisosJson());
        Relatorio::EscreverJson(documento);
    }
    return falha == nullptr ? 0 : 1;
}

// A folder of our own under the user's temporary folder, removed with what it holds. It is
// always made new: a folder of that name found there (left over, or put there so that its
// contents, or a link in its place, would be ours to delete) is never used.
class PastaTemporaria {
public:
    PastaTemporaria() {
        wchar_t sTemp[MAX_PATH + 1] = L"";
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, sTemp);
        if (n == 0 || n > MAX_PATH) LancarUltimoErro(L"achar a pasta temporária");
        const std::wstring sRaiz = std::wstring(sTemp) + L"ZVRPublicar-" + Decimal(::GetCurrentProcessId()) +
                                   L"-" + Decimal(::GetTickCount64()) + L"-";
        for (unsigned tentativa = 0;; ++tentativa) {
            sPasta_ = sRaiz + Decimal(tentativa) + L"\\";
            if (::CreateDirectoryW(sPasta_.c_str(), /*lpSecurityAttributes*/ nullptr)) return;
            const DWORD erro = ::GetLastError();
            if (erro != ERROR_ALREADY_EXISTS || tentativa == 99)
                LancarErroWin32(L"criar a pasta temporária " + sPasta_, erro);
        }
    }
    ~PastaTemporaria() { RemoverPasta(sPasta_); }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    const std::wstring& Caminho() const noexcept { return sPasta_; }

private:
    // Ends with a backslash, so callers append a file name directly.
    std::wstring sPasta_;
};

// For JSON members that are numbers: the digits go out without quotes.
std::string Numero(long long n) {
    return std::to_string(n);
}

// Two decimals after a Portuguese comma, cut rather than rounded. 1239 ms gives 1 and 239 / 10 =
// 23, so "1,23 s"; 1050 ms gives 50 / 10 = 5, padded to "1,05 s".
std::wstring Segundos(std::uint32_t ms) {
    return Decimal(ms / 1000) + L"," + ComZeros(ms % 1000 / 10, 2) + L" s";
}

// A transfer as the client makes it. The step is ✓ when the whole resource arrived; with
// paginaEhConteudo, also when what arrived whole is a web page, which the content step tells.
// A 404 is told with sSe404, what to do about it.
bool RegistrarDownload(Relatorio& relatorio, const char* sId, const std::wstring& sTitulo,
                       const std::wstring& sUrl, const ResultadoDownload& download,
                       const std::wstring& sSe404, bool paginaEhConteudo = false) {
    const Transferencia& t = download.transferencia;
    const bool ok = download.Concluido() || (paginaEhConteudo && download.aviso == AvisoDaRede::PaginaDaRede);
    std::wstring sMotivo = ok ? std::wstring() : download.sMotivo;
    if (const std::wstring sExplicacao = ExplicarFalha(t.hr); !sMotivo.empty() && !sExplicacao.empty()) {
        sMotivo += L": " + sExplicacao;
    }
    if (t.statusHttp == 404) sMotivo += L"; " + sSe404;
    // The server's password or refusal, as the client would tell it, and whether the address
    // gives a user and password (never shown).
    const bool credenciais = TemCredenciais(sUrl);
    if (download.aviso == AvisoDaRede::ServidorPedeSenha) {
        sMotivo +=
            credenciais
                ? L"; o endereço informa usuário e senha, e o servidor os recusou: confira-os; " +
                      std::wstring(OutroCliente(D::ServidorRecusouSenha)) + L" das configurações"
                : L"; o endereço não informa usuário e senha (https://usuario:senha@servidor/pasta); " +
                      std::wstring(OutroCliente(D::ServidorPedeSenha));
    } else if (download.aviso == AvisoDaRede::AcessoRecusado) {
        sMotivo += std::wstring(credenciais ? L"; o endereço informa usuário e senha"
                                            : L"; o endereço não informa usuário e senha") +
                   L"; " + OutroCliente(D::ServidorRecusouAcesso);
    }
    std::wstring sTexto = t.statusHttp != 0 ? L"HTTP " + Decimal(t.statusHttp) : L"sem resposta HTTP";
    sTexto += L", tipo " + (t.cabecalhos.sTipo.empty() ? std::wstring(L"não informado") : t.cabecalhos.sTipo);
    sTexto += L", " + (t.anunciados > 0 ? Decimal(t.anunciados) + L" bytes anunciados"
                                        : std::wstring(L"tamanho não anunciado"));
    sTexto += L", " + Decimal(t.recebidos) + L" recebidos, " + Segundos(t.duracaoMs);
    if (!sMotivo.empty()) sTexto += L": " + sMotivo;
    Passo& p = relatorio.Registrar(sId, ok, sTitulo, sTexto);
    p.campos = {{"url", TextoJson(sUrl)},
                {"credenciais", credenciais ? "true" : "false"},
                {"status", Numero(t.statusHttp)},
                {"tipo", TextoJson(t.cabecalhos.sTipo)},
                {"anunciados", Numero(static_cast<long long>(t.anunciados))},
                {"recebidos", Numero(static_cast<long long>(t.recebidos))},
                {"ms", Numero(t.duracaoMs)}};
    if (!sMotivo.empty()) p.campos.emplace_back("motivo", TextoJson(sMotivo));
    return ok;
}

// Whether an interrupted download of this resource can go on where it stopped: the server
// must offer ranges and a validator for If-Range. Without them a client starts again from
// zero after a dropped connection; a warning, not a failure.
void RegistrarRetomada(Relatorio& relatorio, const Transferencia& t) {
    const CabecalhosHttp& c = t.cabecalhos;
    const std::wstring sValidador = Validador(c);
    const std::wstring sQual = sValidador.empty()      ? std::wstring()
                               : sValidador == c.sEtag ? L"ETag " + sValidador
                                                       : L"Last-Modified " + sValidador;
    if (c.aceitaIntervalos && !sValidador.empty()) {
        relatorio.Registrar(
            "retomada", true, L"Retomada",
            L"o servidor aceita pedidos de parte do arquivo (Accept-Ranges: bytes) e o identifica (" + sQual +
                L"): um download interrompido continua de onde parou");
        return;
    }
    std::wstring sFalta;
    if (!c.aceitaIntervalos) sFalta = L"não anuncia pedidos de parte do arquivo (Accept-Ranges: bytes)";
    if (sValidador.empty()) {
        if (!sFalta.empty()) sFalta += L" e ";
        sFalta += L"não identifica o arquivo (ETag ou Last-Modified)";
    }
    relatorio.Avisar("retomada", L"Retomada",
                     L"o servidor " + sFalta + L": um download interrompido recomeça do zero");
}

// A step's figures for the JSON report, by the step's id.
using Campos = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

// The lines of the doctor's reading (Parecer) into the report, each step with its figures
// from campos. Returns false when a step failed.
bool RegistrarLinhas(Relatorio& relatorio, const Linhas& linhas, const Campos& campos = {}) {
    for (const Linha& l : linhas) {
        if (l.aviso) {
            relatorio.Avisar(l.sId, l.sTitulo, l.sTexto);
            continue;
        }
        Passo& p = relatorio.Registrar(l.sId, l.ok, l.sTitulo, l.sTexto);
        for (const auto& [sId, valores] : campos)
            if (sId == l.sId) p.campos = valores;
    }
    return !Falhou(linhas);
}

// The settings step: where HOST and FILE come from, and whether a client would contact it.
bool Configurar(Relatorio& relatorio, const OpcoesDiagnostico& o, uConfiguracoes::Configuracoes& c) {
    const std::wstring sTitulo = L"Configurações";
    if (!o.sHost.empty()) {
        c.sHost = o.sHost;
        c.sEndereco = o.sHost + L"/";
        c.sArquivo = o.sPrograma;
    } else {
        std::wstring sIni = o.sIni;
        if (sIni.empty()) {
            sIni = uConfiguracoes::ArquivoEmVigor(uConfiguracoes::kDiretorioBase);
            if (sIni.empty()) {
                relatorio.Registrar("configuracoes", false, sTitulo,
                                    L"nem update.ini nem config.ini em " +
                                        std::wstring(uConfiguracoes::kDiretorioBase) + L": " +
                                        OutroCliente(D::SemConfiguracao));
                return false;
            }
        } else if (!ArquivoExiste(sIni)) {
            relatorio.Registrar("configuracoes", false, sTitulo,
                                L"o arquivo " + Aspas(sIni) + L" não existe");
            return false;
        }
        c = uConfiguracoes::Ler(sIni);
    }
    return RegistrarLinhas(relatorio, ParecerConfiguracoes(c),
                           {{"configuracoes",
                             {{"ini", TextoJson(c.sIni)},
                              {"host", TextoJson(c.sHost)},
                              {"credenciais", TemCredenciais(c.sHost) ? "true" : "false"},
                              {"programa", TextoJson(c.sArquivo)}}}});
}

// The signature's step, as the client judged it.
bool RegistrarAssinatura(Relatorio& relatorio, const VereditoAssinatura& assinatura) {
    const std::wstring sCodigos = L"código " + Hexadecimal(static_cast<std::uint32_t>(assinatura.resultado)) +
                                  L", cadeia " + Hexadecimal(assinatura.errosDaCadeia);
    const std::wstring sAssinante =
        assinatura.sAssinante.empty() ? std::wstring(L"nenhum") : Aspas(assinatura.sAssinante);
    Passo& p = relatorio.Registrar(
        "assinatura", assinatura.confiavel, L"Assinatura",
        assinatura.confiavel ? L"válida, assinante " + sAssinante + L", um dos editores aceitos (" +
                                   DescreverEditoresFixados() + L")" +
                                   (assinatura.revogacao == Revogacao::Valida
                                        ? L"; revogação consultada: não revogado"
                                        : L"; a revogação não pôde ser consultada (o cliente aceita e anota)")
                             : assinatura.Motivo() + L" (" + sCodigos + L", assinante " + sAssinante +
                                   L"); " + OutroCliente(D::InstaladorSemAssinatura));
    p.campos = {
        {"assinante", TextoJson(assinatura.sAssinante)},
        {"nome_comum", TextoJson(assinatura.sNomeComum)},
        {"editor_aceito", assinatura.editorFixado ? "true" : "false"},
        {"codigo", Numero(static_cast<long long>(static_cast<unsigned long>(assinatura.resultado)))},
        {"cadeia", Numero(static_cast<long long>(assinatura.errosDaCadeia))},
        {"revogacao", TextoJson(assinatura.revogacao == Revogacao::Valida         ? L"consultada"
                                : assinatura.revogacao == Revogacao::Revogado     ? L"revogado"
                                : assinatura.revogacao == Revogacao::Desconhecida ? L"desconhecida"
                                                                                  : L"nao_consultada")}};
    return assinatura.confiavel;
}

// The version file's address and its download; false when the client would get no file.
bool ArquivoDeVersaoObtido(Relatorio& relatorio, const uVerificacao::Resultado& r,
                           const std::wstring& sArquivo) {
    const Linha endereco =
        ParecerEnderecoVersao(r.sUrlVersao, r.fim, r.download.Concluido(), sArquivo.size());
    if (!RegistrarLinhas(relatorio, {endereco}, {{"url_versao", {{"url", TextoJson(r.sUrlVersao)}}}}))
        return false;
    return RegistrarDownload(
        relatorio, "download_versao", L"Download do arquivo de versão", r.sUrlVersao, r.download,
        L"o arquivo não está nesse endereço: confira o HOST e se a pasta preparada por ZVRPublicar publicar foi copiada para lá",
        /*paginaEhConteudo*/ true);
}

// The installer's download into sInstalador, as the client would fetch it for sPastaCliente.
bool InstaladorBaixado(Relatorio& relatorio, const uRegras::OfertaVersao& oferta,
                       const std::wstring& sPastaCliente, const std::wstring& sInstalador,
                       const LimitesDownload& limites, ResultadoDownload& instalador) {
    std::wstring sTexto = oferta.sUrlInstalador + L", gravado como " + sPastaCliente + oferta.sNomeInstalador;
    if (oferta.sUrlInstalador == oferta.sLocal) sTexto += L" (instalador fixo: update_qvo.exe)";
    relatorio.Registrar("instalador", true, L"Instalador", sTexto).campos = {
        {"url", TextoJson(oferta.sUrlInstalador)}, {"nome", TextoJson(oferta.sNomeInstalador)}};
    {
        // A large installer takes a while: its progress on the console meanwhile.
        LinhaDeProgresso progresso(L"Download do instalador");
        instalador = Baixar(oferta.sUrlInstalador, sInstalador, uVerificacao::LimitesInstalador(limites),
                            [&progresso](TDownLoadURL& d, ULONG, ULONG, ULONG, const std::wstring&, bool&) {
                                progresso.Mostrar(d.BytesRecebidos(), d.BytesEsperados());
                            });
    }
    if (!RegistrarDownload(
            relatorio, "download_instalador", L"Download do instalador", oferta.sUrlInstalador, instalador,
            L"o instalador não está no endereço da linha 1: copie-o para o servidor (antes do arquivo de versão), com o nome que ZVRPublicar publicar lhe deu")) {
        return false;
    }
    RegistrarRetomada(relatorio, instalador.transferencia);
    return true;
}

// The version file's signature step, as the client judged it before the question (its
// verdict from the client's outcome, in ok): the signer and the expiry, and a warning when
// less than half of the time it was signed for is left.
void RegistrarAssinaturaDaVersao(Relatorio& relatorio, const Linha& linha,
                                 const uVerificacao::AssinaturaDaVersao& a, std::optional<Digesto256>& sha) {
    const std::wstring sExpira = Utf8ParaTexto(cms::DescreverTempo(a.linhas.expira));
    Passo& p = relatorio.Registrar(
        linha.sId, linha.ok, linha.sTitulo,
        linha.ok ? L"válida, assinante " + Aspas(a.veredito.sAssinante) + L", expira em " + sExpira
                 : a.Descrever() + L"; " +
                       OutroCliente(*uDesfechos::DoPasso(uPassos::Fim::AssinaturaRecusada, a.estado)));
    p.campos = {{"assinante", TextoJson(a.veredito.sAssinante)},
                {"expira", TextoJson(Utf8ParaTexto(a.linhas.sExpira))},
                {"sha256", TextoJson(Utf8ParaTexto(uVersaoAssinada::Hex(a.linhas.sha256)))},
                {"valida", linha.ok ? "true" : "false"}};
    if (!linha.ok) return;
    if (std::int64_t assinado = 0; cms::TempoDeAssinatura(a.linhas.der, assinado) &&
                                   a.linhas.expira > assinado &&
                                   a.linhas.expira - a.agora < (a.linhas.expira - assinado) / 2) {
        relatorio.Avisar(
            "validade_versao", linha.sTitulo,
            L"menos da metade da validade resta (assinado em " +
                Utf8ParaTexto(cms::DescreverTempo(assinado)) + L", expira em " + sExpira +
                L"): assine-o de novo com uma nova data de expiração antes que os clientes o recusem");
    }
    sha = a.linhas.sha256;
}

// What came as the client reads it: the content, the signature, the two lines, each step's
// verdict the client's outcome (Parecer). False when the client would offer nothing.
bool VersaoOferecida(Relatorio& relatorio, const uVerificacao::Resultado& r,
                     const uConfiguracoes::Configuracoes& c, const std::wstring& sPastaCliente,
                     std::optional<Digesto256>& sha) {
    uVerificacao::AssinaturaDaVersao assinatura;
    if (r.download.Concluido() && r.fim != uPassos::Fim::ProgramaLongo)
        assinatura = uVerificacao::ConferirAssinatura(r, uRegras::NomeArquivoVersao(c.sArquivo));
    ArquivoRecebido recebido;
    recebido.leitura = r.leitura;
    // The doctor stands for the client as usually built: a file without a signature is taken.
    recebido.fim = uPassos::Desfecho(r.fim, assinatura.estado, /*exigirAssinatura*/ false);
    recebido.assinatura = assinatura.estado;
    recebido.paginaDaRede = r.download.aviso == AvisoDaRede::PaginaDaRede;
    recebido.sTipo = r.download.transferencia.cabecalhos.sTipo;
    recebido.sRadical = uRegras::Radical(c.sArquivo);
    recebido.sPastaCliente = sPastaCliente;
    const uRegras::OfertaVersao& o = r.leitura.oferta;
    const Campos campos = {{"tipo_versao", {{"tipo", TextoJson(recebido.sTipo)}}},
                           {"linha1", {{"linha", TextoJson(o.sLinha1)}, {"local", TextoJson(o.sLocal)}}},
                           {"linha2", {{"linha", TextoJson(o.sLinha2)}, {"versao", TextoJson(o.sVersao)}}}};
    const Linhas linhas = ParecerArquivoVersao(recebido);
    for (const Linha& l : linhas) {
        // The signature's step is written here, from its outcome: the signer and the expiry.
        if (l.sId == "assinatura_versao" && !l.aviso)
            RegistrarAssinaturaDaVersao(relatorio, l, assinatura, sha);
        else
            RegistrarLinhas(relatorio, {l}, campos);
    }
    return !Falhou(linhas);
}

// The client's own check, on the download as the client holds it.
bool InstaladorAceito(Relatorio& relatorio, ResultadoDownload& instalador, const std::wstring& sInstalador,
                      const std::wstring& sVersao, const std::optional<Digesto256>& sha) {
    HandleArquivo segurado;
    const uInstalador::Conferencia c =
        uInstalador::ConferirDownload(instalador, sInstalador, sVersao, segurado, sha ? &*sha : nullptr);
    if (c.recusa == uInstalador::Recusa::NaoRetido) {
        relatorio.Registrar("retencao", false, L"Instalador retido",
                            c.sNaoRetido + L"; " + OutroCliente(c.desfecho));
        return false;
    }
    if (!RegistrarAssinatura(relatorio, c.assinatura)) return false;
    if (sha) {
        const bool igual = c.recusa != uInstalador::Recusa::OutroInstalador;
        relatorio.Registrar("sha256_instalador", igual, L"SHA-256 do instalador",
                            c.sLogHash + (igual ? L"" : L"; " + std::wstring(OutroCliente(c.desfecho))));
        if (!igual) return false;
    }
    const bool tabelaOk = c.recusa != uInstalador::Recusa::BytesForaDaAssinatura;
    relatorio.Registrar("tabela_certificados", tabelaOk, L"Tabela de certificados",
                        uTabelaCertificados::Descrever(c.tabela) +
                            (tabelaOk ? L"" : L"; " + std::wstring(OutroCliente(c.desfecho))));
    if (!tabelaOk) return false;
    relatorio
        .Registrar("versao_instalador", c.Aceito(), L"Versão do instalador",
                   uInstalador::DescreverConcordancia(c.concordancia, sVersao, c.versao) +
                       (c.Aceito() ? L"" : L"; " + std::wstring(OutroCliente(c.desfecho))))
        .campos = {{"recurso", TextoJson(uRegras::DescreverVersaoInstalador(c.versao))}};
    return c.Aceito();
}

// Whether a copy of the updater is checking or downloading on this computer now: a client
// started meanwhile would only be told to wait. The client's lock, taken without waiting and
// let go at once.
void RegistrarOutraCopia(Relatorio& relatorio) {
    const std::wstring sTitulo = L"Outra cópia do ZVRUpdate";
    uNoComputador::Posse posse(uConfiguracoes::kDiretorioBase);
    const uNoComputador::Vez vez =
        posse.AbrirTrava() ? posse.TomarTrava(/*bombear*/ nullptr) : uNoComputador::Vez::SemTrava;
    switch (vez) {
        case uNoComputador::Vez::Tomada:
            relatorio.Registrar("outra_copia", true, sTitulo,
                                L"nenhuma está verificando neste computador agora");
            return;
        case uNoComputador::Vez::SemTrava:
            // As the client does: without the lock, the check goes on.
            relatorio.Avisar("outra_copia", sTitulo, L"não foi possível saber: " + posse.SemTrava());
            return;
        case uNoComputador::Vez::Ocupada:
            relatorio.Avisar(
                "outra_copia", sTitulo,
                std::wstring(L"uma cópia está verificando ou baixando neste computador agora (talvez "
                             L"na sessão de outro usuário); ") +
                    OutroCliente(D::OutraCopia));
            return;
    }
}

// The client's updates folder as a client would find it: its own (no link), and whether
// other accounts may write in it, judged by the client's rule.
void RegistrarPastaDoCliente(Relatorio& relatorio, const std::wstring& sPastaCliente) {
    const std::wstring sTitulo = L"Pasta de atualizações";
    if (::GetFileAttributesW(sPastaCliente.c_str()) == INVALID_FILE_ATTRIBUTES) {
        relatorio.Registrar(
            "pasta", true, sTitulo,
            sPastaCliente + L" ainda não existe: o primeiro cliente a cria só para o seu usuário");
        return;
    }
    try {
        const PastaSegurada pasta = SegurarPasta(sPastaCliente, /*seguirEnlace*/ false);
        if (pasta.enlace) {
            relatorio.Registrar(
                "pasta", false, sTitulo,
                sPastaCliente + L" é um link para outro local: " + OutroCliente(D::AtualizacoesComEnlace));
            return;
        }
        const uNoComputador::Juizo juizo =
            uNoComputador::JulgarAtualizacoes(pasta.handle.get(), sPastaCliente);
        if (!juizo.sFalha.empty()) {
            relatorio.Registrar("pasta", false, sTitulo, juizo.sFalha);
            return;
        }
        const std::wstring sQuem = L" (dono e permissão: " + juizo.sSddl + L")";
        if (juizo.alheia) {
            relatorio.Avisar("pasta", sTitulo,
                             sPastaCliente + uTextos::PastaAlheia(juizo.donoAlheio) + sQuem +
                                 L"; restrinja-a ao usuário, ao SYSTEM e aos administradores");
        } else {
            relatorio.Registrar(
                "pasta", true, sTitulo,
                sPastaCliente + L": só o usuário, o SYSTEM e os administradores gravam nela" + sQuem);
        }
    } catch (const Falha& falha) {
        relatorio.Registrar("pasta", false, sTitulo, falha.Mensagem());
    }
}

// The room on the drive of the client's updates folder against the installer's length.
bool EspacoSuficiente(Relatorio& relatorio, const std::wstring& sPastaCliente,
                      const ResultadoDownload& instalador, const std::wstring& sInstalador) {
    const unsigned long long tamanho = TamanhoAberto(instalador.arquivo.get(), sInstalador);
    const unsigned long long livres = EspacoLivre(sPastaCliente);
    const bool cabe = livres >= tamanho + kMargemLivre;
    relatorio
        .Registrar("espaco", cabe, L"Espaço em disco",
                   uTextos::Tamanho(livres) + L" livres no disco de " + sPastaCliente +
                       L", o instalador tem " + uTextos::Tamanho(tamanho) +
                       (cabe ? L"" : L": " + std::wstring(OutroCliente(D::DiscoCheio))))
        .campos = {{"livres", Numero(static_cast<long long>(livres))},
                   {"instalador", Numero(static_cast<long long>(tamanho))}};
    return cabe;
}

int Executar(const OpcoesDiagnostico& o, Relatorio& relatorio) {
    const std::wstring sPastaCliente =
        std::wstring(uConfiguracoes::kDiretorioBase) + uConfiguracoes::kSubpastaAtualizacoes;
    uConfiguracoes::Configuracoes c;
    if (!Configurar(relatorio, o, c)) return Concluir(relatorio, L"");
    RegistrarOutraCopia(relatorio);
    RegistrarPastaDoCliente(relatorio, sPastaCliente);

    // The client's own steps, into a folder of ours.
    const PastaTemporaria temporaria;
    // Short names of our own there: the client's, which the program's name makes, are judged
    // against the client's folders.
    const uVerificacao::Resultado r =
        uVerificacao::Verificar({c.sEndereco, c.sArquivo, temporaria.Caminho() + L"versao.ver",
                                 uConfiguracoes::kDiretorioBase, sPastaCliente, c.limites});
    std::optional<Digesto256> sha;
    if (!ArquivoDeVersaoObtido(relatorio, r, c.sArquivo) ||
        !VersaoOferecida(relatorio, r, c, sPastaCliente, sha))
        return Concluir(relatorio, L"");
    const uRegras::OfertaVersao& oferta = r.leitura.oferta;
    const std::wstring sInstalador = temporaria.Caminho() + L"instalador.exe";
    ResultadoDownload instalador;
    if (!InstaladorBaixado(relatorio, oferta, sPastaCliente, sInstalador, c.limites, instalador) ||
        !EspacoSuficiente(relatorio, sPastaCliente, instalador, sInstalador) ||
        !InstaladorAceito(relatorio, instalador, sInstalador, oferta.sVersao, sha)) {
        return Concluir(relatorio, L"");
    }
    return Concluir(relatorio, oferta.sVersao);
}

}  // namespace

int Diagnosticar(const OpcoesDiagnostico& o) {
    Relatorio relatorio(o.json);
    try {
        return Executar(o, relatorio);
    } catch (...) {
        relatorio.Registrar("erro", false, L"Erro", MensagemDaExcecaoAtual());
        return Concluir(relatorio, L"");
    }
}

}  // namespace publicar
