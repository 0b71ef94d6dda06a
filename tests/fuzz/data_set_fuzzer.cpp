// Feeds arbitrary bytes to the data-set readers and the cursor descriptor as they arrive in a
// data block: a table record, a value list behind it, and the whole text as a cursor
// descriptor. Reads stay within the text; what reads is written and read again to the same.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <sitewalker/core/CursorDescriptor.h>
#include <sitewalker/core/DataSet.h>
#include <sitewalker/core/MemBuffer.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Aborts instead of returning an error, because the fuzzer only keeps an input as a finding when
// the process dies.
void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Writes the fields in the order ReadFrom takes them: table, field count, key names, record count.
// An absent name is written as an empty string, so the two are the same in this form.
std::string table_form(const TableRecord& record)
{
    std::string text;
    AppendCountedString(text, record.table.value_or(std::string()));
    AppendCountedString(text, std::to_string(record.field_count));
    for (const auto& field : record.key_fields)
        AppendCountedString(text, field.value_or(std::string()));
    AppendCountedString(text, std::to_string(record.record_count));
    return text;
}

// The count goes first, since the reader needs it to know how many values follow.
std::string value_form(const ValueList& values)
{
    std::string text;
    AppendCountedString(text, std::to_string(values.count));
    for (const auto& value : values.values)
        AppendCountedString(text, value.value_or(std::string()));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A heap copy of exactly the input's size lets the address sanitizer report a read even one
    // byte past the end. With size 0 the copy is skipped, as data may then be null.
    const std::unique_ptr<char[]> bytes(new char[size]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    const std::string_view text(bytes.get(), size);

    TableRecord record;
    // A negative result means no record was read; otherwise it is the number of bytes taken.
    const long table_taken = record.ReadFrom(text);
    check(table_taken <= static_cast<long>(size), "the table record reads within the text");
    std::string_view rest = text;
    if (table_taken >= 0) {
        check(record.key_fields.size() == std::size_t(record.field_count), "one name a field");
        (void)record.ToTaggedText();
        TableRecord again;
        const std::string form = table_form(record);
        // Equality with the full length also catches a reader that stops short of the last field.
        check(again.ReadFrom(form) == static_cast<long>(form.size()), "a written record reads");
        check(again.ToTaggedText() == record.ToTaggedText(), "a written record reads equal");
        // The list starts where the record ended: if 12 of 40 bytes were taken, it gets the other
        // 28. After a refused record it gets the whole text.
        rest.remove_prefix(static_cast<std::size_t>(table_taken));
    }

    ValueList values;
    const long values_taken = values.ReadFrom(rest);
    check(values_taken <= static_cast<long>(rest.size()), "the value list reads within the text");
    if (values_taken >= 0) {
        check(values.values.size() == std::size_t(values.count), "one value a count");
        const auto headed = values.ToHeadedText();
        ValueList again;
        const std::string form = value_form(values);
        check(again.ReadFrom(form) == static_cast<long>(form.size()), "a written list reads");
        check(again.ToHeadedText() == headed, "a written list reads equal");
    }

    CursorDescriptor descriptor;
    (void)descriptor.ReadTextWithComponent(text);
    // The read's result is ignored, so whatever state a refused text leaves must also survive
    // writing and reading.
    const std::string written = descriptor.WriteTextWithComponent();
    CursorDescriptor read;
    (void)read.ReadTextWithComponent(written);
    check(read.GetBlockSize() == descriptor.GetBlockSize(), "the block size reads back");
    check(read.GetCurrentPosition() == descriptor.GetCurrentPosition(), "the position reads back");
    check(read.GetQueryNumber() == descriptor.GetQueryNumber(), "the query number reads back");
    check(read.GetUseCache() == descriptor.GetUseCache(), "the cache flag reads back");
    check(read.GetUseHDQ() == descriptor.GetUseHDQ(), "the HDQ flag reads back");
    return 0;
}
