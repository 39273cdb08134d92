// The rows of the catalogue of a check's ends.
#include "update/uDesfechos.h"

namespace uDesfechos {

namespace {

using namespace uTextos;
using D = Desfecho;
using N = Natureza;

// Four rows share this line, so in the log it says only that the version file was refused; the
// row's own box text tells which refusal it was. It has no '%', so it takes no values.
constexpr wchar_t kVersaoRecusada[] = L"Fim da verificação: arquivo de versão recusado";

// Made when the program is built (addresses only): nothing runs at start for it.
constexpr Linha kLinhas[] = {
    {D::OutraCopia, N::Aviso, kOutraVerificacaoEmAndamento, nullptr, nullptr},
    {D::BaseComEnlace, N::CausaLocal, kPastaComEnlace, nullptr, nullptr},
    {D::AtualizacoesComEnlace, N::CausaLocal, kPastaComEnlace, nullptr,
     L"A pasta % é um link para outro local e foi recusada: nada foi baixado nem iniciado"},
    {D::AtualizacoesInutil, N::CausaLocal, kPastaInutilizavel, nullptr, L"A pasta % não pode ser usada: %"},
    {D::SemConfiguracao, N::CausaLocal, kSemConfiguracao, nullptr,
     L"Verificação sem arquivo de configuração em %"},
    {D::ProgramaLongo, N::CausaLocal, kProgramaLongoDemais, nullptr, L"FILE de % caracteres: %"},
    {D::HostRecusado, N::Rede, kSemConexao, nullptr,
     L"HOST recusado (só http:// e https://): \"%\"; nada foi contatado"},
    {D::VersaoNaoObtida, N::Rede, kSemConexao, nullptr, nullptr},
    {D::VersaoSemAssinatura, N::Recusa, kVersaoSemAssinatura, nullptr,
     L"Fim da verificação: arquivo de versão sem assinatura, que esta versão do programa exige"},
    {D::VersaoAssinaturaInvalida, N::Recusa, kVersaoAssinaturaInvalida, nullptr, kVersaoRecusada},
    {D::VersaoDeOutroEditor, N::Recusa, kVersaoDeOutroEditor, nullptr, kVersaoRecusada},
    {D::VersaoExpirada, N::Recusa, kVersaoExpirada, kVersaoExpiradaNoRelogio, kVersaoRecusada},
    {D::VersaoDeOutroPrograma, N::Recusa, kVersaoDeOutroPrograma, nullptr, kVersaoRecusada},
    {D::SemVersao, N::Fim, nullptr, nullptr, L"Fim da verificação: nenhuma versão oferecida"},
    {D::VersaoComCaracteres, N::Recusa, kVersaoInvalida, nullptr,
     L"Versão recusada (caracteres de caminho): %"},
    {D::VersaoLonga, N::Recusa, kVersaoLonga, nullptr, L"Versão recusada (longa demais, % caracteres)"},
    {D::LocalRecusado, N::Recusa, kLocalInvalido, nullptr,
     L"Local de download recusado (só http:// e https://): \"%\""},
    {D::RespondeuNao, N::Parada, nullptr, nullptr, L"o usuário respondeu Não"},
    {D::OutraCopiaDepoisDaPergunta, N::Aviso, kOutraVerificacaoEmAndamento, nullptr,
     L"Outra cópia tomou a trava do computador: nada foi baixado"},
    {D::PaginaDaRede, N::Rede, kPaginaDaRede, nullptr, nullptr},
    {D::ProxyPedeSenha, N::Rede, kProxyPedeSenha, nullptr, nullptr},
    {D::RelogioDaRede, N::Aviso, kRelogioErrado, kRelogioErradoNoServidor, nullptr},
    {D::ServidorPedeSenha, N::Rede, kServidorPedeSenha, nullptr, nullptr},
    {D::ServidorRecusouSenha, N::Rede, kServidorRecusouSenha, nullptr, nullptr},
    {D::ServidorRecusouAcesso, N::Rede, kServidorRecusouAcesso, nullptr, nullptr},
    {D::DiscoCheio, N::CausaLocal, kDiscoCheio, kDiscoEncheu, nullptr},
    {D::ArquivoEmUso, N::CausaLocal, kArquivoEmUso, nullptr, nullptr},
    {D::AcessoNegado, N::CausaLocal, kAcessoNegado, nullptr, nullptr},
    {D::CaminhoInutil, N::CausaLocal, kPastaInutilizavel, nullptr, nullptr},
    {D::GravacaoFalhou, N::CausaLocal, kGravacaoFalhou, nullptr, nullptr},
    {D::InstaladorNaoBaixado, N::Rede, kInstaladorNaoBaixado, nullptr, nullptr},
    {D::InstaladorNaoRetido, N::Rede, kInstaladorNaoBaixado, nullptr, L"Instalador não retido: %"},
    {D::InstaladorNaoConferido, N::Rede, kInstaladorNaoBaixado, nullptr,
     L"O instalador não pôde ser conferido: %"},
    {D::InstaladorSemAssinatura, N::Recusa, kSemAssinatura, nullptr, nullptr},
    {D::InstaladorForaDaValidade, N::Recusa, kRelogioErrado, kRelogioErradoNoServidor, nullptr},
    {D::InstaladorDeOutroEditor, N::Recusa, kEditorNaoAceito, nullptr, nullptr},
    {D::InstaladorRevogado, N::Recusa, kCertificadoRevogado, nullptr, nullptr},
    {D::InstaladorComBytesFora, N::Recusa, kBytesForaDaAssinatura, nullptr, nullptr},
    {D::InstaladorDeOutraVersao, N::Recusa, kVersaoDiferente, nullptr, nullptr},
    {D::InstaladorNaoEOAssinado, N::Recusa, kInstaladorNaoEOAssinado, nullptr, nullptr},
    {D::InstaladorForaDoLugar, N::Recusa, kInstaladorForaDoLugar, nullptr,
     L"O instalador conferido está em %, não em %: não foi iniciado"},
    {D::SemPastaDeInicio, N::CausaLocal, kSemPastaDeInicio, nullptr,
     L"O instalador conferido não foi iniciado: %"},
    {D::InstaladorNaoIniciado, N::Aviso, kInstaladorNaoIniciado, nullptr,
     L"O instalador não pôde ser iniciado: ShellExecute devolveu % (%)"},
    {D::InstaladorIniciado, N::Fim, nullptr, nullptr, L"instalador iniciado"},
    {D::Cancelado, N::Parada, nullptr, nullptr, L"download cancelado pelo usuário"},
    {D::JanelaFechada, N::Parada, nullptr, nullptr, L"a janela principal foi fechada"},
};

// De uses the outcome's number as an index, so a row out of place would tell one end with
// another's words. Swapping two rows, or leaving one out, stops the build here. The count is taken
// from JanelaFechada, so that must stay the last enumerator: one added after it without a row
// would pass this check and make De read past the table.
static_assert(UmPorDesfecho(kLinhas), "one row per outcome, in the order of Desfecho");

}  // namespace

// A view of the constant table, not a copy: it stays valid as long as the program runs.
std::span<const Linha> Linhas() {
    return kLinhas;
}

// A direct index with no range check: OutraCopia is 0 and gives the first row. The value must be
// one of the enumerators, not a number cast from elsewhere. The reference is to constant data and
// never expires.
const Linha& De(Desfecho desfecho) {
    return kLinhas[static_cast<unsigned>(desfecho)];
}

// The step's end alone decides the row, except for AssinaturaRecusada, where the signature's state
// picks among the signature refusals. For example, SemVersao gives D::SemVersao whatever
// assinatura holds, while AssinaturaRecusada with Expirada gives D::VersaoExpirada.
std::optional<Desfecho> DoPasso(uPassos::Fim fim, uPassos::Assinatura assinatura) {
    using uPassos::Fim;
    switch (fim) {
        // The only path without a row: the caller must test the optional before using it, since an
        // offer does not end the check.
        case Fim::Oferta:
            return std::nullopt;
        case Fim::SemVersao:
            return D::SemVersao;
        case Fim::ArquivoNaoObtido:
            return D::VersaoNaoObtida;
        case Fim::VersaoComCaracteres:
            return D::VersaoComCaracteres;
        case Fim::VersaoLonga:
            return D::VersaoLonga;
        case Fim::ProgramaLongo:
            return D::ProgramaLongo;
        case Fim::LocalRecusado:
            return D::LocalRecusado;
        case Fim::AssinaturaExigida:
            return D::VersaoSemAssinatura;
        // Leaves the first switch for the second one; each other end has already returned.
        case Fim::AssinaturaRecusada:
            break;
    }
    switch (assinatura) {
        case uPassos::Assinatura::OutroEditor:
            return D::VersaoDeOutroEditor;
        case uPassos::Assinatura::Expirada:
            return D::VersaoExpirada;
        case uPassos::Assinatura::OutroPrograma:
            return D::VersaoDeOutroPrograma;
        // States with no row of their own take the general refusal below. Ausente and Valida are
        // listed with them so that a step that ended as refused still gives a refusal, never an
        // empty result that would read as an offer.
        case uPassos::Assinatura::Ausente:
        case uPassos::Assinatura::Valida:
        case uPassos::Assinatura::Malformada:
        case uPassos::Assinatura::Invalida:
            break;
    }
    return D::VersaoAssinaturaInvalida;
}

// Fills the row's main text; sVariante is not looked at here. The values must follow the order of
// the '%' marks in the text. An end without a box, such as RespondeuNao, gives the empty text, so
// a caller can ask for any outcome without testing the row first.
std::wstring Texto(Desfecho desfecho, std::initializer_list<Parte> valores) {
    const wchar_t* sModelo = De(desfecho).sTexto;
    return sModelo == nullptr ? std::wstring() : Preencher(sModelo, valores);
}

// The log's line has its own marks, apart from the box's: for ProgramaLongo it takes two values,
// the length and then the name. An empty result means that the row has no line of its own. Having
// a line does not depend on having a box: SemVersao has the first without the second.
std::wstring Log(Desfecho desfecho, std::initializer_list<Parte> valores) {
    const wchar_t* sModelo = De(desfecho).sLog;
    return sModelo == nullptr ? std::wstring() : Preencher(sModelo, valores);
}

}  // namespace uDesfechos
