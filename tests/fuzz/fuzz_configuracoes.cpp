// The settings of update.ini as the portable rules see them: HOST (the server folder the
// version file's address is made from), FILE (the program's name, which names both files)
// and TEMPO_LIMITE, and the address made of them as it is sent and shown. Three lines: HOST,
// FILE, TEMPO_LIMITE; each cut to the 2047 characters the INI reader keeps.
#include "fuzz/Entrada.h"

#include "platform/sistema/Enderecos.h"
#include "publicar/RegrasPublicacao.h"
#include "update/uRegras.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    const auto partes = fuzz::Partes(fuzz::Bytes(dados, n), '\n', 3);
    auto valor = [&](std::size_t i) {
        return i < partes.size() ? fuzz::Largo(partes[i]).substr(0, 2047) : std::wstring();
    };
    const std::wstring sHost = valor(0), sArquivo = valor(1), sTempo = valor(2);

    const std::uint32_t segundos = uRegras::TempoLimite(sTempo);
    ZVR_EXIGIR(segundos <= uRegras::kMaiorTempoLimite);
    if (segundos > 0) {
        ZVR_EXIGIR(!sTempo.empty() && sTempo.size() <= 4);
        for (const wchar_t c : sTempo) ZVR_EXIGIR(c >= L'0' && c <= L'9');
    }

    // The version file's address: HOST, "/", the lower-cased stem of FILE and "ver".
    const std::wstring sRadical = uRegras::Radical(sArquivo);
    ZVR_EXIGIR(sRadical.size() == (sArquivo.size() > 3 ? sArquivo.size() - 3 : 0));
    const std::wstring sVersao = uRegras::NomeArquivoVersao(sArquivo);
    ZVR_EXIGIR(sVersao.size() == sRadical.size() + 3 && sVersao.substr(sVersao.size() - 3) == L"ver");
    const std::wstring sUrl = sHost + L"/" + sVersao;
    (void)uRegras::EnderecoHttp(sHost);
    (void)uRegras::EnderecoHttp(sUrl);
    (void)uRegras::NomeArquivoSimples(sVersao);
    (void)uRegras::NomeInstalador(sRadical, L"2.5.1");

    // The address as sent: nothing beyond ASCII, no space or control character, but in the
    // server's name, which stays as written. As shown: masking again changes nothing, and a
    // user and password become "***".
    const std::wstring sServidor = plataforma::ServidorDe(sUrl);
    std::size_t foraDoAscii = 0;
    for (const wchar_t c : plataforma::EnderecoParaPedir(sUrl)) foraDoAscii += c <= L' ' || c >= 0x7F;
    std::size_t noServidor = 0;
    for (const wchar_t c : sServidor) noServidor += c <= L' ' || c >= 0x7F;
    ZVR_EXIGIR(foraDoAscii <= noServidor);
    const std::wstring sMostrado = plataforma::EnderecoParaMostrar(sUrl);
    ZVR_EXIGIR(plataforma::EnderecoParaMostrar(sMostrado) == sMostrado);
    if (plataforma::TemCredenciais(sUrl)) {
        const std::size_t inicio = sMostrado.find(L"://") + 3;
        ZVR_EXIGIR(sMostrado.compare(inicio, 4, L"***@") == 0);
    }

    // The publisher's checks of the same two names.
    const publicar::ProgramaPublicavel programa = publicar::AvaliarProgramaPublicado(sArquivo);
    const std::wstring sMotivoPrograma = publicar::MotivoPrograma(sArquivo);
    ZVR_EXIGIR((programa == publicar::ProgramaPublicavel::Aceito) == sMotivoPrograma.empty());
    if (programa == publicar::ProgramaPublicavel::Aceito) {
        ZVR_EXIGIR(uRegras::NomeArquivoSimples(sArquivo) && uRegras::NomeArquivoSimples(sVersao));
    }
    const publicar::UrlPublicavel url = publicar::AvaliarUrlPublicada(sHost);
    ZVR_EXIGIR((url == publicar::UrlPublicavel::Aceita) == publicar::MotivoUrl(url, sHost).empty());
    if (url == publicar::UrlPublicavel::Aceita) ZVR_EXIGIR(uRegras::EnderecoHttp(sHost));
    return 0;
}
