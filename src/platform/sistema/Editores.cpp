// The signer's name against the accepted publishers.
#include "platform/sistema/Editores.h"

namespace plataforma {

// Matches a signer's common names against a list of accepted publishers, and writes that list out
// for messages. The comparison is exact, case included, and an empty list accepts no one.
bool EditorAceito(const std::vector<std::wstring>& nomesComuns, std::span<const std::wstring_view> aceitos) {
    if (nomesComuns.size() != 1) return false;
    for (const std::wstring_view sAceito : aceitos)
        if (nomesComuns.front() == sAceito) return true;
    return false;
}

std::wstring DescreverEditores(std::span<const std::wstring_view> aceitos) {
    std::wstring s;
    for (const std::wstring_view sNome : aceitos) {
        if (!s.empty()) s += L", ";
        s += L"\"";
        s += sNome;
        s += L"\"";
    }
    return s;
}

}  // namespace plataforma
