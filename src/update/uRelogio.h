// A check that failed on a date (a server's certificate, the installer's signature) may be
// this computer's clock: the box then shows the clock, and the server's when it disagrees.
#pragma once

#include <string>
#include <string_view>

namespace uRelogio {

// The box's text: this computer's date and time, which may be wrong; and, when sDataHttp (a
// server's Date header, empty when there is none) differs from the clock by more than a
// day, the server's date and time too, in this computer's time zone.
std::wstring TextoDoRelogio(std::wstring_view sDataHttp = {});

}  // namespace uRelogio
