// Web addresses as text: fit to show (the user and password masked) and fit to send (what
// lies beyond ASCII percent-encoded as UTF-8). Portable: no Windows here.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

// sTexto with the user and password of every address in it replaced by "***"
// ("https://usuario:senha@servidor/pasta" shows as "https://***@servidor/pasta"): what a
// log line, a box or the doctor's report may hold. An address's user and password run from
// its "://" to the last "@" before its path (a "/" or "\"); a "/" in a password is written
// "%2F", as in any URL.
std::wstring EnderecoParaMostrar(std::wstring_view sTexto);

// Whether the address names a user (and perhaps a password) before its server.
bool TemCredenciais(std::wstring_view sUrl);

// The server of an address with its port, without user, password or path
// ("https://u:s@servidor:8443/pasta" gives "servidor:8443").
std::wstring ServidorDe(std::wstring_view sUrl);

// The address as the web expects it on the wire: every character beyond ASCII as the
// percent-encoding of its UTF-8 bytes (an unpaired surrogate as U+FFFD's), and every space
// and control character too ("%20"), in the user, password, path, query and fragment; the
// server's name is left as it is, and so is everything else, a "%" already there included.
std::wstring EnderecoParaPedir(std::wstring_view sUrl);

}  // namespace plataforma
