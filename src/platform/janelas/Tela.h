// The screen's mouse pointer for the whole application: while it is busy, every window
// of ours shows the hourglass.
#pragma once

namespace plataforma {

enum class TCursor { crDefault, crHourGlass };

class TScreen {
public:
    TCursor Cursor() const noexcept { return cursor_; }
    void SetCursor(TCursor cursor);

private:
    TCursor cursor_ = TCursor::crDefault;
};

extern TScreen Screen;

}  // namespace plataforma
