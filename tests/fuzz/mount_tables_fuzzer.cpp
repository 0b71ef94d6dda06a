// Feeds arbitrary bytes to the readers of the system's mount tables, which the shortcuts of the
// work bar are judged by: the input is a target path, the configured table (fstab form) and the
// table of what is mounted (/proc/self/mounts form), split at NULs.
//
// A target is never on an unmounted share when nothing is configured, nor when what is mounted
// is exactly what is configured; the answer does not depend on the order of the calls.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <backend/Shortcuts.h>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzz::check;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string target = fuzz::take_text(input);
    const std::string configured = fuzz::take_text(input);
    const std::string mounted(input);

    const bool unmounted = is_on_unmounted_share(target, configured, mounted);
    check(is_on_unmounted_share(target, configured, mounted) == unmounted,
          "the same tables give the same answer");
    check(!is_on_unmounted_share(target, "", mounted), "nothing configured, nothing unmounted");
    check(!is_on_unmounted_share(target, configured, configured),
          "a share mounted as configured is mounted");
    return 0;
}
