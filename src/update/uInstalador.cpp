// The downloaded installer's one check.
#include "update/uInstalador.h"

#include <windows.h>

#include <utility>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"
#include "update/uRecursoVersao.h"
#include "update/uRelogio.h"
#include "update/uTextos.h"
#include "update/uVersaoAssinada.h"

using namespace plataforma;

namespace uInstalador {

// Reads through the handle that is already open rather than opening the path again, so the table
// comes from the same file that is held. The handle is only borrowed. The size goes along with the
// reader so that the table can be judged against the whole length of the file.
uTabelaCertificados::Tabela LerTabela(HANDLE hArquivo) {
    LARGE_INTEGER tamanho{};
    if (!::GetFileSizeEx(hArquivo, &tamanho)) LancarUltimoErro(L"ler o tamanho do instalador");
    return uTabelaCertificados::Ler(
        [hArquivo](std::uint64_t offset, void* destino, std::size_t n) {
            return LerNaPosicao(hArquivo, offset, destino, n);
        },
        static_cast<std::uint64_t>(tamanho.QuadPart));
}

// The same borrowed handle and the same kind of reader as in LerTabela: the version is that of the
// held file.
uRegras::VersaoDoInstalador LerVersao(HANDLE hArquivo) {
    return uRecursoVersao::Ler([hArquivo](std::uint64_t offset, void* destino, std::size_t n) {
        return LerNaPosicao(hArquivo, offset, destino, n);
    });
}

// Words for the log only; the decision is taken in Conferir. A missing version resource is told as
// accepted, which matches Conferir refusing Discorda alone. The empty text at the end is reached
// only by a value outside the enum.
std::wstring DescreverConcordancia(uRegras::ConcordanciaVersao c, const std::wstring& sVersao,
                                   const uRegras::VersaoDoInstalador& versao) {
    using uRegras::ConcordanciaVersao;
    switch (c) {
        case ConcordanciaVersao::Concorda:
            return uRegras::DescreverVersaoInstalador(versao) + L", confere com a oferecida " + sVersao;
        case ConcordanciaVersao::Discorda:
            return uRegras::DescreverVersaoInstalador(versao) + L", não confere com a oferecida " + sVersao;
        case ConcordanciaVersao::SemRecurso:
            return L"instalador sem recurso de versão; aceito sem comparar com a oferecida " + sVersao;
    }
    return {};
}

// The checks run in order and the first that fails ends them: bytes the signature does not cover,
// trust in the signer, the expected SHA-256, the certificate table, the version. The fields of
// later checks are then left as they were made. sCaminho and segurado must be the same file, since
// the signature check gets both and the later reads use the handle alone. A null esperado means
// that no SHA-256 is asked for or compared.
Conferencia Conferir(const std::wstring& sCaminho, HANDLE segurado, const std::wstring& sVersao,
                     std::wstring_view sDataDoServidor, const plataforma::Digesto256* esperado,
                     plataforma::DigestoEmCurso* digestos) {
    Conferencia c;
    c.assinatura = VerificarAssinatura(sCaminho, segurado, digestos, /*comSha256*/ esperado != nullptr);
    c.sLogAssinatura = L"Assinatura do instalador: " + c.assinatura.Descrever();
    using uDesfechos::Desfecho;
    // Sets the four fields of a refusal together, so that none is returned with a reason but no
    // outcome or text. It works on c itself, so the log lines written so far go out with the
    // refusal.
    const auto recusar = [&c](Recusa recusa, Desfecho desfecho, std::wstring sErro, const wchar_t* sRecusa) {
        c.recusa = recusa;
        c.desfecho = desfecho;
        c.sErro = std::move(sErro);
        c.sRecusa = sRecusa;
        return c;
    };
    // Something inside the signature that it does not cover (an unsigned attribute that is
    // not a timestamp, a countersignature or a nested signature of the publisher): refused as
    // bytes in the certificate table are.
    if (c.assinatura.propria.naoCoberto) {
        // The refusal is already decided; the table is read only to go with the result. This comes
        // before the question of trust, so a signature that is otherwise trusted is refused as
        // well.
        c.tabela = LerTabela(segurado);
        c.sLogTabela = L"Tabela de certificados do instalador: a assinatura contém o que ela não cobre (" +
                       c.assinatura.propria.sDetalhe + L")";
        return recusar(Recusa::BytesForaDaAssinatura, Desfecho::InstaladorComBytesFora,
                       uTextos::kBytesForaDaAssinatura,
                       L"instalador com dados não assinados dentro da assinatura");
    }
    if (!c.assinatura.confiavel) {
        // Asked before the chain, so that a revoked certificate is told as revoked and not as
        // another publisher's.
        if (c.assinatura.revogacao == Revogacao::Revogado)
            return recusar(Recusa::Revogado, Desfecho::InstaladorRevogado, uTextos::kCertificadoRevogado,
                           L"instalador de certificado revogado");
        // A valid chain without trust means a sound signature by someone who is not accepted. The
        // box shows the common name, or the whole signer when that is empty; control characters
        // are escaped because the name comes from the downloaded file.
        if (c.assinatura.cadeiaValida) {
            return recusar(
                Recusa::OutroEditor, Desfecho::InstaladorDeOutroEditor,
                uTextos::EditorNaoAceito(uRegras::EscaparControles(
                    c.assinatura.sNomeComum.empty() ? c.assinatura.sAssinante : c.assinatura.sNomeComum)),
                L"instalador de outro editor");
        }
        // A signer outside its dates may be this computer's clock.
        // Our own check of the signer's dates (at a timestamp's time, else now) too.
        if (c.assinatura.resultado == CERT_E_EXPIRED ||
            c.assinatura.resultado == CERT_E_VALIDITYPERIODNESTING ||
            (c.assinatura.propria.feito && c.assinatura.propria.falha == cms::Falha::ForaDaValidade)) {
            // Recusa is the same as for a missing signature; only the outcome and the text set
            // this case apart. The server's date goes along so that the text can take it into
            // account.
            return recusar(Recusa::SemAssinatura, Desfecho::InstaladorForaDaValidade,
                           uRelogio::TextoDoRelogio(sDataDoServidor),
                           L"instalador de certificado fora da validade na data deste computador");
        }
        return recusar(Recusa::SemAssinatura, Desfecho::InstaladorSemAssinatura, uTextos::kSemAssinatura,
                       L"instalador sem assinatura confiável");
    }
    if (esperado != nullptr) {
        const std::wstring sEsperado = Utf8ParaTexto(uVersaoAssinada::Hex(*esperado));
        // A digest that could not be read is refused just like a different one: temSha256 is
        // tested first, and the log then says "não lido" in place of the hex digits.
        if (!c.assinatura.temSha256 || c.assinatura.sha256 != *esperado) {
            c.sLogHash = L"SHA-256 do instalador: " +
                         (c.assinatura.temSha256 ? Utf8ParaTexto(uVersaoAssinada::Hex(c.assinatura.sha256))
                                                 : std::wstring(L"não lido")) +
                         L", não o " + sEsperado + L" do arquivo de versão assinado";
            return recusar(Recusa::OutroInstalador, Desfecho::InstaladorNaoEOAssinado,
                           uTextos::kInstaladorNaoEOAssinado,
                           L"instalador diferente do indicado no arquivo de versão assinado");
        }
        c.sLogHash = L"SHA-256 do instalador: " + sEsperado + L", o do arquivo de versão assinado";
    }
    c.tabela = LerTabela(segurado);
    c.sLogTabela = L"Tabela de certificados do instalador: " + uTabelaCertificados::Descrever(c.tabela);
    // Any state other than Conforme is refused, so a state added later is a refusal until it is
    // handled here.
    if (c.tabela.estado != uTabelaCertificados::Estado::Conforme) {
        return recusar(Recusa::BytesForaDaAssinatura, Desfecho::InstaladorComBytesFora,
                       uTextos::kBytesForaDaAssinatura, L"instalador com bytes fora da assinatura");
    }
    // Last, because what the file says of its own version counts only once its signature is
    // accepted. Only Discorda refuses; an installer without a version resource goes through, and
    // the log says so.
    c.versao = LerVersao(segurado);
    c.concordancia = uRegras::CompararVersaoInstalador(sVersao, c.versao);
    c.sLogVersao = L"Versão do instalador: " + DescreverConcordancia(c.concordancia, sVersao, c.versao);
    if (c.concordancia == uRegras::ConcordanciaVersao::Discorda) {
        return recusar(Recusa::OutraVersao, Desfecho::InstaladorDeOutraVersao,
                       uTextos::VersaoDiferente(sVersao, uRegras::DescreverVersaoInstalador(c.versao)),
                       L"instalador de outra versão");
    }
    c.recusa = Recusa::Nenhuma;
    return c;
}

// Takes the file out of download and leaves it in segurado, so that the caller holds the checked
// file until it is started or deleted. If the file cannot be held, segurado comes back empty and
// the reason is in sNaoRetido and codigoNaoRetido; no check has run then, so the caller must look
// at these before recusa.
Conferencia ConferirDownload(ResultadoDownload& download, const std::wstring& sCaminho,
                             const std::wstring& sVersao, HandleArquivo& segurado,
                             const Digesto256* shaEsperado, DigestoEmCurso* digestos) {
    // Held since its creation; from now on for reading only, so that the installer can read
    // itself once started, and still no one can change, move or delete it.
    try {
        segurado = SomenteLeitura(std::move(download.arquivo), sCaminho);
        const long long esperado = TamanhoEsperado(download.transferencia);
        const unsigned long long tamanho = TamanhoAberto(segurado.get(), sCaminho);
        // A negative length means that none was announced, and it must be ruled out before the
        // cast, which would turn -1 into a huge number. With 1000 bytes announced and 998 held,
        // the throw is caught just below and ends like a file that could not be held.
        if (esperado >= 0 && tamanho != static_cast<unsigned long long>(esperado)) {
            throw Falha(L"O instalador retido tem " + Decimal(tamanho) + L" bytes, não os " +
                        Decimal(esperado) + L" anunciados");
        }
    } catch (const Falha& falha) {
        segurado.reset();
        Conferencia c;
        c.sNaoRetido = falha.Mensagem();
        c.codigoNaoRetido = falha.Codigo();
        return c;
    }
    // Outside the try: a Falha thrown while checking goes on to the caller and is not told as a
    // file that could not be held.
    return Conferir(sCaminho, segurado.get(), sVersao, download.transferencia.cabecalhos.sData, shaEsperado,
                    digestos);
}

// The lines come in a fixed order: signature, SHA-256, table, version. Checks that were not
// reached left theirs empty and are skipped, so a refused signer gives one line.
std::vector<std::wstring> Conferencia::LinhasDoLog() const {
    std::vector<std::wstring> linhas;
    for (const std::wstring* s : {&sLogAssinatura, &sLogHash, &sLogTabela, &sLogVersao})
        if (!s->empty()) linhas.push_back(*s);
    return linhas;
}

// Takes the handle by value: the caller gives up its hold, and it must not count on the file
// afterwards.
bool Apagar(HandleArquivo segurado, const std::wstring& sCaminho) {
    ApagarEste(std::move(segurado), sCaminho);
    // The answer comes from looking at the path afterwards, not from the deletion call. Only "file
    // not found" counts as deleted; a denied access or a missing folder gives false. GetLastError
    // has to follow at once, before another call can replace the code.
    return ::GetFileAttributesW(sCaminho.c_str()) == INVALID_FILE_ATTRIBUTES &&
           ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace uInstalador
