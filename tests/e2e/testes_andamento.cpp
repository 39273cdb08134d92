// The download window's line under the bar, read from outside as the user sees it: the bytes
// of the whole, the speed and the time left on a paced download; a body without a length;
// a server that stops sending; the countdown before another try; the signature check.
#include <algorithm>
#include <regex>

#include "e2e/Cenario.h"
#include "support/Janelas.h"
#include "support/ServidorTeste.h"

namespace teste {
namespace {

const std::wstring kAguarde = L"Aguarde fazendo download dos arquivos...";
const std::wstring kConferindo = L"Conferindo a assinatura digital…";

std::string Vistos(const std::vector<TextoVisto>& vistos) {
    std::string s;
    for (const TextoVisto& v : vistos)
        s += "  " + std::to_string(v.desde - vistos.front().desde) + " ms: " + Utf8(v.sTexto) + "\n";
    return s;
}

bool Algum(const std::vector<TextoVisto>& vistos, const std::wregex& padrao) {
    return std::any_of(vistos.begin(), vistos.end(),
                       [&](const TextoVisto& v) { return std::regex_match(v.sTexto, padrao); });
}

// The line's bytes never go back, and it changes at most ten times in any second.
void ConferirRitmo(const std::vector<TextoVisto>& vistos) {
    double antes = 0;
    for (const TextoVisto& v : vistos) {
        const double bytes = BytesDaLinha(v.sTexto);
        if (bytes < 0) continue;
        EXPECT_GE(bytes, antes) << Utf8(v.sTexto);
        antes = std::max(antes, bytes);
    }
    for (size_t i = 0; i + 10 < vistos.size(); ++i) EXPECT_GE(vistos[i + 10].desde - vistos[i].desde, 1000u);
}

class Linha : public Cenario {
protected:
    // Answers the question and returns the download window's line, after checking that the
    // window's own controls are where they always were and the line is under them.
    HWND ComecarDownload() {
        Iniciar();
        Responder(PerguntaFeita(), IDYES);
        janela = JanelaDownload();
        if (janela == nullptr) return nullptr;
        ConferirControles(janela, {{kAguarde, {35, 34}, {0, 0}}, {L"Cancelar", {192, 79}, {75, 25}}});
        const HWND linha = LinhaDoDownload(janela);
        if (linha != nullptr) {
            const RECT r = RetanguloNoPai(linha);
            RECT pai{};
            ::GetClientRect(::GetParent(linha), &pai);
            EXPECT_LE(r.bottom, pai.bottom - 2) << "a linha sai do painel";
        }
        return linha;
    }

    // The line's texts until the installer has started and the program ended; whether the
    // line above the bar kept its text meanwhile.
    std::vector<TextoVisto> AteOInstalador(HWND linha, bool& aguardeSempre) {
        const HWND aguarde = Filho(janela, kAguarde);
        EXPECT_NE(aguarde, nullptr);
        std::vector<TextoVisto> vistos = Acompanhar(linha, [&] {
            const std::wstring sAguarde = TextoDaJanela(aguarde);
            aguardeSempre &= sAguarde == kAguarde || !::IsWindow(aguarde);
            return false;
        });
        EXPECT_EQ(EsperarInstalador().size(), 1u) << Log();
        EsperarFimComSaidaZero();
        return vistos;
    }

