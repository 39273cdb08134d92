// Unit tests of the certificate table rule: a small PE with a signature-shaped entry made
// here the way signing tools lay it out, then grown, cut and bent the ways an attacker or a
// broken tool would.
#include "update/uTabelaCertificados.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "native/Bytes.h"

namespace {

using uTabelaCertificados::Estado;

constexpr size_t kPe = 0x80;
constexpr size_t kDiretorio32 = kPe + 24 + 96 + 4 * 8;   // the security directory, PE32
constexpr size_t kDiretorio64 = kPe + 24 + 112 + 4 * 8;  // and PE32+

// A PE (PE32, or PE32+ with grande) of `corpo` bytes before its table, signed by a DER
// SEQUENCE of `der` bytes in all (header included), padded with zeros to 8 bytes as
// osslsigncode and signtool write it.
Bytes Assinado(size_t der = 1234, bool grande = false, size_t corpo = 0x400) {
    Bytes b(corpo, 0);
    b[0] = 'M', b[1] = 'Z';
    Por32(b, 0x3C, kPe);
    Por32(b, kPe, 0x00004550);
    Por16(b, kPe + 20, grande ? 240 : 224);
    Por16(b, kPe + 24, grande ? 0x20B : 0x10B);
    Por32(b, kPe + 24 + (grande ? 108 : 92), 16);
    const size_t diretorio = grande ? kDiretorio64 : kDiretorio32;

    Bytes assinatura(der, 0x5A);
    assinatura[0] = 0x30;
    if (der - 2 < 0x80) {
        assinatura[1] = static_cast<unsigned char>(der - 2);
    } else {
        assinatura[1] = 0x82;
        assinatura[2] = static_cast<unsigned char>((der - 4) >> 8);
        assinatura[3] = static_cast<unsigned char>(der - 4);
    }
    const size_t comprimento = (8 + der + 7) & ~size_t{7};
    Bytes entrada(8);
    Por32(entrada, 0, comprimento);
    Por16(entrada, 4, 0x0200);
    Por16(entrada, 6, 0x0002);
    entrada.insert(entrada.end(), assinatura.begin(), assinatura.end());
    entrada.resize(comprimento, 0);
    Por32(b, diretorio, b.size());
    Por32(b, diretorio + 4, comprimento);
    b.insert(b.end(), entrada.begin(), entrada.end());
    return b;
}

uTabelaCertificados::Tabela Ler(const Bytes& b) {
    return uTabelaCertificados::Ler(
        [&b](std::uint64_t offset, void* destino, std::size_t n) {
            if (offset > b.size() || n > b.size() - offset) return false;
            std::memcpy(destino, b.data() + offset, n);
            return true;
        },
        b.size());
}

// The bytes of the table's entry, for the cases that bend it.
constexpr size_t kTabela = 0x400;

TEST(TabelaCertificados, SoAAssinaturaAteOFimDoArquivo) {
    struct Caso {
        const char* nome;
        std::function<Bytes()> arquivo;
        Estado esperado;
    };
    auto comAnexo = [](size_t n, bool cresceEntrada, bool cresceDiretorio) {
        Bytes b = Assinado();
        const unsigned long comprimento = b.size() - kTabela;
        b.resize(b.size() + n, 0x41);
        if (cresceEntrada) Por32(b, kTabela, comprimento + n);
        if (cresceDiretorio) Por32(b, kDiretorio32 + 4, comprimento + n);
        return b;
    };
    const std::vector<Caso> casos = {
        // As signing tools write it: any length of signature, padded or already aligned, with
        // dwLength padded or (as some tools write it) the bare length.
        {"Assinado", [] { return Assinado(); }, Estado::Conforme},
        {"AssinaturaJaAlinhada", [] { return Assinado(1240); }, Estado::Conforme},
        {"AssinaturaCurta", [] { return Assinado(100); }, Estado::Conforme},
        {"Pe32Mais", [] { return Assinado(1234, true); }, Estado::Conforme},
        {"ComprimentoSemEnchimento",
         [] {
             Bytes b = Assinado(1234);
             Por32(b, kTabela, 8 + 1234);
             return b;
         },
         Estado::Conforme},
        // 3 KB appended inside the table, its entry and directory grown to match: what
        // Windows accepts unless a machine setting asks for the padding check.
        {"AnexoDentroDaEntrada", [&] { return comAnexo(3072, true, true); }, Estado::BytesAlem},
        {"AnexoSoNoDiretorio", [&] { return comAnexo(3072, false, true); }, Estado::BytesAlem},
        {"OitoBytesAlem", [&] { return comAnexo(8, true, true); }, Estado::BytesAlem},
        {"AnexoForaDaTabela", [&] { return comAnexo(3072, false, false); }, Estado::ForaDoFim},
        {"EntradaMaiorQueATabela",
         [] {
             Bytes b = Assinado(1234);
             Por32(b, kTabela, 1248 + 8);
             return b;
         },
         Estado::BytesAlem},
        {"DuasEntradas",
         [] {
             Bytes b = Assinado(1234);
             const Bytes segunda(b.begin() + kTabela, b.end());
             b.insert(b.end(), segunda.begin(), segunda.end());
             Por32(b, kDiretorio32 + 4, 2 * segunda.size());
             return b;
         },
         Estado::BytesAlem},
        {"EnchimentoComDados",
         [] {
             Bytes b = Assinado(1234);
             b.back() = 1;
             return b;
         },
         Estado::EnchimentoNaoNulo},
        {"EntradaMaisCurtaQueAAssinatura",
         [] {
             Bytes b = Assinado(1234);
             Por32(b, kTabela, 1000);
             return b;
         },
         Estado::AssinaturaIlegivel},
        {"ComprimentoEntreOsDois",
         [] {
             Bytes b = Assinado(1234);
             Por32(b, kTabela, 8 + 1234 + 1);
             return b;
         },
         Estado::TamanhoErrado},
        {"TabelaAntesDoFim",
         [] {
             Bytes b = Assinado(1234);
             b.push_back(0);
             return b;
         },
         Estado::ForaDoFim},
        {"TabelaAlemDoFim",
         [] {
             Bytes b = Assinado(1234);
             b.resize(b.size() - 8);
             return b;
         },
         Estado::ForaDoFim},
        {"TabelaDesalinhada", [] { return Assinado(1234, false, 0x404); }, Estado::Desalinhada},
        {"OutroTipo",
         [] {
             Bytes b = Assinado(1234);
             Por16(b, kTabela + 6, 0x0001);  // an X.509 certificate, not a signature
             return b;
         },
         Estado::TipoDesconhecido},
        {"OutraRevisao",
         [] {
             Bytes b = Assinado(1234);
             Por16(b, kTabela + 4, 0x0100);
             return b;
         },
         Estado::TipoDesconhecido},
        {"NaoESequencia",
         [] {
             Bytes b = Assinado(1234);
             b[kTabela + 8] = 0x31;
             return b;
         },
         Estado::AssinaturaIlegivel},
        {"ComprimentoIndefinido",
         [] {
             Bytes b = Assinado(1234);
             b[kTabela + 9] = 0x80;
             return b;
         },
         Estado::AssinaturaIlegivel},
        {"ComprimentoDeCincoBytes",
         [] {
             Bytes b = Assinado(1234);
             b[kTabela + 9] = 0x85;
             return b;
         },
         Estado::AssinaturaIlegivel},
        {"DerMaiorQueATabela",
         [] {
             Bytes b = Assinado(1234);
             b[kTabela + 9] = 0x84;  // 04 ce 5a 5a: some 80 MB
             return b;
         },
         Estado::AssinaturaIlegivel},
        {"TabelaMinuscula",
         [] {
             Bytes b = Assinado(1234);
             b.resize(kTabela + 8);
             Por32(b, kDiretorio32 + 4, 8);
             return b;
         },
         Estado::AssinaturaIlegivel},
        // Unsigned, or not a program at all: for the signature check to say.
        {"SemTabela",
         [] {
             Bytes b = Assinado(1234);
             Por32(b, kDiretorio32, 0);
             Por32(b, kDiretorio32 + 4, 0);
             b.resize(kTabela);
             return b;
         },
         Estado::SemTabela},
        {"PoucosDiretorios",
         [] {
             Bytes b = Assinado(1234);
             Por32(b, kPe + 24 + 92, 4);
             return b;
         },
         Estado::NaoEPe},
        {"CabecalhoOpcionalCurto",
         [] {
             Bytes b = Assinado(1234);
             Por16(b, kPe + 20, 96);
             return b;
         },
         Estado::NaoEPe},
        {"NaoEPe", [] { return Bytes(4096, 'M'); }, Estado::NaoEPe},
        {"Vazio", [] { return Bytes(); }, Estado::NaoEPe},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Bytes b = c.arquivo();
        const auto t = Ler(b);
        EXPECT_EQ(t.estado, c.esperado) << testing::PrintToString(uTabelaCertificados::Descrever(t));
    }
}

TEST(TabelaCertificados, DescreveOQueLeu) {
    EXPECT_EQ(
        uTabelaCertificados::Descrever(Ler(Assinado(1234))),
        L"só a assinatura (assinatura de 1234 bytes, entrada de 1248 bytes, tabela de 1248 bytes), até o "
        L"fim do arquivo");
    Bytes b = Assinado(1234);
    b.resize(b.size() + 3072, 0x41);
    Por32(b, kTabela, 1248 + 3072);
    Por32(b, kDiretorio32 + 4, 1248 + 3072);
    EXPECT_EQ(uTabelaCertificados::Descrever(Ler(b)),
              L"a tabela de certificados tem bytes além da assinatura (assinatura de 1234 bytes, entrada de "
              L"4320 bytes, tabela de 4320 bytes)");
}

// Every cut of a signed file reads inside it and says something other than "Conforme".
TEST(TabelaCertificados, CortadoEmQualquerPontoNuncaConfere) {
    const Bytes inteiro = Assinado(300);
    for (size_t n = 0; n < inteiro.size(); ++n) {
        const Bytes cortado(inteiro.begin(), inteiro.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(Ler(cortado).estado, Estado::Conforme) << n;
    }
}

}  // namespace
