#pragma once

// How the two ends of an association depend on each other. Each value is read from the side of
// the anchor that asks; the numbers are stored and compared as they stand.
struct sDependency
{
    enum type {
        any = 0,        // any type: only as a query
        plain = 1,      // no dependency, the default
        dependant = 2,  // the other anchor depends on this one
        depends_on = 3, // this anchor depends on the other
        mutual = 4,     // each depends on the other
    };
};