    HWND janela = nullptr;
};

TEST_F(Linha, DownloadLentoDizBytesVelocidadeETempoEDepoisAAssinatura) {
    // About 700 KB at the slow location's 48 KB/s: some fifteen seconds.
    ServidorComVersao(ArquivoVersao("2.5.1", Url() + "/lento/zvr"));
    InstaladorNoServidor("lento/zvr/quarvo_2_5_1.exe", L"assinado");
    const HWND linha = ComecarDownload();
    ASSERT_NE(linha, nullptr) << "não há linha sob o botão";
    bool aguardeSempre = true;
    const std::vector<TextoVisto> vistos = AteOInstalador(linha, aguardeSempre);
    SCOPED_TRACE(Vistos(vistos));
    EXPECT_TRUE(aguardeSempre) << "o texto acima da barra mudou";

    const std::wregex comTempo(
        LR"(\d+(,\d)? (KB|MB) de \d+(,\d)? (KB|MB) · \d+(,\d)? (bytes|KB|MB)/s · cerca de \d+ s restantes)");
    EXPECT_TRUE(Algum(vistos, comTempo));
    EXPECT_TRUE(Algum(vistos, std::wregex(LR"(.* de .* · calculando…)")));
    ConferirRitmo(vistos);
    // About once a second over the transfer's fifteen.
    EXPECT_GE(vistos.size(), 8u);
    // After the last byte the signature check is told, and stays until the window goes.
    ASSERT_FALSE(vistos.empty());
    EXPECT_EQ(vistos.back().sTexto, kConferindo);
}

TEST_F(Linha, CorpoSemTamanhoNemTotalNemTempo) {
    // 5000 bytes without a Content-Length over five seconds, the connection closed at their
    // end; not a signed installer.
    const ServidorTeste gotejando(
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" +
            std::string(5000, 'A'),
        5000);
    ServidorComVersao(ArquivoVersao("2.5.1", gotejando.Url() + "/zvr"));
    const HWND linha = ComecarDownload();
    ASSERT_NE(linha, nullptr);
    const std::vector<TextoVisto> vistos = Acompanhar(
        linha, [] { return false; }, 30000);
    SCOPED_TRACE(Vistos(vistos));
    // While it comes: the bytes and the speed. Once whole, its length is known.
    EXPECT_TRUE(Algum(vistos, std::wregex(LR"(\d+ (bytes|KB) · \d+ (bytes|KB)/s)")));
    for (const TextoVisto& v : vistos) {
        if (v.sTexto == L"4 KB de 4 KB" || v.sTexto == kConferindo) continue;
        EXPECT_EQ(v.sTexto.find(L" de "), std::wstring::npos) << Utf8(v.sTexto);
        EXPECT_EQ(v.sTexto.find(L"restantes"), std::wstring::npos) << Utf8(v.sTexto);
    }
    ConferirRitmo(vistos);
    CaixaDeAviso(L"Erro...", kSemAssinatura, L"erro");
    EsperarFimComSaidaZero();
}

TEST_F(Linha, ServidorQueParaDeEnviarEDito) {
    // 100,000 of 1,000,000 bytes, then nothing: the speed falls, and the line says for how long
    // nothing came, before the transfer's limit (30 s) ends the try.
    ServidorTeste parado(ServidorTeste::Modo::Para, 1000000, 100000);
    ServidorComVersao(ArquivoVersao("2.5.1", parado.Url() + "/zvr"));
    const HWND linha = ComecarDownload();
    ASSERT_NE(linha, nullptr);
    const std::wregex semDados(LR"(97 KB de 976 KB · nenhum dado recebido há \d+ s)");
    const std::vector<TextoVisto> vistos = Acompanhar(
        linha, [&] { return TextoDaJanela(linha).find(L"nenhum dado") != std::wstring::npos; }, 20000);
    SCOPED_TRACE(Vistos(vistos));
    EXPECT_TRUE(std::regex_match(TextoDaJanela(linha), semDados)) << Utf8(TextoDaJanela(linha));
    EXPECT_TRUE(Algum(vistos, std::wregex(LR"(97 KB de 976 KB · \d+ (bytes|KB)/s · cerca de .* restantes)")));
    ConferirRitmo(vistos);
    Pressionar(Filho(janela, L"Cancelar"));
    EsperarFimComSaidaZero(5000);
    EXPECT_TRUE(Instaladores().empty());
}

TEST_F(Linha, ConexaoCortadaContaAEsperaEATentativaEDepoisInstala) {
    // Cut at 40% twice: waits of 1 s and 2 s before the second and third tries, each resumed.
    ServidorTeste::Arquivo a;
    a.conteudo = LerArquivo(CaminhoWindows(Variavel(L"ZVR_INSTALADORES")) + L"\\assinado.exe");
    a.cortarApos = static_cast<long long>(a.conteudo.size() * 4 / 10);
    a.cortes = 2;
    const ServidorTeste servidor(a);
    ServidorComVersao(ArquivoVersao("2.5.1", servidor.Url() + "/zvr"));
    const HWND linha = ComecarDownload();
    ASSERT_NE(linha, nullptr);
    bool aguardeSempre = true;
    const std::vector<TextoVisto> vistos = AteOInstalador(linha, aguardeSempre);
    SCOPED_TRACE(Vistos(vistos));
    EXPECT_EQ(servidor.Pedidos().size(), 3u);
    EXPECT_TRUE(aguardeSempre) << "o texto acima da barra mudou durante a espera";
    const auto visto = [&](const std::wstring& sTexto) {
        return std::find_if(vistos.begin(), vistos.end(),
                            [&](const TextoVisto& v) { return v.sTexto == sTexto; });
    };
    const std::wstring sEspera = L"Conexão interrompida; tentando de novo em ";
    EXPECT_NE(visto(sEspera + L"1 s (tentativa 2 de 4)"), vistos.end());
    const auto dois = visto(sEspera + L"2 s (tentativa 3 de 4)");
    const auto um = visto(sEspera + L"1 s (tentativa 3 de 4)");
    ASSERT_NE(dois, vistos.end());
    ASSERT_NE(um, vistos.end());
    EXPECT_LT(dois, um) << "a espera não foi contada para baixo";
    EXPECT_NEAR(static_cast<double>(um->desde - dois->desde), 1000.0, 400.0);
    ConferirRitmo(vistos);
    ASSERT_FALSE(vistos.empty());
    EXPECT_EQ(vistos.back().sTexto, kConferindo);
}

}  // namespace
}  // namespace teste
