#pragma once

#include <backend/TevoReleaseLink.h>

// The dispatch ids of release 5 of the server's interface.
inline constexpr TevoDispatchIds tevo5_dispatch_ids = {
    /*timeout*/ 1, /*error_code*/ 2, /*return_value*/ 3,
    /*reply*/ 4,   /*execute*/ 8,    /*quit*/ 7};

// The dispatch driver of release 5.
using Tevo5Dispatch = TevoReleaseDispatch<tevo5_dispatch_ids>;

// The link to a release-5 server.
class Tevo5Link final : public TevoReleaseLink<Tevo5Dispatch>
{
};
