#pragma once

#include <backend/TevoDispatchDriver.h>
#include <backend/TevoReleaseLink.h>

// The dispatch driver of release 4 of the server's interface.
class Tevo4Dispatch final : public TevoDispatchDriver
{
public:
    static constexpr TevoDispatchIds dispatch_ids = {
        /*timeout*/ 0, /*error_code*/ 3, /*return_value*/ 4, /*reply*/ 2,
        /*execute*/ 5, /*quit*/ 6};

    Tevo4Dispatch() : TevoDispatchDriver(dispatch_ids) {}
};

// The link to a release-4 server.
class Tevo4Link final : public TevoReleaseLink<Tevo4Dispatch>
{
};
