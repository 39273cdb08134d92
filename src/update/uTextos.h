// Every text the update check shows the user, in one place. Portable: no Windows here. A text
// with values is one literal whose '%' the values fill, in order (Preencher): a search for what
// the user read finds the whole sentence here. The catalogue of a check's ends (uDesfechos)
// names each box's text by its literal.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace uTextos {

// No settings file in the base folder.
extern const wchar_t kSemConfiguracao[];
// The version file could not be fetched.
extern const wchar_t kSemConexao[];
// The server's version cannot name a local installer: path characters, or too long.
extern const wchar_t kVersaoInvalida[];
extern const wchar_t kVersaoLonga[];
// The program's name of the settings (FILE) makes the path of a file in sPasta too long.
std::wstring ProgramaLongoDemais(std::wstring sPasta);
// The downloaded installer is not signed by a trusted publisher.
extern const wchar_t kSemAssinatura[];
// The downloaded installer is signed by the publisher, but its certificate table holds
// bytes the signature does not cover.
extern const wchar_t kBytesForaDaAssinatura[];
// The certificate that signed the downloaded installer was revoked by its authority.
extern const wchar_t kCertificadoRevogado[];
// The downloaded installer is signed, but by someone else than the publisher (sAssinante).
std::wstring EditorNaoAceito(std::wstring_view sAssinante);
// The downloaded installer's version resource (sDoInstalador) is not the version offered.
std::wstring VersaoDiferente(std::wstring_view sOferecida, std::wstring_view sDoInstalador);
// The server's download location is not an http:// or https:// address.
extern const wchar_t kLocalInvalido[];
// The verified installer could not be started; it stays at sCaminho.
std::wstring InstaladorNaoIniciado(std::wstring_view sCaminho);
// The installer could not be downloaded.
extern const wchar_t kInstaladorNaoBaixado[];
// The version file: no signature where one is required, one that is not valid, one by
// another publisher, one expired (with its date; and, when the server's clock and this
// computer's differ by more than a day, both), one of another program.
extern const wchar_t kVersaoSemAssinatura[];
extern const wchar_t kVersaoAssinaturaInvalida[];
std::wstring VersaoDeOutroEditor(std::wstring_view sAssinante);
std::wstring VersaoExpirada(std::wstring_view sExpira, std::wstring_view sAgora, std::wstring_view sServidor);
std::wstring VersaoDeOutroPrograma(std::wstring_view sArquivo);
// The downloaded installer is not the one whose SHA-256 the signed version file names.
extern const wchar_t kInstaladorNaoEOAssinado[];
// Either transfer was answered by a web page where a file was expected (a network that
// wants the user to sign in through the browser), or by the network's proxy asking for a
// password.
extern const wchar_t kPaginaDaRede[];
extern const wchar_t kProxyPedeSenha[];
// A check failed on a date: this computer's date and time (sAgora) may be wrong; sServidor,
// when not empty, is the update server's, which disagrees.
std::wstring RelogioErrado(std::wstring_view sAgora, std::wstring_view sServidor);
// The download window's line under the bar (see uAndamento), written as its parts come:
// each '%' of sModelo takes the next of the parts, a number, a size (Tamanho) or a text.
// A text part is only seen, not copied: it must outlive the call it is passed to.
struct Parte {
    enum class Tipo : unsigned char { Numero, Bytes, Texto };
    Tipo tipo;
    std::uint64_t n;      // the number or the size
    std::wstring_view s;  // the text
};
inline Parte Numero(std::uint64_t n) {
    return {Parte::Tipo::Numero, n, {}};
}
inline Parte Bytes(std::uint64_t n) {
    return {Parte::Tipo::Bytes, n, {}};
}
inline Parte Texto(std::wstring_view s) {
    return {Parte::Tipo::Texto, 0, s};
}
void Compor(std::wstring& s, const wchar_t* sModelo, std::initializer_list<Parte> partes = {});
// A text whose values fill the '%' of its one literal, as Compor.
std::wstring Preencher(const wchar_t* sModelo, std::initializer_list<Parte> partes);
// Its texts: the parts joined by " · "; the bytes of the whole ("12,3 MB de 45,6 MB", or
// the bytes alone when the total is unknown); the speed ("1,2 MB/s"); the time left
// ("cerca de 28 s restantes", then minutes, then hours and minutes); no data for a while;
// the wait before another try, counted down; a file another program holds; the signature.
extern const wchar_t kSeparador[];
extern const wchar_t kConectando[];
extern const wchar_t kCalculando[];
extern const wchar_t kConferindoAssinatura[];
void BytesDeTotal(std::wstring& s, std::uint64_t bytes, std::uint64_t total);
void Velocidade(std::wstring& s, std::uint64_t bytesPorSegundo);
void TempoRestante(std::wstring& s, std::uint64_t segundos);
void SemDadosHa(std::wstring& s, std::uint64_t segundos);
// The waits, with their seconds left as their first part: before another try (then the try
// and the tries, as numbers), for a file another program holds (then its name, as a text).
extern const wchar_t kEsperaNovaTentativa[];
extern const wchar_t kEsperaArquivoEmUso[];

