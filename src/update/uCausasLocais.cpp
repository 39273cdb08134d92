// The local causes and their texts.
#include "update/uCausasLocais.h"

#include "update/uTextos.h"

namespace uCausasLocais {

namespace {

// Windows' error codes (winerror.h), by name for the reader.
enum : std::uint32_t {
    kArquivoNaoEncontrado = 2,         // ERROR_FILE_NOT_FOUND
    kCaminhoNaoEncontrado = 3,         // ERROR_PATH_NOT_FOUND
    kAcessoNegado = 5,                 // ERROR_ACCESS_DENIED
    kUnidadeInvalida = 15,             // ERROR_INVALID_DRIVE
    kProtegidoContraGravacao = 19,     // ERROR_WRITE_PROTECT
    kNaoPronto = 21,                   // ERROR_NOT_READY
    kViolacaoDeCompartilhamento = 32,  // ERROR_SHARING_VIOLATION
    kViolacaoDeBloqueio = 33,          // ERROR_LOCK_VIOLATION
    kDiscoCheioNoHandle = 39,          // ERROR_HANDLE_DISK_FULL
    kDiscoCheio = 112,                 // ERROR_DISK_FULL
    kNomeInvalido = 123,               // ERROR_INVALID_NAME
    kCaminhoRuim = 161,                // ERROR_BAD_PATHNAME
    kNomeLongoDemais = 206,            // ERROR_FILENAME_EXCED_RANGE
    kNaoEPasta = 267,                  // ERROR_DIRECTORY
    kExclusaoPendente = 303,           // ERROR_DELETE_PENDING
    kArquivoMapeado = 1224,            // ERROR_USER_MAPPED_FILE
    kCotaExcedida = 1295,              // ERROR_DISK_QUOTA_EXCEEDED
};

// Keeps the trailing backslash, so L"C:\\ZVR\\a.exe" gives L"C:\\ZVR\\" and a file at a drive's
// root gives L"C:\\" rather than L"C:", which Windows takes as that drive's current folder. A text
// with no backslash comes back whole.
std::wstring PastaDe(const std::wstring& sArquivo) {
    const size_t barra = sArquivo.find_last_of(L'\\');
    return barra == std::wstring::npos ? sArquivo : sArquivo.substr(0, barra + 1);
}

}  // namespace

// The one place where a system code gets its meaning: DesfechoDe and Texto both switch on this
// result, so a code moved here moves the row and the box's text together. For example, 1224 and 32
// both become EmUso. A code not listed, 0 included, becomes Outra.
Causa DoCodigo(std::uint32_t codigo) {
    switch (codigo) {
        case kDiscoCheio:
        case kDiscoCheioNoHandle:
        case kCotaExcedida:
            return Causa::DiscoCheio;
        case kViolacaoDeCompartilhamento:
        case kViolacaoDeBloqueio:
        case kArquivoMapeado:
        // A file marked for deletion keeps its name taken until the last handle to it closes, so
        // it counts as held by another program.
        case kExclusaoPendente:
            return Causa::EmUso;
        case kAcessoNegado:
        case kProtegidoContraGravacao:
            return Causa::AcessoNegado;
        case kArquivoNaoEncontrado:
        case kCaminhoNaoEncontrado:
        case kUnidadeInvalida:
        case kNaoPronto:
        case kNomeInvalido:
        case kCaminhoRuim:
        case kNomeLongoDemais:
        case kNaoEPasta:
            return Causa::Caminho;
        default:
            return Causa::Outra;
    }
}

// The cases must pair with those of Texto, or the row and the words would tell different causes.
// Without a default, a compiler that checks enum switches can point out a Causa added later; Outra
// leaves the switch for the general row.
uDesfechos::Desfecho DesfechoDe(const FalhaLocal& falha) {
    using uDesfechos::Desfecho;
    switch (DoCodigo(falha.codigo)) {
        case Causa::DiscoCheio:
            return Desfecho::DiscoCheio;
        case Causa::EmUso:
            return Desfecho::ArquivoEmUso;
        case Causa::AcessoNegado:
            return Desfecho::AcessoNegado;
        case Causa::Caminho:
            return Desfecho::CaminhoInutil;
        case Causa::Outra:
            break;
    }
    return Desfecho::GravacaoFalhou;
}

// A full disk or an unusable path is told of the folder, the other causes of the file itself. Only
// the last return uses sTextoDoSistema, since there the code alone gives the user no advice.
std::wstring Texto(const FalhaLocal& falha) {
    switch (DoCodigo(falha.codigo)) {
        case Causa::DiscoCheio:
            return uTextos::DiscoCheio(PastaDe(falha.sArquivo), falha.necessarios, falha.livres);
        case Causa::EmUso:
            return uTextos::ArquivoEmUso(falha.sArquivo);
        case Causa::AcessoNegado:
            return uTextos::AcessoNegado(falha.sArquivo);
        case Causa::Caminho:
            return uTextos::PastaInutilizavel(PastaDe(falha.sArquivo));
        case Causa::Outra:
            break;
    }
    return uTextos::GravacaoFalhou(falha.sArquivo, falha.sTextoDoSistema);
}

}  // namespace uCausasLocais
