// How the doctor tells each end of a check, as what a client would do. Apart from the rows
// (uDesfechos.cpp) so that only the publisher's tool, which uses them, carries these texts.
#include "update/uDesfechos.h"

namespace uDesfechos {

namespace {

// The lookup never reads desfecho. It is there for UmPorDesfecho, which needs a member of that
// name to compare each entry with its position.
struct Dito {
    Desfecho desfecho;
    const wchar_t* s;
};

// Each wording is a clause about "o cliente" or "um cliente", in the conditional, without a
// capital or a full stop, so that it can stand inside a longer sentence. None has a '%', as no
// values are filled in. Some lean on a noun said before them: "a recusaria" in
// AtualizacoesComEnlace needs the folder named first, and "não o contataria" in HostRecusado needs
// the host. For the installer, the refusals say that the client deletes the file, while
// SemPastaDeInicio and InstaladorNaoIniciado say that it keeps it; a change in what the client
// does with the file has to be made here too.
constexpr Dito kNoDoutor[] = {
    {Desfecho::OutraCopia, L"um cliente iniciado agora só avisaria que outra atualização está em andamento"},
    {Desfecho::BaseComEnlace, L"o cliente recusaria a pasta base e não gravaria nada nela"},
    {Desfecho::AtualizacoesComEnlace, L"o cliente a recusaria e não baixaria nada"},
    {Desfecho::AtualizacoesInutil,
     L"o cliente diria que não pode usar a pasta de atualizações e não baixaria nada"},
    {Desfecho::SemConfiguracao, L"o cliente diria que não encontrou o arquivo de configuração"},
    {Desfecho::ProgramaLongo, L"o cliente diria que o nome do programa nas configurações é longo demais"},
    {Desfecho::HostRecusado,
     L"o cliente não o contataria e diria que não conseguiu verificar as atualizações"},
    {Desfecho::VersaoNaoObtida, L"o cliente diria que não foi possível verificar se existem atualizações"},
    {Desfecho::VersaoSemAssinatura, L"um cliente que exige a assinatura não ofereceria a atualização"},
    {Desfecho::VersaoAssinaturaInvalida, L"o cliente não ofereceria a atualização"},
    {Desfecho::VersaoDeOutroEditor, L"o cliente não ofereceria a atualização"},
    {Desfecho::VersaoExpirada, L"o cliente não ofereceria a atualização"},
    {Desfecho::VersaoDeOutroPrograma, L"o cliente não ofereceria a atualização"},
    {Desfecho::SemVersao, L"o cliente não ofereceria nada"},
    {Desfecho::VersaoComCaracteres, L"o cliente recusaria a versão e não baixaria nada"},
    {Desfecho::VersaoLonga, L"o cliente recusaria a versão e não baixaria nada"},
    {Desfecho::LocalRecusado, L"o cliente recusaria o local de download e não baixaria nada"},
    {Desfecho::RespondeuNao, L"o cliente terminaria sem baixar nada"},
    {Desfecho::OutraCopiaDepoisDaPergunta,
     L"o cliente avisaria que outra atualização está em andamento e não baixaria nada"},
    {Desfecho::PaginaDaRede, L"o cliente pediria que o usuário entre na rede pelo navegador"},
    {Desfecho::ProxyPedeSenha, L"o cliente diria que o proxy da rede pede uma senha"},
    {Desfecho::RelogioDaRede, L"o cliente diria que a data e a hora deste computador podem estar erradas"},
    {Desfecho::ServidorPedeSenha, L"o cliente diria que o servidor pede um usuário e uma senha"},
    {Desfecho::ServidorRecusouSenha, L"o cliente diria que o servidor recusou o usuário e a senha"},
    {Desfecho::ServidorRecusouAcesso, L"o cliente diria que o servidor recusou o acesso"},
    {Desfecho::DiscoCheio, L"o cliente deste computador avisaria que o disco está cheio"},
    {Desfecho::ArquivoEmUso, L"o cliente diria que outro programa usa o arquivo"},
    {Desfecho::AcessoNegado, L"o cliente diria que a sua conta não pode gravar ali"},
    {Desfecho::CaminhoInutil, L"o cliente diria que não pode usar a pasta"},
    {Desfecho::GravacaoFalhou, L"o cliente diria que não pôde gravar o arquivo"},
    {Desfecho::InstaladorNaoBaixado, L"o cliente diria que não foi possível baixar a atualização"},
    {Desfecho::InstaladorNaoRetido, L"o cliente o trataria como um download que falhou"},
    {Desfecho::InstaladorNaoConferido, L"o cliente o trataria como um download que falhou"},
    {Desfecho::InstaladorSemAssinatura, L"o cliente apagaria o instalador sem executá-lo"},
    {Desfecho::InstaladorForaDaValidade, L"o cliente apagaria o instalador sem executá-lo"},
    {Desfecho::InstaladorDeOutroEditor, L"o cliente apagaria o instalador sem executá-lo"},
    {Desfecho::InstaladorRevogado, L"o cliente apagaria o instalador sem executá-lo"},
    {Desfecho::InstaladorComBytesFora, L"o cliente apagaria o instalador sem executá-lo"},
    {Desfecho::InstaladorDeOutraVersao, L"o cliente apagaria o instalador sem executá-lo"},
    {Desfecho::InstaladorNaoEOAssinado, L"o cliente apagaria o instalador sem executá-lo"},
    {Desfecho::InstaladorForaDoLugar, L"o cliente apagaria o instalador sem executá-lo"},
    {Desfecho::SemPastaDeInicio, L"o cliente manteria o instalador sem executá-lo"},
    {Desfecho::InstaladorNaoIniciado, L"o cliente manteria o instalador e diria onde ele está"},
    {Desfecho::InstaladorIniciado, L"o cliente iniciaria o instalador"},
    {Desfecho::Cancelado, L"o cliente apagaria o que baixou e terminaria"},
    {Desfecho::JanelaFechada, L"o cliente terminaria"},
};
// The same check as on the rows of uDesfechos.cpp, so both tables keep one index. A new outcome
// needs an entry in each, at the same position; a missing or misplaced one stops the build. Only
// the order and the count are checked, not the words: several entries share one text, so a wording
// left behind after a change of behaviour goes unnoticed.
static_assert(UmPorDesfecho(kNoDoutor), "one wording per outcome, in the order of Desfecho");

}  // namespace

// Indexes by the outcome's number, which the check above makes equal to the entry's position:
// InstaladorRevogado gives the clause that the client would delete the installer without running
// it. There is no range check, so the value must be a real enumerator. The text is a literal: the
// caller does not free it and may keep the pointer.
const wchar_t* OutroCliente(Desfecho desfecho) {
    return kNoDoutor[static_cast<unsigned>(desfecho)].s;
}

}  // namespace uDesfechos
