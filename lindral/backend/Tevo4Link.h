#pragma once

#include <backend/TevoReleaseLink.h>

// The dispatch ids of release 4 of the server's interface.
inline constexpr TevoDispatchIds tevo4_dispatch_ids = {
    /*timeout*/ 0, /*error_code*/ 3, /*return_value*/ 4,
    /*reply*/ 2,   /*execute*/ 5,    /*quit*/ 6};

// The dispatch driver of release 4.
using Tevo4Dispatch = TevoReleaseDispatch<tevo4_dispatch_ids>;

// The link to a release-4 server.
class Tevo4Link final : public TevoReleaseLink<Tevo4Dispatch>
{
};
