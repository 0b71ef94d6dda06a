/*
 * Writes entries to a journal file and reads them back, to pin down that the file holds one line
 * for each entry and that texts survive unchanged. The first test sends a full set of fields
 * through append and read. The second puts a half-written line between two good ones and expects
 * the reader to pass over it.
 */
#include <support/PlatformFixture.h>

#include <standins/BackendJournal.h>

namespace {

class BackendJournalTest : public PlatformFixture
{
};

TEST_F(BackendJournalTest, EveryEventReadsBackWithItsTextsByteForByte)
{
    // Holds what a line-based file could break on: quotes, a backslash, a tab, a line feed, a
    // control character, letters of two and three UTF-8 bytes, and 15000 trailing blanks that must
    // not be trimmed.
    const std::string odd = "a \"quoted\" back\\slash\ttab\nline\r\x01 M\xc3\xbcller \xe2\x82\xac" +
                            std::string(15000, ' ');
    BackendJournalEntry start;
    start.event = "start";
    start.pid = 4242;
    start.release = 4;
    start.prog_id = "Tevo.Application";
    start.clsid = "{376C4B6D-2550-48E7-ACAB-ADA59D33569F}";
    start.configuration = "/tmp/a b/client.twc";
    start.embedding = true;
    BackendJournalEntry created;
    created.event = "create";
    created.pid = 4242;
    // The value has its top bit set, so it is stored as a negative number and has to come back
    // with its sign.
    created.hr = static_cast<std::int32_t>(0x80070005);
    BackendJournalEntry call;
    call.event = "call";
    call.pid = 4242;
    call.call = 3;
    call.dispid = 8;
    call.member = "Execute";
    call.kind = "method";
    call.library = "oabrtlindral";
    call.function = odd;
    call.result = -10;
    call.error_code = 7;
    call.return_value = "-1";
    call.files = {"/tmp/x/a_1.txt", "/tmp/x/b \"2\".txt"};
    call.fault = "result";
    BackendJournalEntry end;
    end.event = "end";
    end.pid = 4242;
    end.reason = "quit";

    const BackendJournal journal(top + "/journal.jsonl");
    for (const BackendJournalEntry* entry : {&start, &created, &call, &end})
        journal.append(*entry);
    const std::vector<BackendJournalEntry> read = BackendJournal::read(journal.path());
    // Stops the test here on a wrong count, since the lines below index the entries without a
    // check.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].event, "start");
    EXPECT_EQ(read[0].pid, 4242);
    EXPECT_EQ(read[0].release, 4);
    EXPECT_EQ(read[0].prog_id, start.prog_id);
    EXPECT_EQ(read[0].clsid, start.clsid);
    EXPECT_EQ(read[0].configuration, start.configuration);
    EXPECT_TRUE(read[0].embedding);
    EXPECT_EQ(read[1].hr, created.hr);
    EXPECT_EQ(read[2].call, 3);
    EXPECT_EQ(read[2].dispid, 8);
    EXPECT_EQ(read[2].member, "Execute");
    EXPECT_EQ(read[2].kind, "method");
    EXPECT_EQ(read[2].library, "oabrtlindral");
    EXPECT_EQ(read[2].function, odd);
    EXPECT_EQ(read[2].result, -10);
    EXPECT_EQ(read[2].error_code, 7);
    EXPECT_EQ(read[2].return_value, "-1");
    EXPECT_EQ(read[2].files, call.files);
    EXPECT_EQ(read[2].fault, "result");
    EXPECT_EQ(read[3].reason, "quit");
    // One line per entry, whatever the texts hold.
    const std::string text = read_file(journal.path());
    // The line feed inside the odd text must be escaped in the file; written raw it would make a
    // fifth line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST_F(BackendJournalTest, LineCutShortByADyingServerIsSkipped)
{
    const BackendJournal journal(top + "/journal.jsonl");
    BackendJournalEntry entry;
    entry.event = "end";
    entry.reason = "died";
    journal.append(entry);
    // Adds the beginning of an entry without its end, as a process killed while writing would
    // leave it. The line feed added next lets the following entry start on a line of its own.
    write_file(journal.path(), read_file(journal.path()) + "{\"event\":\"call\",\"fun");
    write_file(journal.path(), read_file(journal.path()) + "\n");
    journal.append(entry);
    const std::vector<BackendJournalEntry> read = BackendJournal::read(journal.path());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].reason, "died");
}

} // namespace
