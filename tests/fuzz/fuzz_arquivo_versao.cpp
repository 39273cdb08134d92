// The version file from the server: its two lines, the offer the client reads from them,
// and the rules that judge the offer; the publisher's reading of the same file.
#include "fuzz/Entrada.h"

#include "platform/sistema/Ascii.h"
#include "platform/transferencia/RespostaHttp.h"
#include "publicar/Parecer.h"
#include "publicar/RegrasPublicacao.h"
#include "update/uPassos.h"
#include "update/uRegras.h"

namespace {

// Tells whether a text can be shown on one line: it fails on the C0 controls, DEL, the C1 range
// and the two Unicode line separators, while a space (0x20) passes.
bool SemControles(std::wstring_view s) {
    for (const wchar_t c : s)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    const std::string_view bytes = fuzz::Bytes(dados, n);
    const uRegras::LinhasVersao linhas = uRegras::PrimeirasDuasLinhas(bytes);
    for (const std::string* linha : {&linhas.sLinha1, &linhas.sLinha2}) {
        ZVR_EXIGIR(linha->find_first_of("\n\r\x1a") == std::string::npos);
        ZVR_EXIGIR(linha->size() <= n);
    }

    // The client decodes the lines in the machine's code page; a single-byte one widens them.
    const std::wstring sLinha1 = fuzz::Latin1(linhas.sLinha1), sLinha2 = fuzz::Latin1(linhas.sLinha2);
    const uRegras::OfertaVersao o = uRegras::LerOferta(sLinha1, sLinha2, uRegras::Radical(L"Quarvo.exe"));
    ZVR_EXIGIR(o.sLinha1 == sLinha1 && o.sLinha2 == sLinha2);
    ZVR_EXIGIR(o.sLocal == ascii::Minusculas(sLinha1.size() > 4 ? sLinha1.substr(4) : L""));
    ZVR_EXIGIR(o.sVersao == (sLinha2.size() > 7 ? sLinha2.substr(7) : L""));
    ZVR_EXIGIR(o.sNomeInstalador.size() >= 4 &&
               o.sNomeInstalador.substr(o.sNomeInstalador.size() - 4) == L".exe");
    ZVR_EXIGIR(o.sNomeInstalador.substr(0, o.sNomeInstalador.size() - 4).find(L'.') == std::wstring::npos);
    ZVR_EXIGIR(o.sUrlInstalador.rfind(o.sLocal, 0) == 0);

    // A version that passes names a file in the updates folder and nothing else.
    const uRegras::VersaoRecusada recusa =
        uRegras::AvaliarVersao(o.sVersao, o.sNomeInstalador, L"C:\\ZVR\\Atualizacoes\\");
    if (recusa == uRegras::VersaoRecusada::Nenhuma) {
        ZVR_EXIGIR(uRegras::NomeArquivoSimples(o.sNomeInstalador));
        ZVR_EXIGIR(uRegras::CaracteresRecusados(o.sNomeInstalador).empty());
        ZVR_EXIGIR(o.sVersao.size() <= uRegras::kMaiorVersao);
    }
    ZVR_EXIGIR(uRegras::NomeArquivoSimples(o.sNomeInstalador) || o.sNomeInstalador.empty() ||
               !uRegras::CaracteresRecusados(o.sNomeInstalador).empty());
    if (uRegras::LocalDownloadPermitido(o.sLocal))
        ZVR_EXIGIR(o.sLocal.rfind(L"http://", 0) == 0 || o.sLocal.rfind(L"https://", 0) == 0);
    if (uRegras::EnderecoHttp(o.sLocal)) ZVR_EXIGIR(uRegras::LocalDownloadPermitido(o.sLocal));
    // The first bytes of the file, as the client tells a web page from it.
    ZVR_EXIGIR(plataforma::RespostaHtml(L"", bytes.substr(0, 512)) ==
               plataforma::InicioHtml(bytes.substr(0, 512)));
    ZVR_EXIGIR(SemControles(uRegras::EscaparControles(sLinha1)));
    ZVR_EXIGIR(SemControles(uRegras::EscaparControles(o.sVersao)));

    // The client's outcome over the whole file, and the doctor's verdict beside it: the doctor
    // fails a step exactly where the client would not ask.
    for (const wchar_t* sTipo : {L"text/plain", L"text/html"}) {
        const uPassos::Leitura leitura =
            uPassos::Julgar(bytes, sTipo, L"Quarvo.exe", L"C:\\ZVR\\Atualizacoes\\", fuzz::Latin1);
        ZVR_EXIGIR(leitura.oferta.sLocal == o.sLocal && leitura.oferta.sVersao == o.sVersao);
        ZVR_EXIGIR((leitura.fim == uPassos::Fim::Oferta) ==
                   (recusa == uRegras::VersaoRecusada::Nenhuma && !o.sVersao.empty() &&
                    uRegras::LocalDownloadPermitido(o.sLocal)));
        for (const uPassos::Assinatura assinatura :
             {uPassos::Assinatura::Ausente, uPassos::Assinatura::Invalida}) {
            publicar::ArquivoRecebido a;
            a.leitura = leitura;
            a.fim = uPassos::Desfecho(leitura.fim, assinatura, false);
            a.assinatura = assinatura;
            a.sTipo = sTipo;
            a.sRadical = L"Quarvo.";
            a.sPastaCliente = L"C:\\ZVR\\Atualizacoes\\";
            const publicar::Linhas linhas = publicar::ParecerArquivoVersao(a);
            ZVR_EXIGIR(!linhas.empty());
            ZVR_EXIGIR(publicar::Falhou(linhas) == (a.fim != uPassos::Fim::Oferta));
        }
    }

    // The offered version against an installer's resource.
    uRegras::VersaoDoInstalador instalador;
    instalador.temFixa = true;
    instalador.fixa[0] = 2, instalador.fixa[1] = 5, instalador.fixa[2] = 1;
    instalador.temProduto = true;
    instalador.sProduto = L"2.5.1 Beta";
    const auto concordancia = uRegras::CompararVersaoInstalador(o.sVersao, instalador);
    if (ascii::Minusculas(o.sVersao) == L"2.5.1 beta" || o.sVersao == L"2.5.1")
        ZVR_EXIGIR(concordancia == uRegras::ConcordanciaVersao::Concorda);
    (void)uRegras::DescreverVersaoInstalador(instalador);

    // The publisher's reading: its order of versions, and a file it would write reads back.
    const int ordem = publicar::CompararVersoes(o.sVersao, L"2.5.1");
    const int inversa = publicar::CompararVersoes(L"2.5.1", o.sVersao);
    ZVR_EXIGIR((ordem < 0) == (inversa > 0) && (ordem == 0) == (inversa == 0));
    ZVR_EXIGIR(publicar::CompararVersoes(o.sVersao, o.sVersao) == 0);
    (void)publicar::TemRotulo(sLinha1, uRegras::kRotuloUrl);
    const publicar::UrlPublicavel url = publicar::AvaliarUrlPublicada(o.sLocal);
    const publicar::VersaoPublicavel versao =
        publicar::AvaliarVersaoPublicada(o.sVersao, L"Quarvo.", L"C:\\ZVR\\Atualizacoes\\");
    (void)publicar::MotivoUrl(url, o.sLocal);
    (void)publicar::MotivoVersao(versao, o.sVersao);
    if (url == publicar::UrlPublicavel::Aceita && versao == publicar::VersaoPublicavel::Aceita) {
        const std::string sEscrito = publicar::ConteudoArquivoVersao(o.sLocal, o.sVersao);
        const uRegras::LinhasVersao lidas = uRegras::PrimeirasDuasLinhas(sEscrito);
        const uRegras::OfertaVersao relida =
            uRegras::LerOferta(fuzz::Latin1(lidas.sLinha1), fuzz::Latin1(lidas.sLinha2), L"Quarvo.");
        ZVR_EXIGIR(relida.sLocal == o.sLocal && relida.sVersao == o.sVersao);
        ZVR_EXIGIR(uRegras::LocalDownloadPermitido(relida.sLocal));
        ZVR_EXIGIR(uRegras::AvaliarVersao(relida.sVersao, relida.sNomeInstalador,
                                          L"C:\\ZVR\\Atualizacoes\\") == uRegras::VersaoRecusada::Nenhuma);
    }
    return 0;
}
