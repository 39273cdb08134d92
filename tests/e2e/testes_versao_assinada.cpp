// The signed version file, end to end: lines after the two signed by the publisher with
// openssl (as a publisher may sign them), checked by the client before the question (its
// signature, its expiry, its own name) and, after the download, the installer's SHA-256.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>

#include "e2e/Cenario.h"
#include "support/Ambiente.h"
#include "support/ServidorTeste.h"

namespace teste {
namespace {

// Runs the real client and the publisher's console program against a test server and checks the
// boxes, logs, exit codes and files they leave. Most tests build the version file's lines with
// Linhas, have openssl sign them in Assinar, sometimes alter the result, and serve it; then
// Atualiza or RecusadoAntesDaPergunta drives the client to one of its two outcomes. The later
// tests let the publisher write the file itself, and the client then reads it from the served
// folder. The file must be on the server before Iniciar starts the client. The box texts below are
// compared with what the user sees, so a reworded message must change here too.
const std::wstring kVersaoInvalida =
    L"A assinatura digital do arquivo de versão do servidor de atualização não é válida e, por segurança, "
    L"nenhuma atualização foi oferecida. Entre em contato com o suporte técnico.";
const std::wstring kVersaoSemAssinatura =
    L"O arquivo de versão do servidor de atualização não tem a assinatura digital do editor do Sistema e, por "
    L"segurança, nenhuma atualização foi oferecida. Entre em contato com o suporte técnico.";
const std::wstring kInstaladorNaoEOAssinado =
    L"O instalador baixado não é o que o editor do Sistema indicou no arquivo de versão assinado e, por segurança, "
    L"foi apagado sem ser executado. Entre em contato com o suporte técnico.";
const std::wstring kOutroEditor =
    L"O arquivo de versão do servidor de atualização foi assinado por \"Outra Empresa Ltda\", que não é o editor "
    L"do Sistema, e por segurança nenhuma atualização foi oferecida. Entre em contato com o suporte técnico.";
const std::wstring kExpirada =
    L"O arquivo de versão do servidor de atualização expirou em 2020-01-01 00:00:00 UTC e, por segurança, "
    L"nenhuma atualização foi oferecida. Entre em contato com o suporte técnico.";
const std::wstring kOutroPrograma =
    L"O arquivo de versão do servidor de atualização é de outro programa (\"outro.ver\") e, por segurança, "
    L"nenhuma atualização foi oferecida. Entre em contato com o suporte técnico.";

// A Windows path of the Unix root (Z:\...) as the Unix side names it.
std::string CaminhoUnix(const std::wstring& s) {
    // Drops the drive: "Z:\tmp\a.txt" becomes "/tmp/a.txt" once the loop below has turned the
    // slashes. A path with no colon in second place keeps all its characters but the backslashes.
    std::string r = Utf8(s.size() > 2 && s[1] == L':' ? s.substr(2) : s);
    for (char& c : r)
        if (c == '\\') c = '/';
    return r;
}

// Lower-case hexadecimal, 64 digits for the 32 bytes of the digest. Throws if Windows cannot
// compute it, so a test never compares with a half-filled buffer.
std::string Sha256Hex(const std::string& bytes) {
    BYTE d[32];
    DWORD n = sizeof d;
    if (!::CryptHashCertificate(0, CALG_SHA_256, 0, reinterpret_cast<const BYTE*>(bytes.data()),
                                static_cast<DWORD>(bytes.size()), d, &n))
        throw std::runtime_error("CryptHashCertificate");
    std::string s;
    // Two digits and the terminator. The zero padding in "%02x" matters: byte 0x0a must give "0a",
    // or the text would come out shorter than 64 digits.
    char b[3];
    for (BYTE c : d) {
        std::snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

// The callers put the backslash before the file name themselves.
std::wstring PastaInstaladores() {
    return CaminhoWindows(Variavel(L"ZVR_INSTALADORES"));
}

// The lines signed by openssl with one of the test certificates (a detached CMS, signed
// attributes, the signer's certificate inside), as ASSINATURA= after them. openssl is a Unix
// program: wine starts it from CreateProcess, but gives no handle to wait on, so its output
// is awaited on disk, renamed there whole.
std::string Assinar(const std::string& linhas, const char* sCertificado = "editor",
                    const char* sResumo = "sha256") {
    // The process id and this counter give each call its own file names. The wait below takes the
    // mere existence of the output as success, so a name used before could hand back an older
    // signature.
    static unsigned n = 0;
    const std::wstring sNome =
        L"\\versao-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++n);
    const std::wstring sEntrada = PastaInstaladores() + sNome + L".txt",
                       sSaida = PastaInstaladores() + sNome + L".b64";
    // These exact bytes are what gets signed, and the same text opens the returned file. With
    // -binary openssl leaves the line ends as they are; any conversion on either side would make
    // the digest differ.
    EscreverArquivo(sEntrada, linhas);
    const std::string sChaves = CaminhoUnix(PastaInstaladores()) + "/chaves/";
    // base64 -w0 keeps the signature on one line, as ASSINATURA= needs. A pipe's status is that of
    // its last command, so when openssl fails the mv still runs and leaves an empty file: the wait
    // ends at once and the check for an empty signature reports it.
    const std::string sComando = "openssl cms -sign -binary -md " + std::string(sResumo) + " -in " +
                                 CaminhoUnix(sEntrada) + " -signer " + sChaves + sCertificado +
                                 ".pem -inkey " + sChaves + sCertificado +
                                 ".key -outform DER | base64 -w0 >" + CaminhoUnix(sSaida) + ".tmp && mv " +
                                 CaminhoUnix(sSaida) + ".tmp " + CaminhoUnix(sSaida);
    // The command goes inside double quotes and its paths are not quoted, so they must hold no
    // spaces, quotes or characters special to the shell. Widening char by char is right for ASCII
    // only.
    std::wstring sLinha = L"/bin/sh -c \"" + std::wstring(sComando.begin(), sComando.end()) + L"\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, hence data() of a string that is not const.
    if (!::CreateProcessW(L"Z:\\bin\\sh", sLinha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &inicio, &info))
        throw std::runtime_error("iniciar /bin/sh: erro " + std::to_string(::GetLastError()));
    if (info.hThread != nullptr) ::CloseHandle(info.hThread);
    if (info.hProcess != nullptr) ::CloseHandle(info.hProcess);
    // At most 600 waits of 50 ms, about 30 seconds. The final name appears only through mv, so
    // once it exists the content is complete.
    for (int i = 0; i < 600 && ::GetFileAttributesW(sSaida.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        ::Sleep(50);
    const std::string sAssinatura = LerArquivo(sSaida);
    ::DeleteFileW(sEntrada.c_str());
    ::DeleteFileW(sSaida.c_str());
    if (sAssinatura.empty()) throw std::runtime_error("openssl não assinou " + Utf8(sEntrada));
    // The signature covers the lines before it and not its own line. Those lines must end in a
    // line break, or ASSINATURA= would be glued to the last of them.
    return linhas + "ASSINATURA=" + sAssinatura + "\r\n";
}

// The lines after the two, for the installer of this variant (its SHA-256).
std::string Linhas(const std::wstring& sVariante, const std::string& sExpira = "2099-01-01T00:00:00Z",
                   const std::string& sArquivo = "quarvo.ver") {
    // The digest is taken from the variant on disk, not from what the server hands out, so a test
    // can sign for one installer and serve another.
    return ArquivoVersao("2.5.1") + "EXPIRA=" + sExpira +
           "\r\nSHA256=" + Sha256Hex(LerArquivo(PastaInstaladores() + L"\\" + sVariante + L".exe")) +
           "\r\nARQUIVO=" + sArquivo + "\r\n";
}

// Changes the first occurrence only. If the text is not there, replace gets npos and throws
// std::out_of_range, so a test cannot go on with a file it failed to alter.
std::string Trocar(std::string s, const std::string& de, const std::string& para) {
    return s.replace(s.find(de), de.size(), para);
}

// Adds to Cenario the two outcomes the tests share and the switch to the program that demands a
// signature. The switch changes an environment variable of the whole test process, so it is undone
// after each test.
class VersaoAssinada : public Cenario {
protected:
    void TearDown() override {
        // Empty means the test never switched programs and there is nothing to restore. TearDown
        // also runs after a failed test, so the next one starts with the usual program.
        if (!sExe_.empty()) ::SetEnvironmentVariableW(L"ZVR_EXE", sExe_.c_str());
    }
    // The program built with the signature required, beside these tests.
    void ComAssinaturaExigida() {
        // Saved before it is replaced. Call this once per test at most: a second call would save
        // the replacement, and TearDown would restore that.
        sExe_ = Variavel(L"ZVR_EXE");
        wchar_t sProprio[MAX_PATH] = L"";
        std::wstring sPasta(sProprio, ::GetModuleFileNameW(nullptr, sProprio, MAX_PATH));
        // Keeps the last backslash, so the program's name can be appended directly:
        // "Z:\t\testes.exe" leaves "Z:\t\".
        sPasta.resize(sPasta.find_last_of(L'\\') + 1);
        ::SetEnvironmentVariableW(L"ZVR_EXE", (sPasta + L"ZVRUpdateExigente.exe").c_str());
    }
    // The update goes through: the installer started.
    void Atualiza() {
        // The same variant whose digest Linhas(L"assinado") writes, so the check after the
        // download matches.
        InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
        Iniciar();
        Responder(PerguntaFeita(), IDYES);
        EsperarFimComSaidaZero(20000);
        // A failed ASSERT leaves only this helper; the checks that follow the call in the test
        // still run.
        ASSERT_EQ(EsperarInstalador().size(), 1u) << Log();
    }
    // Refused with this box before the question, nothing downloaded.
    void RecusadoAntesDaPergunta(const std::wstring& sErro) {
        // Served although it must not be fetched: a client that went on would find it, and the
        // count of requests below would show it.
        InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
        Iniciar();
        Verificar();
        CaixaDeAviso(L"Erro...", sErro, L"erro", 20000);
        // No other box may follow the error, the update question included.
        EXPECT_TRUE(SemCaixa(400));
        EXPECT_EQ(Pedidos().size(), 1u) << "nada além do arquivo de versão";
        EXPECT_TRUE(Contem(Log(), "Fim da verificação: arquivo de versão ")) << Log();
        FecharPrincipal();
    }

private:
    std::wstring sExe_;
};

TEST_F(VersaoAssinada, GenuinaAtualiza) {
    ServidorComVersao(Assinar(Linhas(L"assinado")));
    Atualiza();
    EXPECT_TRUE(Contem(Log(), "Assinatura do arquivo de versão: válida")) << Log();
    EXPECT_TRUE(Contem(Log(), ", o do arquivo de versão assinado")) << Log();
    EXPECT_TRUE(Contem(Log(), "resumos calculados durante o download")) << Log();
}

TEST_F(VersaoAssinada, Linha2AlteradaDepoisDeAssinadaERecusada) {
    // Only the version changes after signing; the signature line stays as openssl made it, so it
    // no longer fits the content.
    ServidorComVersao(Trocar(Assinar(Linhas(L"assinado")), "VERSAO=2.5.1", "VERSAO=2.5.2"));
    RecusadoAntesDaPergunta(kVersaoInvalida);
    EXPECT_TRUE(Contem(Log(), "o resumo assinado não é o do conteúdo")) << Log();
}

TEST_F(VersaoAssinada, DeOutroAssinanteERecusada) {
    // The signature itself matches its lines here; the refusal rests on who signed.
    ServidorComVersao(Assinar(Linhas(L"assinado"), "outra"));
    RecusadoAntesDaPergunta(kOutroEditor);
}

TEST_F(VersaoAssinada, ExpiradaERecusada) {
    // The past date is among the signed lines, so the signature is valid and the box must speak of
    // the expiry.
    ServidorComVersao(Assinar(Linhas(L"assinado", "2020-01-01T00:00:00Z")));
    RecusadoAntesDaPergunta(kExpirada);
    EXPECT_TRUE(Contem(Log(), "recusada: expirou em 2020-01-01 00:00:00 UTC")) << Log();
}

TEST_F(VersaoAssinada, DeOutroProgramaERecusada) {
    ServidorComVersao(Assinar(Linhas(L"assinado", "2099-01-01T00:00:00Z", "outro.ver")));
    RecusadoAntesDaPergunta(kOutroPrograma);
}

TEST_F(VersaoAssinada, Sha1ERecusada) {
    ServidorComVersao(Assinar(Linhas(L"assinado"), "editor", "sha1"));
    RecusadoAntesDaPergunta(kVersaoInvalida);
    // The box is the same as for an altered file, so the log is what tells the two refusals apart.
    EXPECT_TRUE(Contem(Log(), "algoritmo fraco")) << Log();
}

// A genuine installer of the publisher, but not the one the signed file names: refused
// after the download, deleted, not started.
TEST_F(VersaoAssinada, InstaladorDiferenteDoAssinadoEApagado) {
    // The signed digest is that of "renovado" while the server hands out "assinado", so the two
    // cannot match.
    ServidorComVersao(Assinar(Linhas(L"renovado")));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    CaixaDeAviso(L"Erro...", kInstaladorNaoEOAssinado, L"erro", 20000);
    EsperarFimComSaidaZero();
    EXPECT_TRUE(Instaladores().empty());
    ::Sleep(300);
    // Looked at after a pause, so that an installer started late would still be seen.
    EXPECT_TRUE(InstaladoresIniciados().empty());
    EXPECT_TRUE(Contem(Log(), "não o ")) << Log();
}

TEST_F(VersaoAssinada, SemAssinaturaAtualizaQuandoNaoExigida) {
    ServidorComVersao(ArquivoVersao("2.5.1"));
    Atualiza();
    EXPECT_TRUE(Contem(Log(), "Arquivo de versão sem assinatura: aceito")) << Log();
}

TEST_F(VersaoAssinada, SemAssinaturaRecusadaQuandoExigida) {
    ComAssinaturaExigida();
    ServidorComVersao(ArquivoVersao("2.5.1"));
    RecusadoAntesDaPergunta(kVersaoSemAssinatura);
}

TEST_F(VersaoAssinada, GenuinaAtualizaQuandoExigida) {
    ComAssinaturaExigida();
    // The counterpart of the refusal above: the demanding program must still accept a genuine
    // file.
    ServidorComVersao(Assinar(Linhas(L"assinado")));
    Atualiza();
}

}  // namespace
}  // namespace teste

namespace teste {
namespace {

// The doctor judges the signature as the client does and says who signed and until when.
TEST_F(VersaoAssinada, DoutorMostraOAssinanteEAExpiracao) {
    ServidorComVersao(Assinar(Linhas(L"assinado")));
    InstaladorNoServidor("zvr/quarvo_2_5_1.exe", L"assinado");
    const SaidaConsole s = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", W(Url() + "/zvr")});
    EXPECT_EQ(s.codigo, 0u) << s.sTexto;
    EXPECT_TRUE(Contem(s.sTexto,
                       "✓ Assinatura do arquivo de versão: válida, assinante \"ZVR Sistemas\", expira em "
                       "2099-01-01 00:00:00 UTC"))
        << s.sTexto;
    EXPECT_TRUE(Contem(s.sTexto, "✓ SHA-256 do instalador: ")) << s.sTexto;
    // The JSON keeps the date as written in the file, while the text output shows it with a space
    // and UTC.
    const SaidaConsole json =
        ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", W(Url() + "/zvr"), L"--json"});
    EXPECT_TRUE(Contem(json.sTexto, "\"assinatura_versao\"")) << json.sTexto;
    EXPECT_TRUE(Contem(json.sTexto, "\"2099-01-01T00:00:00Z\"")) << json.sTexto;
}

TEST_F(VersaoAssinada, DoutorFalhaComALinha2AlteradaDepoisDeAssinada) {
    ServidorComVersao(Trocar(Assinar(Linhas(L"assinado")), "VERSAO=2.5.1", "VERSAO=2.5.2"));
    const SaidaConsole s = ExecutarConsole(L"ZVR_PUBLICAR", {L"verificar", L"--host", W(Url() + "/zvr")});
    EXPECT_EQ(s.codigo, 1u) << s.sTexto;
    EXPECT_TRUE(Contem(s.sTexto, "✗ Assinatura do arquivo de versão: recusada: a assinatura não confere"))
        << s.sTexto;
}

}  // namespace
}  // namespace teste

namespace teste {
namespace {

// The publisher signs with a PFX (its password in the environment), and the client updates
// from what it wrote.
TEST_F(VersaoAssinada, PublicarComCertificadoEOClienteAtualiza) {
    const std::wstring sSenha = L"senha-de-teste";
    ::SetEnvironmentVariableW(L"ZVR_SENHA_PFX", sSenha.c_str());
    const SaidaConsole s = ExecutarConsole(
        L"ZVR_PUBLICAR", {L"publicar", PastaInstaladores() + L"\\assinado.exe", L"--versao", L"2.5.1",
                          L"--pasta", PastaWww() + L"zvr", L"--url", W(Url() + "/zvr"), L"--certificado",
                          PastaInstaladores() + L"\\editor.pfx", L"--validade", L"10"});
    ::SetEnvironmentVariableW(L"ZVR_SENHA_PFX", nullptr);
    // ASSERT, because everything below reads the file this command should have written.
    ASSERT_EQ(s.codigo, 0u) << s.sTexto << s.sErro;
    EXPECT_TRUE(
        Contem(s.sTexto, "✓ Assinatura do arquivo de versão: assinado por \"ZVR Sistemas\", expira em "))
        << s.sTexto;
    EXPECT_TRUE(Contem(s.sTexto, " (10 dias)")) << s.sTexto;
    EXPECT_FALSE(Contem(s.sTexto + s.sErro, Utf8(sSenha))) << "a senha nunca é escrita";
    const std::string sArquivo = LerArquivo(PastaWww() + L"zvr\\quarvo.ver");
    // One text checks both the order and the line ends: ARQUIVO is the last signed line, directly
    // before the signature.
    EXPECT_TRUE(Contem(sArquivo, "\r\nARQUIVO=quarvo.ver\r\nASSINATURA=")) << sArquivo;
    EXPECT_TRUE(
        Contem(sArquivo, "\r\nSHA256=" + Sha256Hex(LerArquivo(PastaInstaladores() + L"\\assinado.exe"))))
        << sArquivo;

    // HOST points at the folder the publisher wrote to, so the client reads the published file
    // itself and not one built by Assinar.
    NaBase(L"update.ini", Ini({{"HOST", Url() + "/zvr"}, {"FILE", "Quarvo.exe"}}));
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    EsperarFimComSaidaZero(20000);
    ASSERT_EQ(EsperarInstalador().size(), 1u) << Log();
    EXPECT_TRUE(Contem(Log(), "Assinatura do arquivo de versão: válida")) << Log();
}

TEST_F(VersaoAssinada, PublicarSemASenhaNaoPublica) {
    ::SetEnvironmentVariableW(L"ZVR_SENHA_PFX", nullptr);
    // A folder of its own, so a file published to "zvr" cannot disturb the check that none was
    // written.
    const SaidaConsole s = ExecutarConsole(
        L"ZVR_PUBLICAR", {L"publicar", PastaInstaladores() + L"\\assinado.exe", L"--versao", L"2.5.1",
                          L"--pasta", PastaWww() + L"zvr-sem-senha", L"--url", W(Url() + "/zvr"),
                          L"--certificado", PastaInstaladores() + L"\\editor.pfx"});
    EXPECT_EQ(s.codigo, 1u) << s.sTexto;
    EXPECT_TRUE(Contem(s.sErro, "ZVR_SENHA_PFX")) << s.sErro;
    EXPECT_EQ(::GetFileAttributesW((PastaWww() + L"zvr-sem-senha\\quarvo.ver").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace teste

namespace teste {
namespace {

// renovar: the same two lines and installer, a new expiry, and the client still updates.
TEST_F(VersaoAssinada, RenovarTrocaSoAExpiracao) {
    ::SetEnvironmentVariableW(L"ZVR_SENHA_PFX", L"senha-de-teste");
    const std::wstring sPfx = PastaInstaladores() + L"\\editor.pfx";
    // One day here and 200 in the renewal, so the two expiry dates differ however quickly the
    // commands follow each other.
    const SaidaConsole publicado =
        ExecutarConsole(L"ZVR_PUBLICAR", {L"publicar", PastaInstaladores() + L"\\assinado.exe", L"--versao",
                                          L"2.5.1", L"--pasta", PastaWww() + L"zvr", L"--url",
                                          W(Url() + "/zvr"), L"--certificado", sPfx, L"--validade", L"1"});
    ASSERT_EQ(publicado.codigo, 0u) << publicado.sTexto << publicado.sErro;
    const std::string antes = LerArquivo(PastaWww() + L"zvr\\quarvo.ver");
    const SaidaConsole renovado = ExecutarConsole(
        L"ZVR_PUBLICAR",
        {L"renovar", L"--pasta", PastaWww() + L"zvr", L"--certificado", sPfx, L"--validade", L"200"});
    ::SetEnvironmentVariableW(L"ZVR_SENHA_PFX", nullptr);
    ASSERT_EQ(renovado.codigo, 0u) << renovado.sTexto << renovado.sErro;
    EXPECT_TRUE(Contem(renovado.sTexto, " (200 dias)")) << renovado.sTexto;
    const std::string depois = LerArquivo(PastaWww() + L"zvr\\quarvo.ver");
    // Everything up to and including the second line feed: "A\r\nB\r\nC" gives "A\r\nB\r\n". With
    // fewer than two line feeds npos + 1 wraps to 0 and the result is empty.
    const auto duasLinhas = [](const std::string& s) {
        return s.substr(0, s.find('\n', s.find('\n') + 1) + 1);
    };
    EXPECT_EQ(duasLinhas(depois), duasLinhas(antes));
    // From the label up to the carriage return, "EXPIRA=x\r\n" giving "EXPIRA=x"; empty when the
    // label is missing.
    const auto linha = [](const std::string& s, const char* sRotulo) {
        const size_t i = s.find(sRotulo);
        return i == std::string::npos ? std::string() : s.substr(i, s.find('\r', i) - i);
    };
    EXPECT_NE(linha(depois, "EXPIRA="), linha(antes, "EXPIRA=")) << depois;
    EXPECT_EQ(linha(depois, "SHA256="), linha(antes, "SHA256=")) << depois;

    NaBase(L"update.ini", Ini({{"HOST", Url() + "/zvr"}, {"FILE", "Quarvo.exe"}}));
    Iniciar();
    Responder(PerguntaFeita(), IDYES);
    EsperarFimComSaidaZero(20000);
    ASSERT_EQ(EsperarInstalador().size(), 1u) << Log();
}

}  // namespace
}  // namespace teste

namespace teste {
namespace {

// The server's clock and this computer's more than a day apart: the box of an expired file
// says that the computer's date may be wrong, and names both.
TEST_F(VersaoAssinada, ExpiradaComRelogiosDiferentesNomeiaAsDuasDatas) {
    const std::string corpo = Assinar(Linhas(L"assinado", "2020-01-01T00:00:00Z"));
    // The reply is written by hand to choose its Date header. Content-Length counts the bytes of
    // the signed body, so the body must be complete before the header is built.
    const ServidorTeste servidor(
        "HTTP/1.1 200 OK\r\nDate: Sun, 01 Jan 2045 00:00:00 GMT\r\nContent-Type: text/plain\r\n"
        "Content-Length: " +
        std::to_string(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
    NaBase(L"update.ini", Ini({{"HOST", servidor.Url() + "/zvr"}, {"FILE", "Quarvo.exe"}}));
    Iniciar();
    Verificar();
    // The box is read whole instead of compared with a constant, because it also names this
    // computer's date, which changes with each run.
    const CaixaMensagem caixa = Caixa(20000);
    EXPECT_EQ(caixa.sTitulo, L"Erro...");
    EXPECT_NE(caixa.sTexto.find(L"expirou em 2020-01-01 00:00:00 UTC"), std::wstring::npos)
        << Utf8(caixa.sTexto);
    EXPECT_NE(
        caixa.sTexto.find(L") difere da do servidor (2045-01-01 00:00:00 UTC) em mais de um dia: a data do "
                          L"computador pode estar errada."),
        std::wstring::npos)
        << Utf8(caixa.sTexto);
    EXPECT_EQ(caixa.sTexto.find(L"internet"), std::wstring::npos) << Utf8(caixa.sTexto);
    Responder(caixa, IDOK);
    FecharPrincipal();
}

}  // namespace
}  // namespace teste
