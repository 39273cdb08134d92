// Whose installers are started: the signer's name against the list of publishers fixed at
// build time. Portable: the decision takes the list, so it is tested with any list natively.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plataforma {

// Whether the certificate that signed names one of the accepted publishers: exactly one
// subject common name (a subject with two names no one), spelled exactly as listed.
bool EditorAceito(const std::vector<std::wstring>& nomesComuns, std::span<const std::wstring_view> aceitos);

// The list as one text for messages: "ZVR Sistemas" or "A", "B", each in quotes.
std::wstring DescreverEditores(std::span<const std::wstring_view> aceitos);

}  // namespace plataforma
