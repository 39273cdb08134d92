// ZVRPublicar: the publisher's console tool. "publicar" puts a signed installer and its
// version file into a server folder; "verificar" checks a live server as a client sees it.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/sistema/Arquivos.h"
#include "platform/sistema/BuscaDeDlls.h"
#include "platform/sistema/Handle.h"
#include "platform/sistema/Erros.h"
#include "platform/sistema/Numeros.h"
#include "publicar/Argumentos.h"
#include "publicar/Console.h"
#include "publicar/Diagnostico.h"
#include "publicar/Publicacao.h"
#include "publicar/RegrasPublicacao.h"
#include "update/uRegras.h"

using namespace plataforma;

namespace {

// Turns the command line into an options struct and hands it to Publicar, Renovar or Diagnosticar,
// whose result becomes the exit code. wmain deals with help, the version and unknown words itself,
// and starts COM before one of the three Comando functions runs. Each of these parses its own
// option table, stops at the first usage mistake through UsoErrado, and calls the real work last,
// so a usage mistake is reported before that work begins. Exceptions thrown inside wmain's try end
// as a message and code 1.
constexpr int kSucesso = 0;
constexpr int kProblema = 1;
constexpr int kUsoErrado = 2;

// Printed by --help, by a command's own help request and when no command is given. It repeats
// facts the code enforces, such as the 1 to 366 days of LerCertificado and the exit codes above,
// so change them together.
const wchar_t kAjuda[] =
    L"ZVRPublicar: publica uma versão do Quarvo e confere o servidor de atualização.\n"
    L"\n"
    L"Uso:\n"
    L"  ZVRPublicar publicar <instalador.exe> --versao <texto> --pasta <pasta do servidor>\n"
    L"                       --url <endereço público da pasta> [--programa Quarvo.exe]\n"
    L"                       [--substituir] [--simular] [--json]\n"
    L"                       [--certificado <arquivo.pfx> | --certificado-loja <impressão digital>]\n"
    L"                       [--validade <dias>]\n"
    L"  ZVRPublicar renovar --pasta <pasta do servidor> (--certificado <arquivo.pfx> |\n"
    L"                      --certificado-loja <impressão digital>) [--validade <dias>]\n"
    L"                      [--programa Quarvo.exe] [--simular] [--json]\n"
    L"  ZVRPublicar verificar [<update.ini> | --host <HOST> [--programa Quarvo.exe]] [--json]\n"
    L"  ZVRPublicar --help | --version\n"
    L"\n"
    L"publicar\n"
    L"  Confere a assinatura digital do instalador como o cliente a confere, a versão e o\n"
    L"  endereço; copia o instalador para a pasta com o nome que o cliente pede\n"
    L"  (quarvo_2_5_1.exe para a versão 2.5.1) e só depois grava o arquivo de versão\n"
    L"  (quarvo.ver) com as linhas URL= e VERSAO=. As duas gravações são atômicas.\n"
    L"  Diz a versão que substitui e avisa (⚠) quando a nova não é maior. Instaladores\n"
    L"  antigos ficam na pasta. Depois copie a pasta para o servidor web, no endereço dado\n"
    L"  em --url (instalador antes do arquivo de versão).\n"
    L"  --programa     o programa atualizado, com .exe (padrão Quarvo.exe); dá nome aos arquivos\n"
    L"  --substituir   aceita trocar um instalador da mesma versão com outro conteúdo\n"
    L"  --simular      confere tudo, inclusive se a pasta pode ser gravada, e não grava nada\n"
    L"  --json         o relatório como um objeto JSON\n"
    L"  --certificado  assina o arquivo de versão com o certificado do arquivo PFX; a senha vai\n"
    L"                 na variável de ambiente ZVR_SENHA_PFX, nunca na linha de comando\n"
    L"  --certificado-loja  assina com o certificado do usuário de impressão digital dada\n"
    L"                 (a chave pode estar num token)\n"
    L"  --validade     dias até o arquivo assinado expirar (de 1 a 366; padrão 30)\n"
    L"\n"
    L"renovar\n"
    L"  Assina de novo o arquivo de versão da pasta com uma nova data de expiração; as duas\n"
    L"  linhas e o instalador ficam como estão. Faça-o antes que ele expire (agende-o).\n"
    L"\n"
    L"verificar\n"
    L"  Faz o que o cliente faria, passo a passo e sem janela: lê as configurações\n"
    L"  (o arquivo dado, ou C:\\ZVR\\update.ini, ou C:\\ZVR\\config.ini), baixa o arquivo de\n"
    L"  versão, confere suas linhas, baixa o instalador numa pasta temporária (apagada no\n"
    L"  fim) e confere sua assinatura. Uma linha por passo, com ✓ ou ✗ e o motivo.\n"
    L"  --host         o endereço da pasta do servidor (http:// ou https://), como o HOST do\n"
    L"                 update.ini\n"
    L"  --json         o mesmo relatório como um objeto JSON\n"
    L"\n"
    L"Opções também como --opção=valor; depois de --, nada mais é opção.\n"
    L"Código de saída: 0 sucesso; 1 recusado, falhou ou um passo com ✗; 2 uso errado.\n"
    L"Em toda saída diferente de 0, o motivo vai também para a saída de erros.";

// Used for the "did you mean" suggestion alone. The dispatch in wmain compares the names itself,
// so a new command has to be added in both places.
const std::vector<std::wstring_view> kComandos = {L"publicar", L"renovar", L"verificar", L"--help",
                                                  L"--version"};

// Returns the exit code so that callers can write "return UsoErrado(...)" and stop in one
// statement. Both lines go to the error output, which leaves the standard output free of them.
int UsoErrado(const std::wstring& sMotivo) {
    publicar::EscreverErro(L"ZVRPublicar: " + sMotivo);
    publicar::EscreverErro(L"Veja: ZVRPublicar --help");
    return kUsoErrado;
}

// "ZVRPublicar 1.0.0.0", from the exe's own version resource.
std::wstring NomeEVersao() {
    wchar_t sExe[MAX_PATH + 1] = L"";
    const DWORD n = ::GetModuleFileNameW(nullptr, sExe, MAX_PATH + 1);
    // When the path does not fit, GetModuleFileNameW returns the buffer's size, here MAX_PATH + 1,
    // so the second test catches a cut path as well as the plain failure of 0.
    if (n == 0 || n > MAX_PATH) LancarUltimoErro(L"achar o próprio programa");
    DWORD ignorado = 0;
    const DWORD tamanho = ::GetFileVersionInfoSizeW(sExe, &ignorado);
    if (tamanho == 0) LancarUltimoErro(L"ler a versão do programa");
    std::vector<unsigned char> dados(tamanho);
    if (!::GetFileVersionInfoW(sExe, 0, tamanho, dados.data())) LancarUltimoErro(L"ler a versão do programa");
    // VerQueryValueW sets this to an address inside dados, so it is valid only while dados lives
    // and is not resized.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT tamanhoInfo = 0;
    // The root block "\\" holds the fixed, language-independent version data. The size is checked
    // too, so that the fields read below are known to be there.
    if (!::VerQueryValueW(dados.data(), L"\\", reinterpret_cast<void**>(&info), &tamanhoInfo) ||
        tamanhoInfo < sizeof *info)
        throw Falha(L"o programa não tem recurso de versão");
    // Each DWORD packs two 16-bit parts, the high word first: dwFileVersionMS 0x00020005 gives
    // "2.5", and dwFileVersionLS adds the last two parts.
    return L"ZVRPublicar " + Decimal(HIWORD(info->dwFileVersionMS)) + L"." +
           Decimal(LOWORD(info->dwFileVersionMS)) + L"." + Decimal(HIWORD(info->dwFileVersionLS)) + L"." +
           Decimal(LOWORD(info->dwFileVersionLS));
}

// --certificado / --certificado-loja and --validade into o; the mistake, or empty.
std::wstring LerCertificado(const publicar::Argumentos& lidos, publicar::OpcoesPublicacao& o) {
    // Tests presence and not the values, so giving both options is refused even when one of them
    // is empty.
    if (lidos.Tem(L"--certificado") && lidos.Tem(L"--certificado-loja"))
        return L"use --certificado ou --certificado-loja, não os dois";
    o.sCertificado = lidos.Valor(L"--certificado");
    o.sCertificadoLoja = lidos.Valor(L"--certificado-loja");
    // From here on an empty field means "no certificate". An option given with an empty value, as
    // from an unset shell variable, must therefore be refused here, or publicar would go on as if
    // no signature had been asked for.
    if ((lidos.Tem(L"--certificado") && o.sCertificado.empty()) ||
        (lidos.Tem(L"--certificado-loja") && o.sCertificadoLoja.empty()))
        return L"o certificado está vazio";
    if (lidos.Tem(L"--validade")) {
        const std::wstring sDias = lidos.Valor(L"--validade");
        int dias = 0;
        // A character that is no digit, or a further digit once dias has reached 1000, sets it to
        // 1000, which the range check refuses and which no later digit can lower. "30" goes 3, 30;
        // "12a" goes 1, 12, 1000. The value never passes 9999, so a long text cannot overflow the
        // int.
        for (const wchar_t c : sDias)
            dias = c >= L'0' && c <= L'9' && dias < 1000 ? dias * 10 + (c - L'0') : 1000;
        if (sDias.empty() || dias < 1 || dias > 366)
            return L"--validade: de 1 a 366 dias, não \"" + sDias + L"\"";
        // Without a signature there is no expiry date to set, so the option is refused instead of
        // being silently ignored.
        if (o.sCertificado.empty() && o.sCertificadoLoja.empty())
            return L"--validade vale com --certificado ou --certificado-loja";
        // Reached only with a number in range. Without --validade the field keeps the default that
        // OpcoesPublicacao gives it.
        o.validadeDias = dias;
    }
    return {};
}

int ComandoRenovar(const std::vector<std::wstring>& args) {
    // The 1 skips args[0], the command's name. The flag beside each option says whether it takes a
    // value.
    const publicar::Argumentos lidos = publicar::LerArgumentos(args, 1,
                                                               {{L"--pasta", true},
                                                                {L"--programa", true},
                                                                {L"--certificado", true},
                                                                {L"--certificado-loja", true},
                                                                {L"--validade", true},
                                                                {L"--simular", false},
                                                                {L"--json", false}});
    if (!lidos.sErro.empty()) return UsoErrado(lidos.sErro);
    // Reached when help is asked for further along the line, as in "renovar --pasta X --help";
    // wmain answers the short forms. A parsing error is reported before this.
    if (lidos.ajuda) {
        publicar::Escrever(kAjuda);
        return kSucesso;
    }
    if (!lidos.posicionais.empty()) return UsoErrado(L"argumento a mais: " + lidos.posicionais[0]);
    publicar::OpcoesPublicacao o;
    if (!lidos.Tem(L"--pasta") || lidos.Valor(L"--pasta").empty()) return UsoErrado(L"falta --pasta");
    o.sPasta = lidos.Valor(L"--pasta");
    if (lidos.Tem(L"--programa")) o.sPrograma = lidos.Valor(L"--programa");
    // Checks the name in o, so the default goes through the same test as a name that was typed.
    if (const std::wstring sMotivo = publicar::MotivoPrograma(o.sPrograma); !sMotivo.empty())
        return UsoErrado(sMotivo);
    if (const std::wstring sErro = LerCertificado(lidos, o); !sErro.empty()) return UsoErrado(sErro);
    // The certificate is optional for publicar, but renewing consists of signing again, so here
    // one of the two is required. The check follows LerCertificado, which fills both fields.
    if (o.sCertificado.empty() && o.sCertificadoLoja.empty())
        return UsoErrado(L"falta --certificado ou --certificado-loja");
    o.simular = lidos.Tem(L"--simular");
    o.json = lidos.Tem(L"--json");
    return publicar::Renovar(o);
}

int ComandoPublicar(const std::vector<std::wstring>& args) {
    const publicar::Argumentos lidos = publicar::LerArgumentos(args, 1,
                                                               {{L"--versao", true},
                                                                {L"--pasta", true},
                                                                {L"--url", true},
                                                                {L"--programa", true},
                                                                {L"--substituir", false},
                                                                {L"--simular", false},
                                                                {L"--json", false},
                                                                {L"--certificado", true},
                                                                {L"--certificado-loja", true},
                                                                {L"--validade", true}});
    if (!lidos.sErro.empty()) return UsoErrado(lidos.sErro);
    if (lidos.ajuda) {
        publicar::Escrever(kAjuda);
        return kSucesso;
    }
    publicar::OpcoesPublicacao o;
    if (lidos.posicionais.empty()) return UsoErrado(L"falta o instalador");
    if (lidos.posicionais.size() > 1) return UsoErrado(L"argumento a mais: " + lidos.posicionais[1]);
    o.sInstalador = lidos.posicionais[0];
    // The required options are tested in this order and the first one missing is named. Only
    // presence is tested; the values are passed on as typed.
    for (const wchar_t* sOpcao : {L"--versao", L"--pasta", L"--url"}) {
        if (!lidos.Tem(sOpcao)) return UsoErrado(L"falta " + std::wstring(sOpcao));
    }
    o.sVersao = lidos.Valor(L"--versao");
    o.sPasta = lidos.Valor(L"--pasta");
    o.sUrl = lidos.Valor(L"--url");
    if (lidos.Tem(L"--programa")) o.sPrograma = lidos.Valor(L"--programa");
    o.substituir = lidos.Tem(L"--substituir");
    o.simular = lidos.Tem(L"--simular");
    o.json = lidos.Tem(L"--json");
    // An empty result here also covers the case of no certificate at all, which is allowed: both
    // fields then stay empty.
    if (const std::wstring sErro = LerCertificado(lidos, o); !sErro.empty()) return UsoErrado(sErro);
    return publicar::Publicar(o);
}

int ComandoVerificar(const std::vector<std::wstring>& args) {
    const publicar::Argumentos lidos =
        publicar::LerArgumentos(args, 1, {{L"--host", true}, {L"--programa", true}, {L"--json", false}});
    if (!lidos.sErro.empty()) return UsoErrado(lidos.sErro);
    if (lidos.ajuda) {
        publicar::Escrever(kAjuda);
        return kSucesso;
    }
    // Both sources may be missing: sIni and sHost then stay empty, and Diagnosticar is called
    // without a chosen configuration.
    publicar::OpcoesDiagnostico o;
    if (lidos.posicionais.size() > 1) return UsoErrado(L"argumento a mais: " + lidos.posicionais[1]);
    if (!lidos.posicionais.empty()) {
        const std::wstring& sIni = lidos.posicionais[0];
        if (sIni.find(L"://") != std::wstring::npos) {
            return UsoErrado(
                L"\"" + sIni +
                L"\" é um endereço, não um arquivo de configuração; para conferir o servidor por "
                L"ele, use: ZVRPublicar verificar --host " +
                publicar::ArgumentoDeComando(sIni));
        }
        // An empty sIni stands for "no file given" in the checks below, so an empty argument may
        // not pass as one.
        if (sIni.empty()) return UsoErrado(L"o arquivo de configuração está vazio");
        // The INI functions look for a bare name in the Windows folder, not in this one.
        o.sIni = CaminhoCompleto(sIni);
    }
    if (lidos.Tem(L"--host")) {
        o.sHost = lidos.Valor(L"--host");
        if (o.sHost.empty()) return UsoErrado(L"--host vazio");
        if (!uRegras::EnderecoHttp(o.sHost)) {
            return UsoErrado(L"--host deve ser o endereço da pasta no servidor, com http:// ou https://: \"" +
                             o.sHost + L"\"");
        }
    }
    o.json = lidos.Tem(L"--json");
    // Compares the values, which is enough because the empty file name and the empty --host have
    // both been refused above.
    if (!o.sIni.empty() && !o.sHost.empty())
        return UsoErrado(L"use um arquivo de configuração ou --host, não os dois");
    if (lidos.Tem(L"--programa")) {
        // Refused both with a configuration file and with no source at all, since the name is then
        // read from the FILE key and this option would have no effect.
        if (o.sHost.empty()) return UsoErrado(L"--programa vale com --host; no arquivo, é a chave FILE");
        o.sPrograma = lidos.Valor(L"--programa");
        if (const std::wstring sMotivo = publicar::MotivoPrograma(o.sPrograma); !sMotivo.empty())
            return UsoErrado(sMotivo);
    }
    return publicar::Diagnosticar(o);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Comes before the rest because it settles where DLLs are searched for, and starting COM below
    // can load some.
    BuscarDllsSoNoSistema();
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    // The help goes out in full, yet the result is still a usage error with code 2, so a script
    // that forgot the command does not take it for success.
    if (args.empty()) {
        publicar::Escrever(kAjuda);
        return UsoErrado(L"falta o comando: publicar ou verificar");
    }
    // Answers "--help" and "publicar --help" before COM is started. With more arguments, a later
    // help request is left to the command's own parser.
    if (publicar::PedidoDeAjuda(args[0]) || (args.size() == 2 && publicar::PedidoDeAjuda(args[1]))) {
        publicar::Escrever(kAjuda);
        return kSucesso;
    }
    try {
        if (args[0] == L"--version") {
            if (args.size() > 1) return UsoErrado(L"--version não leva argumentos: " + args[1]);
            publicar::Escrever(NomeEVersao());
            return kSucesso;
        }
        if (args[0] == L"publicar" || args[0] == L"verificar" || args[0] == L"renovar") {
            // COM for the transfers and the signature check; no windows here.
            const ComEscopo com;
            // Throws when COM could not be started, so the command does not run and the handler
            // below returns 1.
            VerificarHr(com.Resultado(), L"iniciar o COM");
            // The last branch needs no test of its own, as the condition above lets just these
            // three names through. A new command must be added to both, or it would run as
            // verificar. The command finishes before com is destroyed at the end of the block.
            return args[0] == L"publicar"  ? ComandoPublicar(args)
                   : args[0] == L"renovar" ? ComandoRenovar(args)
                                           : ComandoVerificar(args);
        }
        if (!args[0].empty() && args[0].front() == L'-') {
            // Cuts off an attached value: "--pasta=C:\x" becomes "--pasta". Without "=", find
            // returns npos and substr keeps the whole text.
            const std::wstring sNome = args[0].substr(0, args[0].find(L'='));
            // These are real options in the wrong place, so the message asks for the command
            // instead of calling them unknown. Keep the list in step with the option tables of the
            // three commands.
            for (const wchar_t* sOpcao :
                 {L"--versao", L"--pasta", L"--url", L"--programa", L"--substituir", L"--simular", L"--json",
                  L"--host", L"--certificado", L"--certificado-loja", L"--validade"}) {
                if (sNome == sOpcao)
                    return UsoErrado(L"falta o comando (publicar, renovar ou verificar) antes de " + sNome);
            }
            // Suggests just the two options that can stand in the first position.
            return UsoErrado(L"opção desconhecida: " + sNome +
                             publicar::Sugestao(sNome, {L"--help", L"--version"}));
        }
        // An empty first argument also ends here, as it matches no command and has no leading
        // dash.
        return UsoErrado(L"comando desconhecido: " + args[0] + publicar::Sugestao(args[0], kComandos));
    } catch (...) {
        // Reads the exception being handled, so it has to be called inside the catch block.
        const std::wstring sMotivo = MensagemDaExcecaoAtual();
        // The reason is written twice: as a failed step among the tool's normal lines and on the
        // error output, as the help promises for exit codes other than 0.
        publicar::EscreverPasso(false, L"Erro", sMotivo);
        publicar::EscreverErro(L"ZVRPublicar: " + sMotivo);
        return kProblema;
    }
}
