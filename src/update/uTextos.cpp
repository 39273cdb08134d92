// The texts of the update check.
#include "update/uTextos.h"

namespace uTextos {

const std::wstring kSemConfiguracao =
    L"N\u00e3o foi poss\u00edvel encontrar o arquivo de configura\u00e7\u00e3o da atualiza\u00e7\u00e3o!";

const std::wstring kSemConexao =
    L"N\u00e3o foi poss\u00edvel verificar se existem atualiza\u00e7\u00f5es dispon\u00edveis! "
    L"Verifique sua conex\u00e3o de internet e tente novamente, caso o problema persista, "
    L"entre em contato com o suporte t\u00e9cnico.";

const std::wstring kVersaoInvalida =
    L"A vers\u00e3o informada pelo servidor de atualiza\u00e7\u00e3o cont\u00e9m caracteres que "
    L"n\u00e3o podem fazer parte de um nome de arquivo, por isso a atualiza\u00e7\u00e3o n\u00e3o "
    L"foi baixada. Entre em contato com o suporte t\u00e9cnico.";

const std::wstring kVersaoLonga =
    L"A vers\u00e3o informada pelo servidor de atualiza\u00e7\u00e3o \u00e9 longa demais para um "
    L"nome de arquivo, por isso a atualiza\u00e7\u00e3o n\u00e3o foi baixada. Entre em contato com "
    L"o suporte t\u00e9cnico.";

const std::wstring kSemAssinatura =
    L"O instalador baixado n\u00e3o possui uma assinatura digital v\u00e1lida de um editor "
    L"confi\u00e1vel e, por seguran\u00e7a, n\u00e3o foi executado. Entre em contato com o "
    L"suporte t\u00e9cnico.";

const std::wstring kInstaladorNaoBaixado =
    L"N\u00e3o foi poss\u00edvel baixar a atualiza\u00e7\u00e3o! Verifique sua conex\u00e3o de "
    L"internet e tente novamente, caso o problema persista, entre em contato com o suporte "
    L"t\u00e9cnico.";

std::wstring PastaInutilizavel(std::wstring sPasta) {
    if (!sPasta.empty() && sPasta.back() == L'\\') sPasta.pop_back();  // a name, not a path to append to
    return L"N\u00e3o foi poss\u00edvel usar a pasta " + sPasta +
           L" para baixar as atualiza\u00e7\u00f5es. Verifique se existe um arquivo com esse nome "
           L"ou se voc\u00ea pode gravar nessa pasta e tente novamente; caso o problema persista, "
           L"entre em contato com o suporte t\u00e9cnico.";
}

std::wstring TextoPergunta(std::wstring_view sVersao) {
    // The breaks are bare CRs, no LFs, exactly as users have always seen this message.
    std::wstring s = L"Existe uma nova vers\u00e3o do Sistema dispon\u00edvel para download.\r\r"
                     L"Vers\u00e3o: ";
    s += sVersao;
    s += L"\r\rDeseja atualizar agora?";
    return s;
}

}  // namespace uTextos
