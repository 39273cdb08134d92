// The texts of the update check.
#include "update/uTextos.h"

#include "platform/sistema/Numeros.h"

namespace uTextos {

// One sentence to a literal, never cut: a search for what the user saw finds it here.

const std::wstring kSemConfiguracao = L"Não foi possível encontrar o arquivo de configuração da atualização!";

const std::wstring kSemConexao =
    L"Não foi possível verificar se existem atualizações disponíveis! "
    L"Verifique sua conexão de internet e tente novamente, caso o problema persista, entre em contato com o suporte técnico.";

const std::wstring kVersaoInvalida =
    L"A versão informada pelo servidor de atualização contém caracteres que não podem fazer parte de um nome de arquivo, por isso a atualização não foi baixada. "
    L"Entre em contato com o suporte técnico.";

const std::wstring kVersaoLonga =
    L"A versão informada pelo servidor de atualização é longa demais para um nome de arquivo, por isso a atualização não foi baixada. "
    L"Entre em contato com o suporte técnico.";

const std::wstring kSemAssinatura =
    L"O instalador baixado não possui uma assinatura digital válida de um editor confiável e, por segurança, não foi executado. "
    L"Entre em contato com o suporte técnico.";

const std::wstring kBytesForaDaAssinatura =
    L"O instalador baixado contém dados que a sua assinatura digital não cobre e, por segurança, não foi executado. "
    L"Entre em contato com o suporte técnico.";

const std::wstring kCertificadoRevogado =
    L"O certificado digital que assinou o instalador baixado foi revogado pela autoridade que o emitiu e, por segurança, o instalador não foi executado. "
    L"Entre em contato com o suporte técnico.";

std::wstring EditorNaoAceito(std::wstring_view sAssinante) {
    return L"O instalador baixado foi assinado por \"" + std::wstring(sAssinante) +
           L"\", que não é o editor do Sistema, e por segurança não foi executado. Entre em "
           L"contato com o suporte técnico.";
}

std::wstring VersaoDiferente(std::wstring_view sOferecida, std::wstring_view sDoInstalador) {
    return L"O instalador baixado não é da versão " + std::wstring(sOferecida) +
           L" oferecida: ele diz ser da versão " + std::wstring(sDoInstalador) +
           L". Por segurança, ele não foi executado. Entre em contato com o suporte técnico.";
}

const std::wstring kLocalInvalido =
    L"O endereço de download informado pelo servidor de atualização não é um endereço "
    L"http:// ou https://, por isso a atualização não foi baixada. Entre em contato com o "
    L"suporte técnico.";

std::wstring PastaAlheia(bool donoAlheio) {
    return donoAlheio ? L" tem um dono que não é o usuário, o SYSTEM nem os administradores"
                      : L" permite que outras contas deste computador gravem nela";
}

std::wstring SemPastaDeInicio(std::wstring_view sTextoDoSistema) {
    return L"A atualização foi baixada e conferida, mas a pasta de onde ela seria iniciada não pôde ser criada: " +
           std::wstring(sTextoDoSistema) +
           L". Por segurança, nada foi executado. Verifique o espaço livre e a sua pasta temporária e tente "
           L"novamente.";
}

std::wstring InstaladorNaoIniciado(std::wstring_view sCaminho) {
    return L"A atualização foi baixada, mas o instalador não pôde ser iniciado. Ele está em " +
           std::wstring(sCaminho) +
           L"; você pode iniciá-lo por ali. Caso o problema persista, entre em contato com o "
           L"suporte técnico.";
}

const std::wstring kInstaladorNaoBaixado =
    L"Não foi possível baixar a atualização! "
    L"Verifique sua conexão de internet e tente novamente, caso o problema persista, entre em contato com o suporte técnico.";

const std::wstring kPaginaDaRede =
    L"Esta rede pede que você entre nela pelo navegador antes de usar a internet (como nas redes de hotéis, aeroportos e lojas). "
    L"Abra o navegador, entre na rede e tente novamente.";

const std::wstring kProxyPedeSenha =
    L"O proxy da sua rede pede uma senha para acessar a internet. "
    L"Entre em contato com o suporte da sua rede e tente novamente.";

const std::wstring kSeparador = L" · ";
const std::wstring kConectando = L"Conectando ao servidor…";
const std::wstring kCalculando = L"calculando…";
const std::wstring kConferindoAssinatura = L"Conferindo a assinatura digital…";

std::wstring BytesDeTotal(std::uint64_t bytes, std::uint64_t total) {
    return total == 0 ? Tamanho(bytes) : Tamanho(bytes) + L" de " + Tamanho(total);
}

std::wstring Velocidade(std::uint64_t bytesPorSegundo) {
    return Tamanho(bytesPorSegundo) + L"/s";
}

std::wstring TempoRestante(std::uint64_t segundos) {
    using plataforma::Decimal;
    // Seconds up to a minute; then whole minutes, the nearest.
    if (segundos < 60) return L"cerca de " + Decimal(segundos) + L" s restantes";
    const std::uint64_t minutos = (segundos + 30) / 60;
    if (minutos < 60) return L"cerca de " + Decimal(minutos) + L" min restantes";
    return L"cerca de " + Decimal(minutos / 60) + L" h " + Decimal(minutos % 60) + L" min restantes";
}

std::wstring SemDadosHa(std::uint64_t segundos) {
    return L"nenhum dado recebido há " + plataforma::Decimal(segundos) + L" s";
}

std::wstring EsperaNovaTentativa(std::uint64_t segundos, int tentativa, int tentativas) {
    return L"Conexão interrompida; tentando de novo em " + plataforma::Decimal(segundos) + L" s (tentativa " +
           plataforma::Decimal(tentativa) + L" de " + plataforma::Decimal(tentativas) + L")";
}

std::wstring EsperaArquivoEmUso(std::wstring_view sNome, std::uint64_t segundos) {
    return L"Aguardando outro programa liberar o arquivo " + std::wstring(sNome) + L" (até " +
           plataforma::Decimal(segundos) + L" s)…";
}

std::wstring PastaInutilizavel(std::wstring sPasta) {
    if (!sPasta.empty() && sPasta.back() == L'\\') sPasta.pop_back();  // a name, not a path to append to
    return L"Não foi possível usar a pasta " + sPasta +
           L" para baixar as atualizações. "
           L"Verifique se existe um arquivo com esse nome ou se você pode gravar nessa pasta e tente novamente; caso o problema persista, entre em contato com o suporte técnico.";
}

std::wstring PastaComEnlace(std::wstring sPasta) {
    if (!sPasta.empty() && sPasta.back() == L'\\') sPasta.pop_back();
    return L"A pasta " + sPasta +
           L" não é uma pasta comum, mas um link para outro local, e por segurança não foi usada: nada foi baixado "
           L"nem executado. Peça ao administrador do computador que remova esse link e tente novamente.";
}

const std::wstring kInstaladorForaDoLugar =
    L"O instalador baixado foi movido ou substituído depois de conferido e, por segurança, não foi executado. "
    L"Tente novamente; caso o problema persista, entre em contato com o suporte técnico.";

const std::wstring kOutraVerificacaoEmAndamento =
    L"Outra atualização já está em andamento neste computador (talvez na sessão de outro usuário). "
    L"Aguarde o fim dela e tente novamente.";

namespace {

std::wstring SemBarraFinal(std::wstring sPasta) {
    if (sPasta.size() > 3 && sPasta.back() == L'\\') sPasta.pop_back();  // a drive's root keeps it
    return sPasta;
}

}  // namespace

std::wstring Tamanho(std::uint64_t bytes) {
    constexpr std::uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
    if (bytes < kKB) return plataforma::Decimal(bytes) + L" bytes";
    if (bytes < kMB) return plataforma::Decimal(bytes / kKB) + L" KB";
    const std::uint64_t unidade = bytes < kGB ? kMB : kGB;
    // One decimal, rounded down (bytes / unidade × 10 would overflow past 1.8 EB: divide first).
    const std::uint64_t decimos = bytes / unidade * 10 + bytes % unidade * 10 / unidade;
    return plataforma::Decimal(decimos / 10) + L"," + plataforma::Decimal(decimos % 10) +
           (unidade == kMB ? L" MB" : L" GB");
}

std::wstring DiscoCheio(std::wstring sPasta, std::uint64_t necessarios, std::uint64_t livres) {
    sPasta = SemBarraFinal(std::move(sPasta));
    if (necessarios == 0) {
        return L"O disco ficou cheio durante o download da atualização para a pasta " + sPasta +
               L". Libere espaço nesse disco e tente novamente.";
    }
    return L"Não há espaço suficiente no disco para baixar a atualização: ela precisa de " + Tamanho(necessarios) +
           L" na pasta " + sPasta + L", e o disco tem " + Tamanho(livres) +
           L" livres. Libere espaço nesse disco e tente novamente.";
}

std::wstring ArquivoEmUso(std::wstring_view sArquivo) {
    return L"O arquivo " + std::wstring(sArquivo) +
           L" está em uso por outro programa (um antivírus ou um backup, por exemplo). "
           L"Feche o programa que o usa ou aguarde um pouco e tente novamente.";
}

std::wstring AcessoNegado(std::wstring_view sCaminho) {
    return L"Sua conta do Windows não tem permissão para gravar em " + std::wstring(sCaminho) +
           L". Peça ao administrador do computador que libere o acesso e tente novamente.";
}

std::wstring GravacaoFalhou(std::wstring_view sArquivo, std::wstring_view sTextoDoSistema) {
    return L"Não foi possível gravar o arquivo " + std::wstring(sArquivo) + L" neste computador: " +
           std::wstring(sTextoDoSistema) +
           L". Tente novamente; caso o problema persista, entre em contato com o suporte técnico.";
}

std::wstring TextoPergunta(std::wstring_view sVersao) {
    // The breaks are bare CRs, no LFs, exactly as users have always seen this message.
    std::wstring s =
        L"Existe uma nova versão do Sistema disponível para download.\r\r"
        L"Versão: ";
    s += sVersao;
    s += L"\r\rDeseja atualizar agora?";
    return s;
}

}  // namespace uTextos
