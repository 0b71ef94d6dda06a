#pragma once

#include <backend/TevoDispatchDriver.h>
#include <backend/TevoReleaseLink.h>

// The dispatch driver of release 5 of the server's interface.
class Tevo5Dispatch final : public TevoDispatchDriver
{
public:
    static constexpr TevoDispatchIds dispatch_ids = {
        /*timeout*/ 1, /*error_code*/ 2, /*return_value*/ 3, /*reply*/ 4,
        /*execute*/ 8, /*quit*/ 7};

    Tevo5Dispatch() : TevoDispatchDriver(dispatch_ids) {}
};

// The link to a release-5 server.
class Tevo5Link final : public TevoReleaseLink<Tevo5Dispatch>
{
};
