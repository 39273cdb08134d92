// The doctor's verdict beside the client's outcome, over the same settings and version files:
// where the client offers a version the doctor fails no step, and where it refuses the
// doctor's failed step is the one the client ends at; the publisher's rules only warn.
#include "publicar/Parecer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/uPassos.h"

namespace {

using uPassos::Fim;
using A = uPassos::Assinatura;

const std::wstring kPasta = L"C:\\ZVR\\Atualizacoes\\";

// A single-byte code page, as the client's decodes the lines.
std::wstring Latin1(std::string_view bytes) {
    std::wstring s;
    for (const char c : bytes) s += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return s;
}

// The failed step's id ("" when none) and the warnings' ids, the unsigned file's own aside.
std::string Falha(const publicar::Linhas& linhas) {
    for (const publicar::Linha& l : linhas)
        if (!l.aviso && !l.ok) return l.sId;
    return "";
}
std::string Avisos(const publicar::Linhas& linhas) {
    std::string s;
    for (const publicar::Linha& l : linhas) {
        if (!l.aviso || l.sId == "assinatura_versao") continue;
        if (!s.empty()) s += ",";
        s += l.sId;
    }
    return s;
}

TEST(Parecer, VereditoDoDoutorEODesfechoDoCliente) {
    struct Caso {
        const char* nome;
        std::string bytes;
        Fim cliente;         // what the client does with it
        const char* falha;   // the doctor's failed step
        const char* avisos;  // the doctor's warnings
        const wchar_t* tipo = L"text/plain";
        A assinatura = A::Ausente;
        std::wstring pasta = kPasta;
        bool paginaDaRede = false;  // the transfer took it for a network's page: not fetched
    };
    const std::string k65(65, '9');
    const std::vector<Caso> casos = {
        {"https", "URL=https://s/zvr\r\nVERSAO=2.5.1\r\n", Fim::Oferta, "", ""},
        {"http avisa", "URL=http://s/zvr\nVERSAO=2.5.1\n", Fim::Oferta, "", "linha1_http"},
        // The client counts spaces: it offers "2.5.1 " and names the installer with it.
        {"espaço depois da versão", "URL=https://s/zvr\r\nVERSAO=2.5.1 \r\n", Fim::Oferta, "",
         "linha2_versao"},
        {"espaço antes da versão", "URL=https://s/zvr\r\nVERSAO= 2.5.1\r\n", Fim::Oferta, "",
         "linha2_versao"},
        {"versão fora do ASCII", "URL=https://s/zvr\r\nVERSAO=2.5.1-vers\xE3o\r\n", Fim::Oferta, "",
         "linha2_versao"},
        // A scheme alone is taken: the question comes, the installer's download fails.
        {"esquema sem servidor", "URL=http://\r\nVERSAO=2.5.1\r\n", Fim::Oferta, "",
         "linha1_servidor,linha1_http"},
        {"endereço sem servidor", "URL=https:///zvr\r\nVERSAO=2.5.1\r\n", Fim::Oferta, "", "linha1_servidor"},
        {"espaço no endereço", "URL=https://s/minha pasta\r\nVERSAO=2.5.1\r\n", Fim::Oferta, "",
         "linha1_endereco"},
        {"endereço em maiúsculas", "URL=HTTPS://S/ZVR\r\nVERSAO=2.5.1\r\n", Fim::Oferta, "", ""},
        // The labels are skipped by their length, whatever they hold.
        {"outro rótulo de quatro", "LOC=https://s/zvr\r\nVERSAO=2.5.1\r\n", Fim::Oferta, "", "linha1_rotulo"},
        {"rótulo de seis na linha 2", "URL=https://s/zvr\r\nVERSAO2.5.1\r\n", Fim::Oferta, "",
         "linha2_rotulo"},
        {"sem rótulo na linha 1", "https://s/zvr\r\nVERSAO=2.5.1\r\n", Fim::LocalRecusado, "linha1", ""},
        {"marca de ordem de bytes", "\xEF\xBB\xBFURL=https://s/zvr\r\nVERSAO=2.5.1\r\n", Fim::LocalRecusado,
         "linha1", ""},
        {"compartilhamento", "URL=\\\\srv\\zvr\r\nVERSAO=2.5.1\r\n", Fim::LocalRecusado, "linha1", ""},
        {"arquivo local", "URL=file:///c:/zvr\r\nVERSAO=2.5.1\r\n", Fim::LocalRecusado, "linha1", ""},
        {"vazio", "", Fim::SemVersao, "linha1", ""},
        {"linha 2 vazia", "URL=https://s/zvr\r\n\r\n", Fim::SemVersao, "linha2", ""},
        {"só a linha 1", "URL=https://s/zvr", Fim::SemVersao, "linha2", ""},
        {"só o rótulo da versão", "URL=https://s/zvr\r\nVERSAO=\r\n", Fim::SemVersao, "linha2", ""},
        {"Ctrl-Z antes da linha 2", "URL=https://s/zvr\r\n\x1aVERSAO=2.5.1\r\n", Fim::SemVersao, "linha2",
         ""},
        // Line 2 ends the check before the client looks at line 1's address.
        {"endereço ftp sem versão", "URL=ftp://s\r\nVERSAO=\r\n", Fim::SemVersao, "linha2",
         "linha1_endereco"},
        {"barra na versão", "URL=https://s/zvr\r\nVERSAO=2.5/1\r\n", Fim::VersaoComCaracteres, "linha2", ""},
        {"contrabarra na versão", "URL=https://s/zvr\r\nVERSAO=..\\x\r\n", Fim::VersaoComCaracteres, "linha2",
         ""},
        {"versão longa", "URL=https://s/zvr\r\nVERSAO=" + k65 + "\r\n", Fim::VersaoLonga, "linha2", ""},
        {"caminho do instalador longo", "URL=https://s/zvr\r\nVERSAO=2.5.1\r\n", Fim::ProgramaLongo, "linha2",
         "", L"text/plain", A::Ausente, L"C:\\" + std::wstring(240, L'p') + L"\\"},
        // A web page is the cause where the client refuses what came.
        {"página HTML", "<html><body>Não encontrado</body></html>", Fim::SemVersao, "tipo_versao", ""},
        // Served as HTML, the transfer itself refuses it: the network's sign-in page, to the client.
        {"versão servida como HTML", "URL=https://s/zvr\r\nVERSAO=2.5.1\r\n", Fim::ArquivoNaoObtido,
         "tipo_versao", "", L"text/html", A::Ausente, kPasta, true},
        // The signature before anything the file says.
        {"assinatura válida", "URL=https://s/zvr\r\nVERSAO=2.5.1\r\n", Fim::Oferta, "", "", L"text/plain",
         A::Valida},
        {"assinatura inválida", "URL=https://s/zvr\r\nVERSAO=2.5.1\r\n", Fim::AssinaturaRecusada,
         "assinatura_versao", "", L"text/plain", A::Invalida},
        {"assinatura expirada com versão recusada", "URL=https://s/zvr\r\nVERSAO=2/5\r\n",
         Fim::AssinaturaRecusada, "assinatura_versao", "", L"text/plain", A::Expirada},
        {"assinatura de outro editor", "URL=https://s/zvr\r\nVERSAO=2.5.1\r\n", Fim::AssinaturaRecusada,
         "assinatura_versao", "", L"text/plain", A::OutroEditor},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const uPassos::Leitura leitura = uPassos::Julgar(c.bytes, c.tipo, L"Quarvo.exe", c.pasta, Latin1);
        const Fim cliente = c.paginaDaRede
                                ? Fim::ArquivoNaoObtido
                                : uPassos::Desfecho(leitura.fim, c.assinatura, /*exigirAssinatura*/ false);
        EXPECT_EQ(cliente, c.cliente);

        publicar::ArquivoRecebido a;
        a.leitura = leitura;
        a.fim = cliente;
        a.assinatura = c.assinatura;
        a.paginaDaRede = c.paginaDaRede;
        a.sTipo = c.tipo;
        a.sRadical = L"Quarvo.";
        a.sPastaCliente = c.pasta;
        const publicar::Linhas doutor = publicar::ParecerArquivoVersao(a);
        // Side by side: the doctor says the client receives it exactly where it would ask.
        EXPECT_EQ(!publicar::Falhou(doutor), cliente == Fim::Oferta);
        EXPECT_EQ(Falha(doutor), c.falha);
        EXPECT_EQ(Avisos(doutor), c.avisos);
        // Nothing after the failed step.
        if (publicar::Falhou(doutor)) {
            EXPECT_FALSE(doutor.back().aviso || doutor.back().ok);
        }
        // An unsigned file is a warning wherever the client reads the signature's place.
        bool semAssinatura = false;
        for (const publicar::Linha& l : doutor) semAssinatura |= l.sId == "assinatura_versao" && l.aviso;
        EXPECT_EQ(semAssinatura, c.assinatura == A::Ausente && cliente != Fim::ProgramaLongo &&
                                     Falha(doutor) != "tipo_versao");
    }
}

// A build that requires the signature refuses an unsigned file before its lines.
TEST(Parecer, AssinaturaExigidaVemAntesDasLinhas) {
    EXPECT_EQ(uPassos::Desfecho(Fim::VersaoComCaracteres, A::Ausente, true), Fim::AssinaturaExigida);
    EXPECT_EQ(uPassos::Desfecho(Fim::Oferta, A::Ausente, false), Fim::Oferta);
    EXPECT_EQ(uPassos::Desfecho(Fim::ProgramaLongo, A::Invalida, true), Fim::ProgramaLongo);
    EXPECT_EQ(uPassos::Desfecho(Fim::ArquivoNaoObtido, A::Ausente, true), Fim::ArquivoNaoObtido);
    EXPECT_EQ(uPassos::Desfecho(Fim::LocalRecusado, A::Valida, true), Fim::LocalRecusado);
    // No line of its own: the doctor still fails, on a step of its own.
    publicar::ArquivoRecebido a;
    a.leitura = uPassos::Julgar("URL=https://s/zvr\r\nVERSAO=2.5.1\r\n", L"text/plain", L"Quarvo.exe", kPasta,
                                Latin1);
    a.fim = uPassos::Desfecho(a.leitura.fim, A::Ausente, true);
    const publicar::Linhas doutor = publicar::ParecerArquivoVersao(a);
    EXPECT_EQ(Falha(doutor), "oferta");
}

// The settings: the doctor fails where the client contacts nothing, and warns where the
// client goes on with what it was given.
TEST(Parecer, ConfiguracoesComoOCliente) {
    struct Caso {
        std::wstring host;
        std::wstring programa;
        bool contatado;
        const char* avisos;
    };
    const std::vector<Caso> casos = {
        {L"https://s/zvr", L"Quarvo.exe", true, ""},
        {L"http://s/zvr", L"Quarvo.exe", true, "host_http"},
        {L"HTTPS://S/ZVR", L"Quarvo.exe", true, ""},
        {L"https://usuario:senha@s/zvr", L"Quarvo.exe", true, ""},
        {L"", L"Quarvo.exe", false, ""},
        {L"http:/", L"Quarvo.exe", false, ""},
        {L"http://", L"Quarvo.exe", false, ""},
        {L"https:///zvr", L"Quarvo.exe", false, ""},
        {L"\\\\127.0.0.1\\zvr", L"Quarvo.exe", false, ""},
        {L"ftp://s/zvr", L"Quarvo.exe", false, ""},
        {L"C:\\zvr", L"Quarvo.exe", false, ""},
        // A name of three characters gives the version file "ver": the client asks for it.
        {L"https://s/zvr", L"exe", true, "programa"},
        {L"https://s/zvr", L"", true, "programa"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.host.begin(), c.host.end()));
        uConfiguracoes::Configuracoes cfg;
        cfg.sHost = c.host;
        cfg.sEndereco = c.host + L"/";
        cfg.sArquivo = c.programa;
        EXPECT_EQ(uPassos::HostContatado(cfg.sEndereco), c.contatado);
        const publicar::Linhas doutor = publicar::ParecerConfiguracoes(cfg);
        EXPECT_EQ(!publicar::Falhou(doutor), c.contatado);
        EXPECT_EQ(Avisos(doutor), c.avisos);
    }
}

// The copy's name too long for the base folder: nothing is asked, and the doctor says why.
TEST(Parecer, NomeDoArquivoDeVersaoLongoDemais) {
    const publicar::Linha l =
        publicar::ParecerEnderecoVersao(L"https://s/x.ver", Fim::ProgramaLongo, false, 255);
    EXPECT_FALSE(l.ok);
    EXPECT_NE(l.sTexto.find(L"o cliente diria que o nome do programa nas configurações é longo demais"),
              std::wstring::npos);
    // Once fetched, a path too long is the installer's, told with line 2.
    EXPECT_TRUE(publicar::ParecerEnderecoVersao(L"https://s/x.ver", Fim::ProgramaLongo, true, 240).ok);
    EXPECT_TRUE(publicar::ParecerEnderecoVersao(L"https://s/x.ver", Fim::Oferta, true, 10).ok);
}

}  // namespace
