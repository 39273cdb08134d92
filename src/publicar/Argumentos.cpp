// Reading ZVRPublicar's command line.
#include "publicar/Argumentos.h"

#include "platform/sistema/Ascii.h"
#include "publicar/RegrasPublicacao.h"

namespace publicar {

namespace {

// Turns a command's argument list into options, positionals, a help flag or one error message, and
// quotes a single argument for the opposite direction. LerArgumentos walks the list once, looks
// each option name up among those the caller passes, and stops at the first mistake; for an
// unknown name it asks Sugestao for the nearest known one. Callers must look at sErro before using
// the rest, since what was read ahead of the mistake stays in the result.
const Opcao* Achar(const std::vector<Opcao>& conhecidas, std::wstring_view sNome) {
    for (const Opcao& o : conhecidas)
        if (o.sNome == sNome) return &o;
    return nullptr;
}

std::vector<std::wstring_view> Nomes(const std::vector<Opcao>& conhecidas) {
    std::vector<std::wstring_view> nomes;
    for (const Opcao& o : conhecidas) nomes.push_back(o.sNome);
    return nomes;
}

}  // namespace

bool Argumentos::Tem(std::wstring_view sNome) const {
    for (const auto& [sOpcao, sValor] : opcoes)
        if (sOpcao == sNome) return true;
    return false;
}

// A switch is stored with an empty value too, so only Tem tells it from an option that was not
// given.
std::wstring Argumentos::Valor(std::wstring_view sNome) const {
    for (const auto& [sOpcao, sValor] : opcoes)
        if (sOpcao == sNome) return sValor;
    return {};
}

bool PedidoDeAjuda(std::wstring_view s) {
    return s == L"--help" || s == L"-h" || s == L"/?" || s == L"ajuda" || s == L"--ajuda";
}

std::wstring Sugestao(std::wstring_view sDigitado, const std::vector<std::wstring_view>& candidatos) {
    const std::wstring sMinusculo = ascii::Minusculas(sDigitado);
    std::wstring_view sMelhor;
    std::size_t menor = 0;
    for (const std::wstring_view sCandidato : candidatos) {
        const std::size_t d = DistanciaEdicao(sMinusculo, sCandidato);
        if (sMelhor.empty() || d < menor) {
            sMelhor = sCandidato;
            menor = d;
        }
    }
    // A slip of a key or two; further off, a guess would mislead more than help.
    std::wstring_view sNucleo = sMelhor;
    while (!sNucleo.empty() && sNucleo.front() == L'-') sNucleo.remove_prefix(1);
    // Leading dashes don't count towards the length: --versao has a core of six letters and allows
    // two edits, --url has three and allows one.
    const std::size_t tolerancia = sNucleo.size() >= 6 ? 2 : 1;
    if (sMelhor.empty() || menor == 0 || menor > tolerancia) return {};
    return L"; você quis dizer " + std::wstring(sMelhor) + L"?";
}

Argumentos LerArgumentos(const std::vector<std::wstring>& args, std::size_t inicio,
                         const std::vector<Opcao>& conhecidas) {
    Argumentos lidos;
    bool soPosicionais = false;
    for (std::size_t i = inicio; i < args.size() && lidos.sErro.empty(); ++i) {
        const std::wstring& a = args[i];
        if (soPosicionais || a == L"-" || a.empty() || (a.front() != L'-' && a != L"/?")) {
            lidos.posicionais.push_back(a);
            continue;
        }
        if (a == L"--") {
            soPosicionais = true;
            continue;
        }
        // A bare ajuda never gets here: without a dash it was taken as a positional above. Reading
        // goes on after a help request, so a later mistake still sets sErro.
        if (PedidoDeAjuda(a)) {
            lidos.ajuda = true;
            continue;
        }
        // Split at the first = only, so --nome=a=b gives the value a=b. With a single dash the
        // whole argument is the name.
        const std::size_t igual = a.rfind(L"--", 0) == 0 ? a.find(L'=') : std::wstring::npos;
        const std::wstring sNome = a.substr(0, igual);
        const Opcao* opcao = Achar(conhecidas, sNome);
        if (opcao == nullptr) {
            lidos.sErro = L"opção desconhecida: " + sNome + Sugestao(sNome, Nomes(conhecidas));
            break;
        }
        if (lidos.Tem(sNome)) {
            lidos.sErro = sNome + L" aparece mais de uma vez";
            break;
        }
        std::wstring sValor;
        if (igual != std::wstring::npos) {
            if (!opcao->temValor) {
                lidos.sErro = sNome + L" não leva valor: " + a;
                break;
            }
            sValor = a.substr(igual + 1);
        } else if (opcao->temValor) {
            // The next argument, unless it is one of the options: then the value was left out.
            const bool falta = i + 1 >= args.size() ||
                               Achar(conhecidas, args[i + 1].substr(0, args[i + 1].find(L'='))) != nullptr;
            if (falta) {
                lidos.sErro = sNome + L" precisa de um valor";
                break;
            }
            // Moves i past the value, so the loop doesn't read it again as an argument. It may
            // start with a dash; one that matches a known option has to be given in the = form,
            // which makes no such check.
            sValor = args[++i];
        }
        lidos.opcoes.emplace_back(sNome, std::move(sValor));
    }
    return lidos;
}

std::wstring ArgumentoDeComando(std::wstring_view s) {
    if (!s.empty() && s.find_first_of(L" \t\"") == std::wstring_view::npos) return std::wstring(s);
    // Backslashes are literal unless a quote follows them: then each is doubled, and the
    // quote escaped; the closing quote counts too.
    std::wstring sCitado = L"\"";
    std::size_t barras = 0;
    for (const wchar_t c : s) {
        if (c == L'\\') {
            ++barras;
        } else {
            // The run's backslashes are already in sCitado, so adding barras + 1 doubles them and
            // escapes the quote: one backslash before a quote becomes three.
            if (c == L'"') sCitado.append(barras + 1, L'\\');
            barras = 0;
        }
        sCitado += c;
    }
    sCitado.append(barras, L'\\');
    return sCitado + L"\"";
}

}  // namespace publicar
