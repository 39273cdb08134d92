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

std::wstring ProgramaLongoDemais(std::wstring sPasta) {
    if (!sPasta.empty() && sPasta.back() == L'\\') sPasta.pop_back();
    return L"O nome do programa nas configurações deste computador (FILE) é longo demais para um arquivo na pasta " +
           sPasta + L", por isso a atualização não foi baixada. Entre em contato com o suporte técnico.";
}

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

const std::wstring kVersaoSemAssinatura =
    L"O arquivo de versão do servidor de atualização não tem a assinatura digital do editor do Sistema e, por "
    L"segurança, nenhuma atualização foi oferecida. Entre em contato com o suporte técnico.";

const std::wstring kVersaoAssinaturaInvalida =
    L"A assinatura digital do arquivo de versão do servidor de atualização não é válida e, por segurança, "
    L"nenhuma atualização foi oferecida. Entre em contato com o suporte técnico.";

std::wstring VersaoDeOutroEditor(std::wstring_view sAssinante) {
    return L"O arquivo de versão do servidor de atualização foi assinado por \"" + std::wstring(sAssinante) +
           L"\", que não é o editor do Sistema, e por segurança nenhuma atualização foi oferecida. Entre em contato "
           L"com o suporte técnico.";
}

std::wstring VersaoExpirada(std::wstring_view sExpira, std::wstring_view sAgora,
                            std::wstring_view sServidor) {
    std::wstring s = L"O arquivo de versão do servidor de atualização expirou em " + std::wstring(sExpira) +
                     L" e, por segurança, nenhuma atualização foi oferecida.";
    if (!sServidor.empty()) {
        s += L" A data deste computador (" + std::wstring(sAgora) + L") difere da do servidor (" +
             std::wstring(sServidor) +
             L") em mais de um dia: a data do computador pode estar errada. Corrija-a e "
             L"tente novamente.";
        return s;
    }
    return s + L" Entre em contato com o suporte técnico.";
}

std::wstring VersaoDeOutroPrograma(std::wstring_view sArquivo) {
    return L"O arquivo de versão do servidor de atualização é de outro programa (\"" +
           std::wstring(sArquivo) +
           L"\") e, por segurança, nenhuma atualização foi oferecida. Entre em contato com o suporte técnico.";
}

const std::wstring kInstaladorNaoEOAssinado =
    L"O instalador baixado não é o que o editor do Sistema indicou no arquivo de versão assinado e, por segurança, "
    L"foi apagado sem ser executado. Entre em contato com o suporte técnico.";

const std::wstring kInstaladorNaoBaixado =
    L"Não foi possível baixar a atualização! "
    L"Verifique sua conexão de internet e tente novamente, caso o problema persista, entre em contato com o suporte técnico.";

const std::wstring kPaginaDaRede =
    L"Esta rede pede que você entre nela pelo navegador antes de usar a internet (como nas redes de hotéis, aeroportos e lojas). "
    L"Abra o navegador, entre na rede e tente novamente.";

const std::wstring kProxyPedeSenha =
    L"O proxy da sua rede pede uma senha para acessar a internet. "
    L"Entre em contato com o suporte da sua rede e tente novamente.";

std::wstring ServidorRecusou(RecusaDoServidor recusa, std::wstring_view sServidor) {
    const wchar_t* sQue = L" recusou o acesso às atualizações.";
    if (recusa == RecusaDoServidor::PedeSenha)
        sQue = L" pede um usuário e uma senha, que as configurações deste computador não informam.";
    if (recusa == RecusaDoServidor::SenhaRecusada)
        sQue = L" recusou o usuário e a senha informados nas configurações deste computador.";
    return L"O servidor de atualização " + std::wstring(sServidor) + sQue +
           L" Entre em contato com o suporte técnico.";
}

std::wstring RelogioErrado(std::wstring_view sAgora, std::wstring_view sServidor) {
    std::wstring s =
        L"Não foi possível conferir a segurança da atualização: a data e a hora deste computador (" +
        std::wstring(sAgora) + L") podem estar erradas.";
    if (!sServidor.empty()) s += L" O servidor de atualização informa " + std::wstring(sServidor) + L".";
    return s + L" Acerte a data e a hora do Windows e tente novamente.";
}

const wchar_t kEmBytes[] = L"";
const wchar_t kSeparador[] = L" · ";
const wchar_t kConectando[] = L"Conectando ao servidor…";
const wchar_t kCalculando[] = L"calculando…";
const wchar_t kConferindoAssinatura[] = L"Conferindo a assinatura digital…";

void Compor(std::wstring& s, const wchar_t* sModelo, std::initializer_list<Parte> partes) {
    constexpr std::uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
    const Parte* parte = partes.begin();
    for (; *sModelo != L'\0'; ++sModelo) {
        if (*sModelo != L'%' || parte == partes.end()) {
            s += *sModelo;
            continue;
        }
        const Parte p = *parte++;
        if (p.s == nullptr) {
            s += plataforma::Decimal(p.n);
        } else if (p.s != kEmBytes) {
            s += p.s;
        } else if (p.n < kKB) {
            // Of 1024; rounded down to the unit shown, with one decimal from MB on.
            Compor(s, L"% bytes", {Numero(p.n)});
        } else if (p.n < kMB) {
            Compor(s, L"% KB", {Numero(p.n / kKB)});
        } else {
            const std::uint64_t unidade = p.n < kGB ? kMB : kGB;
            // p.n × 10 would overflow past 1.8 EB: divided first.
            Compor(s, unidade == kMB ? L"%,% MB" : L"%,% GB",
                   {Numero(p.n / unidade), Numero(p.n % unidade * 10 / unidade)});
        }
    }
}

void BytesDeTotal(std::wstring& s, std::uint64_t bytes, std::uint64_t total) {
    Compor(s, total == 0 ? L"%" : L"% de %", {Bytes(bytes), Bytes(total)});
}

void Velocidade(std::wstring& s, std::uint64_t bytesPorSegundo) {
    Compor(s, L"%/s", {Bytes(bytesPorSegundo)});
}

void TempoRestante(std::wstring& s, std::uint64_t segundos) {
    // Seconds up to a minute; then whole minutes, the nearest.
    const std::uint64_t minutos = (segundos + 30) / 60;
    if (segundos < 60) return Compor(s, L"cerca de % s restantes", {Numero(segundos)});
    if (minutos < 60) return Compor(s, L"cerca de % min restantes", {Numero(minutos)});
    Compor(s, L"cerca de % h % min restantes", {Numero(minutos / 60), Numero(minutos % 60)});
}

void SemDadosHa(std::wstring& s, std::uint64_t segundos) {
    Compor(s, L"nenhum dado recebido há % s", {Numero(segundos)});
}

const wchar_t kEsperaNovaTentativa[] = L"Conexão interrompida; tentando de novo em % s (tentativa % de %)";
const wchar_t kEsperaArquivoEmUso[] = L"Aguardando até % s que outro programa libere o arquivo %…";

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
    std::wstring s;
    Compor(s, L"%", {Bytes(bytes)});
    return s;
}

std::wstring DiscoCheio(std::wstring sPasta, std::uint64_t necessarios, std::uint64_t livres) {
    sPasta = SemBarraFinal(std::move(sPasta));
    if (necessarios == 0) {
        return L"O disco ficou cheio durante o download da atualização para a pasta " + sPasta +
               L". Libere espaço nesse disco e tente novamente.";
    }
    return L"Não há espaço suficiente no disco para baixar a atualização: ela precisa de " +
           Tamanho(necessarios) + L" na pasta " + sPasta + L", e o disco tem " + Tamanho(livres) +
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