// The question put to the user before an update, with its two pairs of carriage returns.
std::wstring TextoPergunta(std::wstring_view sVersao);

// The updates folder sPasta cannot be made or used.
std::wstring PastaInutilizavel(std::wstring sPasta);

// The updates folder sPasta is a link to somewhere else: refused, nothing downloaded.
std::wstring PastaComEnlace(std::wstring sPasta);
// After an updates folder's name, in the log and the doctor: why it is not the program's own.
std::wstring PastaAlheia(bool donoAlheio);
// The box when the installer's own folder to start from cannot be made.
std::wstring SemPastaDeInicio(std::wstring_view sTextoDoSistema);
// The checked installer's name no longer leads to the file that was checked: not started.
extern const wchar_t kInstaladorForaDoLugar[];

// Another copy of the program is checking or downloading on this computer (perhaps in
// another user's session).
extern const wchar_t kOutraVerificacaoEmAndamento[];

// A check failed on this computer rather than on the network. The drive of sPasta has too
// little room: necessarios bytes were announced and livres are free (necessarios 0: it
// filled up during the download, the need unknown).
std::wstring DiscoCheio(std::wstring sPasta, std::uint64_t necessarios, std::uint64_t livres);
// Another program holds sArquivo.
std::wstring ArquivoEmUso(std::wstring_view sArquivo);
// This account may not write sCaminho.
std::wstring AcessoNegado(std::wstring_view sCaminho);
// Writing sArquivo failed for another reason of this computer, in the system's words.
std::wstring GravacaoFalhou(std::wstring_view sArquivo, std::wstring_view sTextoDoSistema);
// A size for people, the one every text uses: "512 bytes", "850 KB", "12,4 MB", "3,1 GB"
// (of 1024), rounded down to the unit shown: never more than there is.
std::wstring Tamanho(std::uint64_t bytes);

// The literals of the texts above that take values, for the catalogue of a check's ends.
extern const wchar_t kProgramaLongoDemais[];
extern const wchar_t kEditorNaoAceito[];
extern const wchar_t kVersaoDiferente[];
extern const wchar_t kSemPastaDeInicio[];
extern const wchar_t kInstaladorNaoIniciado[];
extern const wchar_t kVersaoDeOutroEditor[];
extern const wchar_t kVersaoExpirada[];
extern const wchar_t kVersaoExpiradaNoRelogio[];
extern const wchar_t kVersaoDeOutroPrograma[];
// The update server (its name and port, never a password) asks for a user and password the
// settings do not give, refused those they give, or refuses access.
extern const wchar_t kServidorPedeSenha[];
extern const wchar_t kServidorRecusouSenha[];
extern const wchar_t kServidorRecusouAcesso[];
extern const wchar_t kRelogioErrado[];
extern const wchar_t kRelogioErradoNoServidor[];
extern const wchar_t kPastaInutilizavel[];
extern const wchar_t kPastaComEnlace[];
extern const wchar_t kDiscoCheio[];
extern const wchar_t kDiscoEncheu[];
extern const wchar_t kArquivoEmUso[];
extern const wchar_t kAcessoNegado[];
extern const wchar_t kGravacaoFalhou[];
extern const wchar_t kPergunta[];

}  // namespace uTextos
