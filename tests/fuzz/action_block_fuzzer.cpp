// Feeds arbitrary bytes to the server action blocks as a reply the control collected: the
// factory, then Parse. A block that parses is written, read back and must give the same data;
// nothing is executed.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <sitewalker/core/WebAction.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

std::string text_of(const CMemBuffer& buffer)
{
    return buffer.GetData() ? std::string(buffer.GetData(), std::size_t(buffer.GetLength()))
                            : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Only the bytes themselves, so that a read past them is seen.
    const std::unique_ptr<char[]> bytes(new char[size]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    const std::string_view reply(bytes.get(), size);
    const WebActionFactory factory;
    const std::unique_ptr<WebAction> action = factory.CreateFromReply(reply);
    if (!action || !action->Parse(reply))
        return 0;
    CMemBuffer written;
    (void)action->Write(written);
    const std::string again = text_of(written);
    const std::unique_ptr<WebAction> copy = factory.CreateFromReply(std::string_view(again));
    check(copy != nullptr, "a written block is a block");
    check(copy->Parse(again), "a written block parses");
    if (auto* notify = dynamic_cast<WebActionNotify*>(action.get())) {
        auto* other = dynamic_cast<WebActionNotify*>(copy.get());
        check(other && other->data == notify->data, "a notify block reads back equal");
    } else {
        auto* redirect = dynamic_cast<WebActionRedirect*>(action.get());
        auto* other = dynamic_cast<WebActionRedirect*>(copy.get());
        check(redirect && other, "a redirect stays a redirect");
        check(other->data.GetUrl() == redirect->data.GetUrl(), "the URL reads back equal");
        check(other->data.notify_type == redirect->data.notify_type, "the type reads back equal");
    }
    return 0;
}
