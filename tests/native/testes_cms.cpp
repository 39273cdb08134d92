// Unit tests of our own signature checks: SHA-256, the DER reader, and the CMS judgement
// against detached signatures that openssl makes when the tests start (fazer-assinaturas):
// tampered bytes, two signers, no certificate, another use, expired, SHA-1, no signed
// attributes, content inside.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/sistema/Cms.h"
#include "platform/sistema/Der.h"
#include "platform/sistema/DigestoEmCurso.h"
#include "platform/sistema/Pe.h"
#include "platform/sistema/Sha256.h"

namespace {

std::string Hex(const plataforma::Digesto256& d) {
    std::string s;
    char b[3];
    for (unsigned char c : d) {
        std::snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

TEST(Sha256, VetoresConhecidosEmPedacosDeQualquerTamanho) {
    EXPECT_EQ(Hex(plataforma::Sha256::De("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(plataforma::Sha256::De("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string s56 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Hex(plataforma::Sha256::De(s56)),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million 'a', fed in pieces that cross the blocks unevenly.
    plataforma::Sha256 h;
    const std::string mil(1001, 'a');
    for (int i = 0; i < 1000; ++i) h.Acrescentar(mil.data(), i % 2 ? 999 : 1001);
    EXPECT_EQ(Hex(h.Final()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The processor's SHA instructions (where this machine has them) and the portable code give
// the same digests, for every length around the block's.
TEST(Sha256, AceleradoEPortatilIguais) {
    std::string bytes(5000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (std::size_t n : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 127u, 128u, 1000u, 4999u}) {
        plataforma::Sha256 acelerado, portatil(false);
        acelerado.Acrescentar(bytes.data(), n);
        portatil.Acrescentar(bytes.data(), n);
        EXPECT_EQ(Hex(acelerado.Final()), Hex(portatil.Final())) << n;
    }
    std::printf("instruções SHA do processador: %s\n", plataforma::Sha256::TemAceleracao() ? "sim" : "não");
}

struct CasoDer {
    const char* id;
    std::string bytes;
    bool valido;
};

class Der : public ::testing::TestWithParam<CasoDer> {};

TEST_P(Der, SoUmaCodificacaoEAceita) {
    der::Valor v;
    EXPECT_EQ(der::Unico(GetParam().bytes, v), GetParam().valido);
}

INSTANTIATE_TEST_SUITE_P(
    , Der,
    ::testing::Values(CasoDer{"Curto", std::string("\x04\x02\x41\x42", 4), true},
                      CasoDer{"Vazio", std::string("\x05\x00", 2), true},
                      CasoDer{"Longo", "\x04\x81\x80" + std::string(0x80, 'x'), true},
                      CasoDer{"LongoSemPrecisar", std::string("\x04\x81\x02\x41\x42", 5), false},
                      CasoDer{"ZeroAEsquerda", "\x04\x82\x00\x80" + std::string(0x80, 'x'), false},
                      CasoDer{"Indefinido", std::string("\x30\x80\x00\x00", 4), false},
                      CasoDer{"AlemDoFim", std::string("\x04\x05\x41", 3), false},
                      CasoDer{"BytesDepois", std::string("\x05\x00\x00", 3), false},
                      CasoDer{"EtiquetaLonga", std::string("\x1F\x81\x01\x00", 4), false},
                      CasoDer{"CincoBytesDeTamanho", std::string("\x04\x85\x01\x00\x00\x00\x00", 7), false}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(DerTempo, UtcEGeneralizedTime) {
    const auto tempo = [](unsigned tag, const char* s, std::int64_t& t) {
        return der::Tempo(der::Valor{tag, s, s}, t);
    };
    std::int64_t t = 0;
    ASSERT_TRUE(tempo(der::kUtcTime, "700101000000Z", t));
    EXPECT_EQ(t, 0);
    ASSERT_TRUE(tempo(der::kUtcTime, "490101000000Z", t));  // 2049
    EXPECT_EQ(cms::DescreverTempo(t), "2049-01-01 00:00:00 UTC");
    ASSERT_TRUE(tempo(der::kGeneralizedTime, "20270203120000Z", t));
    EXPECT_EQ(cms::DescreverTempo(t), "2027-02-03 12:00:00 UTC");
    ASSERT_TRUE(tempo(der::kGeneralizedTime, "20270203120000.125Z", t));  // a timestamp's fraction
    EXPECT_EQ(cms::DescreverTempo(t), "2027-02-03 12:00:00 UTC");
    EXPECT_TRUE(tempo(der::kGeneralizedTime, "20240229000000Z", t));
    EXPECT_FALSE(tempo(der::kGeneralizedTime, "20270229000000Z", t));
    EXPECT_FALSE(tempo(der::kGeneralizedTime, "20270203120000+0100", t));
    EXPECT_FALSE(tempo(der::kUtcTime, "20270203120000Z", t));
    EXPECT_FALSE(tempo(der::kGeneralizedTime, "2027020312000aZ", t));
}

TEST(DerOid, PontosESemGruposVazios) {
    EXPECT_EQ(der::Oid(std::string("\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 9)), "1.2.840.113549.1.7.2");
    EXPECT_EQ(der::Oid(std::string("\x2A\x80\x01", 3)), "");  // a leading zero group
    EXPECT_EQ(der::Oid(std::string("\x2A\x86", 2)), "");      // cut
}

// The signatures and their content, made once for the whole suite.
class Assinaturas : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char modelo[] = "/tmp/zvr-cms-XXXXXX";
        ASSERT_NE(::mkdtemp(modelo), nullptr);
        pasta_ = modelo;
        const std::string comando = "bash '" ZVR_FAZER_ASSINATURAS "' '" + pasta_ + "'";
        ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
    }
    static void TearDownTestSuite() {
        if (!pasta_.empty()) std::system(("rm -rf '" + pasta_ + "'").c_str());
    }
    static std::string Ler(const std::string& nome) {
        std::ifstream f(pasta_ + "/" + nome, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    static std::string pasta_;
};
std::string Assinaturas::pasta_;

struct CasoCms {
    const char* id;
    const char* arquivo;
    bool adulterar;  // one byte of the content changed
    cms::Falha esperada;
    bool validoAgora;  // the signer's certificate valid now (when the rest passed)
};

class Julgamento : public Assinaturas, public ::testing::WithParamInterface<CasoCms> {};

TEST_P(Julgamento, DaAssinaturaDestacada) {
    const CasoCms& c = GetParam();
    std::string conteudo = Ler("conteudo.txt");
    ASSERT_FALSE(conteudo.empty());
    if (c.adulterar) conteudo[conteudo.find("2.5.1")] = '9';
    const std::string der = Ler(c.arquivo);
    cms::Mensagem m;
    ASSERT_TRUE(cms::Decodificar(der, m)) << c.arquivo;
    const plataforma::Digesto256 digesto = plataforma::Sha256::De(conteudo);
    cms::Alvo alvo;
    alvo.destacado = &digesto;
    const cms::Julgamento j = cms::Julgar(m, alvo);
    EXPECT_EQ(j.falha, c.esperada) << cms::Descrever(j.falha) << " " << j.sDetalhe;
    if (j.Aceito()) {
        cms::Certificado certificado;
        ASSERT_TRUE(cms::DecodificarCertificado(j.certificado, certificado));
        EXPECT_EQ(cms::DentroDaValidade(certificado, std::time(nullptr)), c.validoAgora);
        EXPECT_TRUE(cms::DentroDaValidade(certificado, certificado.inicio));
        EXPECT_FALSE(cms::DentroDaValidade(certificado, certificado.fim + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    , Julgamento,
    ::testing::Values(
        CasoCms{"Boa", "bom.p7s", false, cms::Falha::Nenhuma, true},
        CasoCms{"ConteudoAdulterado", "bom.p7s", true, cms::Falha::DigestoDiverge, true},
        CasoCms{"DoisAssinantes", "dois.p7s", false, cms::Falha::NaoUmAssinante, true},
        CasoCms{"SemCertificado", "sem_certificado.p7s", false, cms::Falha::SemCertificado, true},
        CasoCms{"UsoErrado", "uso_errado.p7s", false, cms::Falha::SemUsoDeCodigo, true},
        CasoCms{"Vencido", "vencido.p7s", false, cms::Falha::Nenhuma, false},
        CasoCms{"Sha1", "sha1.p7s", false, cms::Falha::AlgoritmoFraco, true},
        CasoCms{"SemAtributosAssinados", "sem_atributos.p7s", false, cms::Falha::SemAtributosAssinados, true},
        CasoCms{"ConteudoDentro", "com_conteudo.p7s", false, cms::Falha::TipoDeConteudo, true}),
    [](const auto& info) { return std::string(info.param.id); });

// Any byte changed or cut inside a good signature's DER is either refused by the decoder or
// still judged against the content: never read past the bytes (the sanitizers' build says so).
TEST_F(Assinaturas, CortadaOuDobradaNuncaPassaDosBytes) {
    const std::string der = Ler("bom.p7s");
    ASSERT_FALSE(der.empty());
    cms::Mensagem m;
    for (std::size_t n = 0; n < der.size(); n += 7) EXPECT_FALSE(cms::Decodificar(der.substr(0, n), m)) << n;
    EXPECT_FALSE(cms::Decodificar(der + std::string(1, '\0'), m));
    const plataforma::Digesto256 digesto = plataforma::Sha256::De(Ler("conteudo.txt"));
    cms::Alvo alvo;
    alvo.destacado = &digesto;
    for (std::size_t i = 0; i < der.size(); i += 3) {
        std::string outro = der;
        outro[i] = static_cast<char>(outro[i] ^ 0x41);
        if (cms::Decodificar(outro, m)) (void)cms::Julgar(m, alvo);
    }
}

}  // namespace

namespace {

// A PE32 of `corpo` bytes with a certificate table of `tabela` bytes at its end (contents
// of no concern here: the digests are), its bytes numbered so that any misplaced byte shows.
std::string PeAssinado(std::size_t corpo = 20000, std::size_t tabela = 1000) {
    std::string b(corpo + tabela, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 7 + 3);
    const auto por = [&b](std::size_t o, std::uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b[o + k] = static_cast<char>(v >> (8 * k));
    };
    b[0] = 'M', b[1] = 'Z';
    por(0x3C, 0x80, 4);
    por(0x80, 0x00004550, 4);
    por(0x80 + 6, 0, 2);       // no sections
    por(0x80 + 20, 224, 2);    // optional header
    por(0x80 + 24, 0x10B, 2);  // PE32
    por(0x80 + 24 + 92, 16, 4);
    por(0x80 + 24 + 96 + 4 * 8, static_cast<std::uint32_t>(corpo), 4);
    por(0x80 + 24 + 96 + 4 * 8 + 4, static_cast<std::uint32_t>(tabela), 4);
    return b;
}

struct Resumos {
    bool ok;
    plataforma::Digesto256 imagem, inteiro;
    bool temInteiro = false;
};

// A reading of bytes in memory, as of a file held.
pe::Leitor LeitorDe(const std::string& b) {
    return [&b](std::uint64_t o, void* d, std::size_t n) {
        if (o > b.size() || n > b.size() - o) return false;
        std::memcpy(d, b.data() + o, n);
        return true;
    };
}

Resumos PorLeitura(const std::string& b) {
    const pe::Leitor ler = LeitorDe(b);
    pe::Imagem imagem;
    Resumos r{pe::Ler(ler, imagem), {}, {}};
    r.ok = r.ok && pe::DigestoAutenticode(ler, imagem, b.size(), r.imagem, &r.inteiro);
    r.temInteiro = r.ok;
    return r;
}

// Fed block by block as a download writes: cuts is the sequence of (offset, length) written;
// comSha256, whether the whole file's SHA-256 is asked for.
Resumos NaEscrita(const std::string& b, const std::vector<std::pair<std::size_t, std::size_t>>& escritas,
                  bool comSha256 = true) {
    plataforma::DigestoEmCurso d;
    d.ComSha256(comSha256);
    for (const auto& [o, n] : escritas) d.Acrescentar(o, b.data() + o, n);
    const pe::Leitor ler = LeitorDe(b);
    pe::Imagem imagem;
    Resumos r{pe::Ler(ler, imagem), {}, {}};
    std::optional<plataforma::Digesto256> inteiro;
    r.ok = r.ok && d.Concluir(b.size(), imagem, r.imagem, inteiro);
    r.temInteiro = inteiro.has_value();
    if (inteiro) r.inteiro = *inteiro;
    return r;
}

std::vector<std::pair<std::size_t, std::size_t>> EmBlocos(std::size_t de, std::size_t ate,
                                                          std::size_t bloco) {
    std::vector<std::pair<std::size_t, std::size_t>> v;
    for (std::size_t o = de; o < ate; o += bloco) v.push_back({o, std::min(bloco, ate - o)});
    return v;
}

TEST(DigestoEmCurso, OsMesmosResumosQueALeituraEmQualquerBloco) {
    const std::string b = PeAssinado();
    const Resumos lido = PorLeitura(b);
    ASSERT_TRUE(lido.ok);
    EXPECT_EQ(Hex(lido.inteiro), Hex(plataforma::Sha256::De(b)));
    for (const std::size_t bloco : {1u, 7u, 100u, 4095u, 4096u, 4097u, 65536u}) {
        const Resumos r = NaEscrita(b, EmBlocos(0, b.size(), bloco));
        ASSERT_TRUE(r.ok) << bloco;
        EXPECT_EQ(Hex(r.imagem), Hex(lido.imagem)) << bloco;
        EXPECT_TRUE(r.temInteiro) << bloco;
        EXPECT_EQ(Hex(r.inteiro), Hex(lido.inteiro)) << bloco;
        // Not asked for: the same image digest, and no SHA-256 at all.
        const Resumos semSha = NaEscrita(b, EmBlocos(0, b.size(), bloco), /*comSha256*/ false);
        ASSERT_TRUE(semSha.ok) << bloco;
        EXPECT_EQ(Hex(semSha.imagem), Hex(lido.imagem)) << bloco;
        EXPECT_FALSE(semSha.temInteiro) << bloco;
    }
}

TEST(DigestoEmCurso, RetomadaEComecoDoZeroSimUmBuracoNao) {
    const std::string b = PeAssinado();
    const Resumos lido = PorLeitura(b);
    // Cut at 9000 and resumed from there.
    auto retomada = EmBlocos(0, 9000, 1000);
    for (const auto& e : EmBlocos(9000, b.size(), 3000)) retomada.push_back(e);
    const Resumos r = NaEscrita(b, retomada);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Hex(r.imagem), Hex(lido.imagem));
    // Begun again from zero after 5000 bytes (the server ignored the range).
    auto doZero = EmBlocos(0, 5000, 1000);
    for (const auto& e : EmBlocos(0, b.size(), 2048)) doZero.push_back(e);
    // Asked for before the first block: still asked for once it begins again.
    const Resumos deNovo = NaEscrita(b, doZero);
    EXPECT_TRUE(deNovo.temInteiro);
    EXPECT_EQ(Hex(deNovo.inteiro), Hex(lido.inteiro));
    EXPECT_FALSE(NaEscrita(b, doZero, /*comSha256*/ false).temInteiro);
    // A gap, a short file, or bytes that are not a PE: not known, the file is read instead.
    auto buraco = EmBlocos(0, 9000, 1000);
    for (const auto& e : EmBlocos(9001, b.size(), 1000)) buraco.push_back(e);
    EXPECT_FALSE(NaEscrita(b, buraco).ok);
    EXPECT_FALSE(NaEscrita(b, EmBlocos(0, b.size() - 1, 1000)).ok);
    std::string naoPe = b;
    naoPe[0] = 'X';
    EXPECT_FALSE(NaEscrita(naoPe, EmBlocos(0, naoPe.size(), 1000)).ok);
}

}  // namespace

namespace {

// What the publisher's tool writes passes our own comparisons (the signature value is the
// system's to verify: here any bytes stand for it) and is what it says.
TEST_F(Assinaturas, CodificadaDestacadaPassaNoNossoJulgamento) {
    const std::string certificado = Ler("editor.der");
    ASSERT_FALSE(certificado.empty());
    const plataforma::Digesto256 digesto = plataforma::Sha256::De(Ler("conteudo.txt"));
    plataforma::Digesto256 assinadoRecebido{};
    const std::string der =
        cms::CodificarDestacada(certificado, digesto, 1801656000, [&](const plataforma::Digesto256& d) {
            assinadoRecebido = d;
            return std::string(256, '\x5A');
        });
    ASSERT_FALSE(der.empty());
    cms::Mensagem m;
    ASSERT_TRUE(cms::Decodificar(der, m));
    cms::Alvo alvo;
    alvo.destacado = &digesto;
    const cms::Julgamento j = cms::Julgar(m, alvo);
    EXPECT_EQ(j.falha, cms::Falha::Nenhuma) << cms::Descrever(j.falha);
    EXPECT_EQ(j.certificado, certificado);
    std::int64_t t = 0;
    ASSERT_TRUE(cms::TempoDeAssinatura(der, t));
    EXPECT_EQ(t, 1801656000);
    // What was given to sign is the SHA-256 of the signed attributes as a SET.
    ASSERT_EQ(m.assinantes.size(), 1u);
    EXPECT_NE(Hex(assinadoRecebido), Hex(digesto));
    EXPECT_EQ(m.assinantes[0].assinatura, std::string(256, '\x5A'));
    // Another content is not what it signed.
    const plataforma::Digesto256 outro = plataforma::Sha256::De("outro");
    alvo.destacado = &outro;
    EXPECT_EQ(cms::Julgar(m, alvo).falha, cms::Falha::DigestoDiverge);
    EXPECT_TRUE(
        cms::CodificarDestacada(certificado, digesto, 0, [](const auto&) { return std::string(); }).empty());
}

}  // namespace
