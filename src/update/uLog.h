// The support log: C:\ZVR\Atualizacoes\ZVRUpdate.log, one UTF-8 line per step of a check,
// with date and time. The user's boxes stay short; the precise reason of a failure is
// here, for support. Kept small: past 1 MiB the file becomes ZVRUpdate.log.1 (one old
// file kept) and a new one starts.
#pragma once

#include <string>

namespace uLog {

inline constexpr unsigned long long kTamanhoMaximo = 1024 * 1024;

// The folder the log is written into, with its trailing "\".
void DefinirPasta(const std::wstring& sPasta);

// Appends one line. A log that cannot be written is skipped: it never stops an update.
void Registrar(const std::wstring& sTexto) noexcept;

}  // namespace uLog
