// The texts of the update check.
#include "update/uTextos.h"

#include "platform/sistema/Numeros.h"

namespace uTextos {

// One sentence to a literal, never cut: a search for what the user saw finds it here.

const wchar_t kSemConfiguracao[] = L"Não foi possível encontrar o arquivo de configuração da atualização!";

// Processar also shows this text for D::HostRecusado, when the address in the settings is of a
// kind it does not contact and no request was made.
const wchar_t kSemConexao[] =
    L"Não foi possível verificar se existem atualizações disponíveis! "
    L"Verifique sua conexão de internet e tente novamente, caso o problema persista, entre em contato com o suporte técnico.";

const wchar_t kVersaoInvalida[] =
    L"A versão informada pelo servidor de atualização contém caracteres que não podem fazer parte de um nome de arquivo, por isso a atualização não foi baixada. "
    L"Entre em contato com o suporte técnico.";

const wchar_t kVersaoLonga[] =
    L"A versão informada pelo servidor de atualização é longa demais para um nome de arquivo, por isso a atualização não foi baixada. "
    L"Entre em contato com o suporte técnico.";

// The one '%' takes the folder. FILE is plain text, the settings key the user is pointed to; the
// program's name does not replace it.
const wchar_t kProgramaLongoDemais[] =
    L"O nome do programa nas configurações deste computador (FILE) é longo demais para um arquivo na pasta %, por isso a atualização não foi baixada. "
    L"Entre em contato com o suporte técnico.";

// Taken by value so that the ending is cut from a private copy: "C:\Dados\" is shown as
// "C:\Dados". The empty test comes first because back() on an empty string is undefined. Processar
// passes the updates folder when the version file came whole, else the base folder.
std::wstring ProgramaLongoDemais(std::wstring sPasta) {
    if (!sPasta.empty() && sPasta.back() == L'\\') sPasta.pop_back();
    return Preencher(kProgramaLongoDemais, {Texto(sPasta)});
}

const wchar_t kSemAssinatura[] =
    L"O instalador baixado não possui uma assinatura digital válida de um editor confiável e, por segurança, não foi executado. "
    L"Entre em contato com o suporte técnico.";

const wchar_t kBytesForaDaAssinatura[] =
    L"O instalador baixado contém dados que a sua assinatura digital não cobre e, por segurança, não foi executado. "
    L"Entre em contato com o suporte técnico.";

const wchar_t kCertificadoRevogado[] =
    L"O certificado digital que assinou o instalador baixado foi revogado pela autoridade que o emitiu e, por segurança, o instalador não foi executado. "
    L"Entre em contato com o suporte técnico.";

// The quotes belong to the literal, so the signer's name is passed bare.
const wchar_t kEditorNaoAceito[] =
    L"O instalador baixado foi assinado por \"%\", que não é o editor do Sistema, e por segurança não foi executado. "
    L"Entre em contato com o suporte técnico.";

std::wstring EditorNaoAceito(std::wstring_view sAssinante) {
    return Preencher(kEditorNaoAceito, {Texto(sAssinante)});
}

const wchar_t kVersaoDiferente[] =
    L"O instalador baixado não é da versão % oferecida: ele diz ser da versão %. "
    L"Por segurança, ele não foi executado. Entre em contato com o suporte técnico.";

// Both arguments have the same type, so swapping them would still compile and tell the user the
// reverse: the first '%' is the version offered, the second the one the installer states.
std::wstring VersaoDiferente(std::wstring_view sOferecida, std::wstring_view sDoInstalador) {
    return Preencher(kVersaoDiferente, {Texto(sOferecida), Texto(sDoInstalador)});
}

const wchar_t kLocalInvalido[] =
    L"O endereço de download informado pelo servidor de atualização não é um endereço http:// ou https://, por isso a atualização não foi baixada. "
    L"Entre em contato com o suporte técnico.";

// A fragment, not a sentence: it starts with a space and has no full stop, because it is appended
// straight after a folder's name.
std::wstring PastaAlheia(bool donoAlheio) {
    return donoAlheio ? L" tem um dono que não é o usuário, o SYSTEM nem os administradores"
                      : L" permite que outras contas deste computador gravem nela";
}

const wchar_t kSemPastaDeInicio[] =
    L"A atualização foi baixada e conferida, mas a pasta de onde ela seria iniciada não pôde ser criada: %. "
    L"Por segurança, nada foi executado. Verifique o espaço livre e a sua pasta temporária e tente novamente.";

// The system's words land between a colon and a full stop. IniciarDaJanela sets manter before
// telling this end, so the checked installer stays on disk.
std::wstring SemPastaDeInicio(std::wstring_view sTextoDoSistema) {
    return Preencher(kSemPastaDeInicio, {Texto(sTextoDoSistema)});
}

const wchar_t kInstaladorNaoIniciado[] =
    L"A atualização foi baixada, mas o instalador não pôde ser iniciado. Ele está em %; você pode iniciá-lo por ali. "
    L"Caso o problema persista, entre em contato com o suporte técnico.";

// The path must still lead to a file when the user reads this: IniciarDaJanela has set manter by
// then, so Encerrar lets go of the installer without deleting it.
std::wstring InstaladorNaoIniciado(std::wstring_view sCaminho) {
    return Preencher(kInstaladorNaoIniciado, {Texto(sCaminho)});
}

const wchar_t kVersaoSemAssinatura[] =
    L"O arquivo de versão do servidor de atualização não tem a assinatura digital do editor do Sistema e, por segurança, nenhuma atualização foi oferecida. "
    L"Entre em contato com o suporte técnico.";

const wchar_t kVersaoAssinaturaInvalida[] =
    L"A assinatura digital do arquivo de versão do servidor de atualização não é válida e, por segurança, nenhuma atualização foi oferecida. "
    L"Entre em contato com o suporte técnico.";

const wchar_t kVersaoDeOutroEditor[] =
    L"O arquivo de versão do servidor de atualização foi assinado por \"%\", que não é o editor do Sistema, e por segurança nenhuma atualização foi oferecida. "
    L"Entre em contato com o suporte técnico.";

std::wstring VersaoDeOutroEditor(std::wstring_view sAssinante) {
    return Preencher(kVersaoDeOutroEditor, {Texto(sAssinante)});
}

const wchar_t kVersaoExpirada[] =
    L"O arquivo de versão do servidor de atualização expirou em % e, por segurança, nenhuma atualização foi oferecida. "
    L"Entre em contato com o suporte técnico.";
const wchar_t kVersaoExpiradaNoRelogio[] =
    L"O arquivo de versão do servidor de atualização expirou em % e, por segurança, nenhuma atualização foi oferecida. "
    L"A data deste computador (%) difere da do servidor (%) em mais de um dia: a data do computador pode estar errada. "
    L"Corrija-a e tente novamente.";

// An empty sServidor means there is no clock disagreement to report, and the shorter literal is
// chosen.
std::wstring VersaoExpirada(std::wstring_view sExpira, std::wstring_view sAgora,
                            std::wstring_view sServidor) {
    // The three parts are passed in both cases. kVersaoExpirada has a single '%', so it takes
    // sExpira and Compor ignores the other two; kVersaoExpiradaNoRelogio takes them all, in this
    // order.
    return Preencher(sServidor.empty() ? kVersaoExpirada : kVersaoExpiradaNoRelogio,
                     {Texto(sExpira), Texto(sAgora), Texto(sServidor)});
}

const wchar_t kVersaoDeOutroPrograma[] =
    L"O arquivo de versão do servidor de atualização é de outro programa (\"%\") e, por segurança, nenhuma atualização foi oferecida. "
    L"Entre em contato com o suporte técnico.";

std::wstring VersaoDeOutroPrograma(std::wstring_view sArquivo) {
    return Preencher(kVersaoDeOutroPrograma, {Texto(sArquivo)});
}

const wchar_t kInstaladorNaoEOAssinado[] =
    L"O instalador baixado não é o que o editor do Sistema indicou no arquivo de versão assinado e, por segurança, foi apagado sem ser executado. "
    L"Entre em contato com o suporte técnico.";

const wchar_t kInstaladorNaoBaixado[] =
    L"Não foi possível baixar a atualização! "
    L"Verifique sua conexão de internet e tente novamente, caso o problema persista, entre em contato com o suporte técnico.";

const wchar_t kPaginaDaRede[] =
    L"Esta rede pede que você entre nela pelo navegador antes de usar a internet (como nas redes de hotéis, aeroportos e lojas). "
    L"Abra o navegador, entre na rede e tente novamente.";

const wchar_t kProxyPedeSenha[] =
    L"O proxy da sua rede pede uma senha para acessar a internet. "
    L"Entre em contato com o suporte da sua rede e tente novamente.";

// AvisarFalha picks this text when TemCredenciais finds none in the address asked, and
// kServidorRecusouSenha when it finds some. Both take their '%' from ServidorDe, not from the
// whole address, which may carry the password.
const wchar_t kServidorPedeSenha[] =
    L"O servidor de atualização % pede um usuário e uma senha, que as configurações deste computador não informam. "
    L"Entre em contato com o suporte técnico.";
const wchar_t kServidorRecusouSenha[] =
    L"O servidor de atualização % recusou o usuário e a senha informados nas configurações deste computador. "
    L"Entre em contato com o suporte técnico.";
// Chosen for AvisoDaRede::AcessoRecusado whether or not the address carries credentials.
const wchar_t kServidorRecusouAcesso[] =
    L"O servidor de atualização % recusou o acesso às atualizações. Entre em contato com o suporte técnico.";

const wchar_t kRelogioErrado[] =
    L"Não foi possível conferir a segurança da atualização: a data e a hora deste computador (%) podem estar erradas. "
    L"Acerte a data e a hora do Windows e tente novamente.";
const wchar_t kRelogioErradoNoServidor[] =
    L"Não foi possível conferir a segurança da atualização: a data e a hora deste computador (%) podem estar erradas. "
    L"O servidor de atualização informa %. "
    L"Acerte a data e a hora do Windows e tente novamente.";

std::wstring RelogioErrado(std::wstring_view sAgora, std::wstring_view sServidor) {
    // As in VersaoExpirada, the part left over is ignored: kRelogioErrado has one '%' and uses
    // sAgora alone.
    return Preencher(sServidor.empty() ? kRelogioErrado : kRelogioErradoNoServidor,
                     {Texto(sAgora), Texto(sServidor)});
}

const wchar_t kSeparador[] = L" · ";
const wchar_t kConectando[] = L"Conectando ao servidor…";
const wchar_t kCalculando[] = L"calculando…";
const wchar_t kConferindoAssinatura[] = L"Conferindo a assinatura digital…";

// Appends to s without clearing it, so a line can be built by several calls in a row. One pass
// over sModelo: each '%' takes the next part, and what a part writes is not scanned again, so a
// '%' inside a file name or an address stays as it is. There is no escape for a literal '%' while
// parts remain. Sizes call back into this function with number parts, so the recursion goes one
// level deep.
void Compor(std::wstring& s, const wchar_t* sModelo, std::initializer_list<Parte> partes) {
    constexpr std::uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
    const Parte* parte = partes.begin();
    for (; *sModelo != L'\0'; ++sModelo) {
        // Once the parts have run out, a further '%' is copied as an ordinary character; parts
        // beyond the last '%' are dropped without an error.
        if (*sModelo != L'%' || parte == partes.end()) {
            s += *sModelo;
            continue;
        }
        const Parte p = *parte++;
        if (p.tipo == Parte::Tipo::Numero) {
            s += plataforma::Decimal(p.n);
        } else if (p.tipo == Parte::Tipo::Texto) {
            s += p.s;
        } else if (p.n < kKB) {
            // Of 1024; rounded down to the unit shown, with one decimal from MB on.
            Compor(s, L"% bytes", {Numero(p.n)});
        } else if (p.n < kMB) {
            // Whole division drops the rest: 870,500 bytes give 850 KB, and 1,048,575 bytes, one
            // short of a MB, give 1023 KB.
            Compor(s, L"% KB", {Numero(p.n / kKB)});
        } else {
            // GB is the largest unit, so 2 TB read "2048,0 GB". For 13,000,000 bytes the unit is
            // MB: the quotient is 12, the remainder 417,088, and 4,170,880 / 1,048,576 gives 3,
            // hence "12,3 MB". The remainder is smaller than the unit, which keeps the decimal a
            // single digit from 0 to 9.
            const std::uint64_t unidade = p.n < kGB ? kMB : kGB;
            // p.n × 10 would overflow past 1.8 EB: divided first.
            Compor(s, unidade == kMB ? L"%,% MB" : L"%,% GB",
                   {Numero(p.n / unidade), Numero(p.n % unidade * 10 / unidade)});
        }
    }
}

// Starts from an empty string, where Compor adds to the caller's. The result owns its characters,
// so the strings seen by the text parts may go once this returns.
std::wstring Preencher(const wchar_t* sModelo, std::initializer_list<Parte> partes) {
    std::wstring s;
    Compor(s, sModelo, partes);
    return s;
}

// A total of 0 stands for unknown. Both parts are passed either way; the model "%" uses the first
// and leaves the total out.
void BytesDeTotal(std::wstring& s, std::uint64_t bytes, std::uint64_t total) {
    Compor(s, total == 0 ? L"%" : L"% de %", {Bytes(bytes), Bytes(total)});
}

void Velocidade(std::wstring& s, std::uint64_t bytesPorSegundo) {
    // The size is written in its own unit first, then "/s" follows: 1,300,000 becomes "1,2 MB/s".
    Compor(s, L"%/s", {Bytes(bytesPorSegundo)});
}

void TempoRestante(std::wstring& s, std::uint64_t segundos) {
    // Seconds up to a minute; then whole minutes, the nearest.
    const std::uint64_t minutos = (segundos + 30) / 60;
    // Tested on the seconds, not on the rounded minutes: 45 s would already round to 1 min, but is
    // shown as 45 s.
    if (segundos < 60) return Compor(s, L"cerca de % s restantes", {Numero(segundos)});
    // Tested on the rounded minutes, so "60 min" cannot appear: 3569 s give 59 min, while 3570 s
    // round to 60 and go on to the line below as "1 h 0 min".
    if (minutos < 60) return Compor(s, L"cerca de % min restantes", {Numero(minutos)});
    // Hours and minutes are both split from the rounded minutes, so they agree: 5400 s give 90,
    // shown as 1 h 30 min.
    Compor(s, L"cerca de % h % min restantes", {Numero(minutos / 60), Numero(minutos % 60)});
}

void SemDadosHa(std::wstring& s, std::uint64_t segundos) {
    Compor(s, L"nenhum dado recebido há % s", {Numero(segundos)});
}

// Takes three numbers in this order: the seconds left, the current try, the number of tries.
const wchar_t kEsperaNovaTentativa[] = L"Conexão interrompida; tentando de novo em % s (tentativa % de %)";
const wchar_t kEsperaArquivoEmUso[] = L"Aguardando até % s que outro programa libere o arquivo %…";

const wchar_t kPastaInutilizavel[] =
    L"Não foi possível usar a pasta % para baixar as atualizações. "
    L"Verifique se existe um arquivo com esse nome ou se você pode gravar nessa pasta e tente novamente; caso o problema persista, entre em contato com o suporte técnico.";

std::wstring PastaInutilizavel(std::wstring sPasta) {
    if (!sPasta.empty() && sPasta.back() == L'\\') sPasta.pop_back();  // a name, not a path to append to
    return Preencher(kPastaInutilizavel, {Texto(sPasta)});
}

const wchar_t kPastaComEnlace[] =
    L"A pasta % não é uma pasta comum, mas um link para outro local, e por segurança não foi usada: nada foi baixado nem executado. "
    L"Peça ao administrador do computador que remova esse link e tente novamente.";

// ContarRecusa uses this for the base folder as well as for the updates folder, so the sentence
// names the folder by its path alone.
std::wstring PastaComEnlace(std::wstring sPasta) {
    if (!sPasta.empty() && sPasta.back() == L'\\') sPasta.pop_back();
    return Preencher(kPastaComEnlace, {Texto(sPasta)});
}

// Shown when CaminhoFinal, asked about the handle held since the check, gives another path than
// the one the installer was downloaded to.
const wchar_t kInstaladorForaDoLugar[] =
    L"O instalador baixado foi movido ou substituído depois de conferido e, por segurança, não foi executado. "
    L"Tente novamente; caso o problema persista, entre em contato com o suporte técnico.";

const wchar_t kOutraVerificacaoEmAndamento[] =
    L"Outra atualização já está em andamento neste computador (talvez na sessão de outro usuário). "
    L"Aguarde o fim dela e tente novamente.";

namespace {

// A root such as "C:\" is exactly three characters long, so the size test spares it; without its
// backslash, "C:" would mean the current folder of that drive. The same test keeps back() away
// from an empty string.
std::wstring SemBarraFinal(std::wstring sPasta) {
    if (sPasta.size() > 3 && sPasta.back() == L'\\') sPasta.pop_back();  // a drive's root keeps it
    return sPasta;
}

}  // namespace

// Goes through Compor so that a size reads the same in a box as in the download window; 0 gives "0
// bytes".
std::wstring Tamanho(std::uint64_t bytes) {
    std::wstring s;
    Compor(s, L"%", {Bytes(bytes)});
    return s;
}

const wchar_t kDiscoCheio[] =
    L"Não há espaço suficiente no disco para baixar a atualização: ela precisa de % na pasta %, e o disco tem % livres. "
    L"Libere espaço nesse disco e tente novamente.";
const wchar_t kDiscoEncheu[] =
    L"O disco ficou cheio durante o download da atualização para a pasta %. Libere espaço nesse disco e tente novamente.";

std::wstring DiscoCheio(std::wstring sPasta, std::uint64_t necessarios, std::uint64_t livres) {
    // Stored back in the parameter because the text parts below only view it: it has to live until
    // Preencher returns.
    sPasta = SemBarraFinal(std::move(sPasta));
    // With the need unknown, livres is not used and the text names the folder alone. Otherwise the
    // values follow the literal's order: size needed, folder, size free.
    if (necessarios == 0) return Preencher(kDiscoEncheu, {Texto(sPasta)});
    return Preencher(kDiscoCheio, {Bytes(necessarios), Texto(sPasta), Bytes(livres)});
}

const wchar_t kArquivoEmUso[] =
    L"O arquivo % está em uso por outro programa (um antivírus ou um backup, por exemplo). "
    L"Feche o programa que o usa ou aguarde um pouco e tente novamente.";

std::wstring ArquivoEmUso(std::wstring_view sArquivo) {
    return Preencher(kArquivoEmUso, {Texto(sArquivo)});
}

const wchar_t kAcessoNegado[] =
    L"Sua conta do Windows não tem permissão para gravar em %. "
    L"Peça ao administrador do computador que libere o acesso e tente novamente.";

std::wstring AcessoNegado(std::wstring_view sCaminho) {
    return Preencher(kAcessoNegado, {Texto(sCaminho)});
}

const wchar_t kGravacaoFalhou[] =
    L"Não foi possível gravar o arquivo % neste computador: %. "
    L"Tente novamente; caso o problema persista, entre em contato com o suporte técnico.";

// The file comes first, then the system's words; both are views of the same type, so the compiler
// would not notice them swapped.
std::wstring GravacaoFalhou(std::wstring_view sArquivo, std::wstring_view sTextoDoSistema) {
    return Preencher(kGravacaoFalhou, {Texto(sArquivo), Texto(sTextoDoSistema)});
}

// The breaks are bare CRs, no LFs, exactly as users have always seen this message.
const wchar_t kPergunta[] =
    L"Existe uma nova versão do Sistema disponível para download.\r\rVersão: %\r\rDeseja atualizar agora?";

// Processar asks this after the version file's signature step and the checks of the version and
// the download address, with the computer's lock already let go.
std::wstring TextoPergunta(std::wstring_view sVersao) {
    return Preencher(kPergunta, {Texto(sVersao)});
}

}  // namespace uTextos
