// The certificate table from a PE file's bytes. Every figure read from the file is checked
// before use: the file comes from a server.
#include "update/uTabelaCertificados.h"

#include "platform/sistema/Numeros.h"
#include "platform/sistema/Pe.h"

namespace uTabelaCertificados {

namespace {

constexpr std::uint16_t kRevisao2 = 0x0200;   // WIN_CERT_REVISION_2_0
constexpr std::uint16_t kTipoPkcs7 = 0x0002;  // WIN_CERT_TYPE_PKCS_SIGNED_DATA

using pe::U16;
using pe::U32;

// The security directory's offset and size; false when the headers hold none.
bool Diretorio(const pe::Leitor& ler, std::uint32_t& offset, std::uint32_t& tamanho) {
    pe::Imagem imagem;
    // The size is tested before Dir is called, as an image may declare fewer directories than the
    // security one's index.
    if (!pe::Ler(ler, imagem) || imagem.diretorios.size() <= pe::kDiretorioSeguranca) return false;
    // A file offset, not an address: this table is never loaded.
    offset = imagem.Dir(pe::kDiretorioSeguranca).endereco;
    tamanho = imagem.Dir(pe::kDiretorioSeguranca).tamanho;
    return true;
}

constexpr std::uint64_t Alinhado8(std::uint64_t n) {
    // Rounds up to a multiple of 8: 268 gives 272, and 272 stays 272.
    return (n + 7) & ~std::uint64_t{7};
}

}  // namespace

// The checks run from the outside in and the first that fails sets the state, so later ones can
// rely on the earlier. Only the headers, the first 14 bytes of the table and the padding are read;
// the signature's content is not examined, just its declared length. Without a security directory,
// estado keeps the value Tabela starts with.
Tabela Ler(const pe::Leitor& ler, std::uint64_t tamanhoArquivo) {
    Tabela t;
    t.tamanhoArquivo = tamanhoArquivo;
    if (!Diretorio(ler, t.offset, t.tamanho)) return t;
    // Returns a copy of t with the figures gathered so far, which Descrever then puts in its
    // message.
    auto com = [&t](Estado e) {
        t.estado = e;
        return t;
    };
    if (t.offset == 0 && t.tamanho == 0) return com(Estado::SemTabela);
    if (t.offset % 8 != 0) return com(Estado::Desalinhada);
    // Added in 64 bits, so two large 32-bit figures cannot wrap round to the file's size.
    if (std::uint64_t{t.offset} + t.tamanho != tamanhoArquivo) return com(Estado::ForaDoFim);
    // Eight bytes of entry header, then at least the DER tag and its first length byte; der[0] and
    // der[1] below depend on this.
    if (t.tamanho < 8 + 2) return com(Estado::AssinaturaIlegivel);

    // WIN_CERTIFICATE: dwLength, wRevision, wCertificateType, then the PKCS#7 DER.
    unsigned char entrada[8 + 6] = {};
    // Between 10 and 14 bytes: a very short table is read only up to its end, and 14 leaves room
    // for a length of up to four bytes.
    const std::size_t nEntrada = t.tamanho < sizeof entrada ? t.tamanho : sizeof entrada;
    if (!ler(t.offset, entrada, nEntrada)) return com(Estado::ForaDoFim);
    t.comprimento = U32(entrada);
    if (U16(entrada + 4) != kRevisao2 || U16(entrada + 6) != kTipoPkcs7) return com(Estado::TipoDesconhecido);

    // The outer SEQUENCE's header gives the signature's whole length.
    const unsigned char* der = entrada + 8;
    if (der[0] != 0x30) return com(Estado::AssinaturaIlegivel);
    std::uint64_t cabecalho = 2, conteudo = der[1];
    // Long form: the low seven bits count the length bytes that follow, most significant first.
    // For 30 82 01 00, nBytes is 2, conteudo 256, cabecalho 4, and tamanhoDer 260. A count of zero
    // (DER has no indefinite length) is refused, and so is one running past the bytes actually
    // read.
    if (der[1] >= 0x80) {
        const unsigned nBytes = der[1] & 0x7F;
        if (nBytes == 0 || nBytes > 4 || 2 + nBytes > nEntrada - 8) return com(Estado::AssinaturaIlegivel);
        conteudo = 0;
        for (unsigned k = 0; k < nBytes; ++k) conteudo = conteudo << 8 | der[2 + k];
        cabecalho += nBytes;
    }
    t.tamanhoDer = cabecalho + conteudo;
    // The signature must fit both the table and the entry's own length, which are separate figures
    // in the file.
    if (8 + t.tamanhoDer > t.tamanho || 8 + t.tamanhoDer > t.comprimento)
        return com(Estado::AssinaturaIlegivel);

    // One entry: the signature, padded with zeros to 8 bytes, and nothing after it.
    const std::uint64_t esperado = Alinhado8(8 + t.tamanhoDer);
    // Excess is told apart first, so the next test only meets figures that are too small. With a
    // DER of 260 bytes, esperado is 272: the table must be 272, while the entry's length may be
    // 272 or the unpadded 268.
    if (t.comprimento > esperado || t.tamanho > esperado) return com(Estado::BytesAlem);
    if ((t.comprimento != esperado && t.comprimento != 8 + t.tamanhoDer) || t.tamanho != esperado)
        return com(Estado::TamanhoErrado);
    // From 0 to 7 bytes, so it fits the buffer; 4 in the example of 260.
    const std::size_t nEnchimento = static_cast<std::size_t>(esperado - 8 - t.tamanhoDer);
    unsigned char enchimento[8] = {};
    if (nEnchimento > 0) {
        if (!ler(t.offset + 8 + t.tamanhoDer, enchimento, nEnchimento)) return com(Estado::ForaDoFim);
        for (std::size_t k = 0; k < nEnchimento; ++k)
            if (enchimento[k] != 0) return com(Estado::EnchimentoNaoNulo);
    }
    return com(Estado::Conforme);
}

std::wstring Descrever(const Tabela& t) {
    using plataforma::Decimal;
    const std::wstring sFiguras = L" (tabela de " + Decimal(t.tamanho) + L" bytes em " + Decimal(t.offset) +
                                  L", arquivo de " + Decimal(t.tamanhoArquivo) + L" bytes)";
    // Used only by states set after tamanhoDer is known; the others show sFiguras, or no figures
    // when there is no table to measure.
    const std::wstring sAssinatura = L"assinatura de " + Decimal(t.tamanhoDer) + L" bytes, entrada de " +
                                     Decimal(t.comprimento) + L" bytes, tabela de " + Decimal(t.tamanho) +
                                     L" bytes";
    switch (t.estado) {
        case Estado::Conforme:
            return L"só a assinatura (" + sAssinatura + L"), até o fim do arquivo";
        case Estado::NaoEPe:
            return L"o arquivo não é um programa do Windows com diretório de segurança";
        case Estado::SemTabela:
            return L"o arquivo não tem tabela de certificados";
        case Estado::ForaDoFim:
            return L"a tabela de certificados não termina no fim do arquivo" + sFiguras;
        case Estado::Desalinhada:
            return L"a tabela de certificados não começa num múltiplo de 8 bytes" + sFiguras;
        case Estado::TipoDesconhecido:
            return L"a tabela de certificados não começa por uma assinatura PKCS#7" + sFiguras;
        case Estado::AssinaturaIlegivel:
            return L"a assinatura na tabela de certificados está cortada ou ilegível" + sFiguras;
        case Estado::BytesAlem:
            return L"a tabela de certificados tem bytes além da assinatura (" + sAssinatura + L")";
        case Estado::TamanhoErrado:
            return L"os tamanhos da tabela de certificados não conferem com a assinatura (" + sAssinatura +
                   L")";
        case Estado::EnchimentoNaoNulo:
            return L"o enchimento após a assinatura não é de zeros (" + sAssinatura + L")";
    }
    // Reached only by a value outside the cases above.
    return {};
}

}  // namespace uTabelaCertificados
