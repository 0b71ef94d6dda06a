#pragma once

#include <string>

// The notice a toolbar shows in place of its tree while its definition is on its way, and which
// says so when the definition could not be had. The control's widget layer implements it; the
// toolbar list owns the notices it asks its control for.
class ConnectingNotice
{
public:
    virtual ~ConnectingNotice() = default;

    virtual void SetText(const std::string& text) = 0;
    virtual void SetVisible(bool visible) = 0;
};
