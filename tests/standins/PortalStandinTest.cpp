// The portal stand-in as the navigator's tests use it: the program started by its helper, asked
// over plain sockets so that every byte of a request and an answer is the test's own.
#include <support/PlatformFixture.h>

#include <standins/PortalStandin.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Answer
{
    int status = 0;
    QByteArray head;
    QByteArray body;
};

class PortalStandinTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        fixtures = top + "/portal";
        std::filesystem::create_directories(fixtures + "/kvnp$30000");
        write_file(fixtures + "/kvnp$30000/toolbar.kvdc",
                   "#Toolbar=F1\r\nsrc=http://%PORTAL%/x\r\n");
        write_file(fixtures + "/kvnp$30000/folder.kvdc", "#Toolbar=F1 with New Folder\r\n");
        // The length is given because the text holds a zero byte: 2 for BM, 8 for %PORTAL% and 2
        // control bytes make 12. Without it the string would end before the zero byte.
        write_file(fixtures + "/a b.bmp", std::string("BM%PORTAL%\0\x01", 12));
        // Lies beside the fixture folder, one level up, as the target for paths that try to climb
        // out of it.
        write_file(top + "/secret.txt", "outside");
        routes("{}");
    }

    // Stops the process while its folder and the base fixture's set-up still stand.
    void TearDown() override
    {
        standin.stop();
        PlatformFixture::TearDown();
    }

    // Replaces the whole routes file; tests with routes of their own call it before start().
    void routes(const std::string& json) { write_file(top + "/routes.json", json); }

    // Returns void because ASSERT_TRUE leaves the function with a plain return.
    void start()
    {
        ASSERT_TRUE(
            standin.start(PORTAL_STANDIN, fixtures, top + "/routes.json", top + "/journal.jsonl"));
    }

    // Sends `request` as it stands and reads until the stand-in closes the connection; with
    // `leave_after` > 0 the test closes the connection itself once that many body bytes came.
    Answer ask(const QByteArray& request, qsizetype leave_after = 0)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(standin.port()));
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(request);
        socket.flush();
        QByteArray all;
        QElapsedTimer clock;
        clock.start();
        while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 10000) {
            socket.waitForReadyRead(50);
            all += socket.readAll();
            const qsizetype end = all.indexOf("\r\n\r\n");
            // Body bytes are what lies behind the 4 bytes of the blank line. With the blank line
            // at 100 and `leave_after` 4, the test leaves once 108 bytes have come.
            if (leave_after > 0 && end >= 0 && all.size() - end - 4 >= leave_after) {
                // abort() drops the connection at once, where a normal close would first finish
                // pending writes.
                socket.abort();
                break;
            }
        }
        // Fetches bytes that were still buffered when the connection closed and the loop ended.
        all += socket.readAll();
        Answer answer;
        const qsizetype end = all.indexOf("\r\n\r\n");
        answer.head = all.left(end);
        // Without a blank line the body is empty, which keeps a broken-off head from passing as
        // body.
        answer.body = end < 0 ? QByteArray() : all.mid(end + 4);
        // "HTTP/1.1 " takes 9 characters, so the three digits of the code start at index 9. Text
        // that is no number gives 0.
        answer.status = all.mid(9, 3).toInt();
        return answer;
    }

    // Waits until the journal holds at least `count` entries, since an entry may appear only after
    // the client has its answer. After 10 seconds it returns what is there, possibly fewer, so
    // callers assert the size before they index.
    std::vector<PortalJournalEntry> journal_when(std::size_t count)
    {
        QElapsedTimer clock;
        clock.start();
        while (standin.journal().size() < count && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return standin.journal();
    }

    // Filled in SetUp(), because it is built from `top`.
    std::string fixtures;
    PortalStandin standin;
};

// %24 and %20 must be decoded to find "kvnp$30000" and "a b.bmp". The text file comes back with
// its placeholder replaced, the bitmap byte for byte, since a replacement there would damage image
// data.
TEST_F(PortalStandinTest, AnswersByDecodedPathAndFillsInItsAddressExceptInBitmaps)
{
    start();
    const Answer text = ask("GET /kvnp%2430000/toolbar.kvdc?USERNAME=u1 HTTP/1.1\r\n"
                            "Host: x\r\nX-Odd:  spaced \r\n\r\n");
    EXPECT_EQ(text.status, 200);
    EXPECT_EQ(text.body.toStdString(), "#Toolbar=F1\r\nsrc=http://" + standin.address() + "/x\r\n");
    const Answer image = ask("GET /a%20b.bmp HTTP/1.1\r\n\r\n");
    EXPECT_EQ(image.body, QByteArray("BM%PORTAL%\0\x01", 12));
    EXPECT_TRUE(image.head.contains("Content-Type: image/bmp"));

    const auto entries = journal_when(2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].method, "GET");
    // The target is kept as sent, with escapes and query; the path below is decoded and has no
    // query.
    EXPECT_EQ(entries[0].target, "/kvnp%2430000/toolbar.kvdc?USERNAME=u1");
    EXPECT_EQ(entries[0].path, "/kvnp$30000/toolbar.kvdc");
    // Header names are found in lower case though sent as X-Odd, and the blanks around the value
    // are gone.
    EXPECT_EQ(entries[0].header("x-odd"), "spaced");
    EXPECT_EQ(entries[0].status, 200);
    EXPECT_TRUE(entries[0].complete);
    EXPECT_EQ(entries[1].path, "/a b.bmp");
}

// Covers a plain climb, the same climb with its dots escaped, a name without a file, and the
// folder itself. The second would get through if the check came before the decoding.
TEST_F(PortalStandinTest, PathsOutsideTheFolderOrWithoutAFileGet404)
{
    start();
    for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/missing.kvdc", "/"}) {
        SCOPED_TRACE(target);
        const Answer answer = ask(QByteArray("GET ") + target + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ(answer.status, 404);
        EXPECT_FALSE(answer.body.contains("outside"));
    }
}

TEST_F(PortalStandinTest, BodyGoesOutInWritesOfTheRoutesSize)
{
    routes(R"({"routes": {"/kvnp$30000/toolbar.kvdc": {"write_size": 7, "delay_ms": 2}}})");
    start();
    const Answer answer = ask("GET /kvnp$30000/toolbar.kvdc HTTP/1.1\r\n\r\n");
    const auto entries = journal_when(1);
    ASSERT_EQ(entries.size(), 1u);
    // Taken from the answer, because the length depends on the address filled in: 28 characters of
    // text plus the address. With a 15-character address that is 43 bytes, so six writes of 7 and
    // one of 1.
    const long long size = answer.body.size();
    // Over 14 bytes means at least three writes, so a body sent in one piece cannot pass.
    ASSERT_GT(size, 14);
    std::vector<long long> want(static_cast<std::size_t>(size / 7), 7);
    if (size % 7)
        want.push_back(size % 7);
    EXPECT_EQ(entries[0].writes, want);
}

TEST_F(PortalStandinTest, BasicChallengeLetsOnlyItsOwnCredentialsIn)
{
    routes(R"({"routes": {"/kvnp$30000/toolbar.kvdc":
               {"challenge": "Portal", "user": "u1", "password": "pw"}}})");
    start();
    const struct
    {
        // nullptr sends no Authorization header.
        const char* authorization;
        int status;
    } cases[] = {{nullptr, 401},
                 {"Basic dTE6cHc=", 200}, // u1:pw
                 {"Basic dTE6cHg=", 401}, // u1:px
                 {"basic dTE6cHc=", 401}};
    // The last case has the right credentials but a lower-case scheme, and is refused like a wrong
    // password. The challenge header must come with each 401 and be absent from the 200.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authorization ? c.authorization : "none");
        QByteArray request = "GET /kvnp$30000/toolbar.kvdc HTTP/1.1\r\n";
        if (c.authorization)
            request += QByteArray("Authorization: ") + c.authorization + "\r\n";
        const Answer answer = ask(request + "\r\n");
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.head.contains("WWW-Authenticate: Basic realm=\"Portal\""),
                  c.status == 401);
    }
}

TEST_F(PortalStandinTest, ARequestSwitchesToItsNextStateAndRecordsItsBodyByteForByte)
{
    routes(R"({"routes": {"/kvnp$30000/Action/MAKE_FOLDER":
               {"file": "kvnp$30000/toolbar.kvdc",
                "then": {"/kvnp$30000/toolbar.kvdc": "kvnp$30000/folder.kvdc"}}}})");
    start();
    // Twelve characters are enough to tell the states apart: the twelfth is a carriage return here
    // and a blank in folder.kvdc. The check runs before the POST, as that changes what this path
    // answers.
    EXPECT_EQ(ask("GET /kvnp$30000/toolbar.kvdc HTTP/1.1\r\n\r\n").body.left(12), "#Toolbar=F1\r");
    // 17 characters and a closing zero byte make 18, matching Content-Length. The zero byte shows
    // that the journal does not cut a body at it.
    const QByteArray body("NAME=New%20Folder\0", 18);
    const Answer made = ask("POST /kvnp$30000/Action/MAKE_FOLDER HTTP/1.1\r\nContent-Length: 18\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n\r\n" +
                            body);
    EXPECT_EQ(made.status, 200);
    EXPECT_EQ(ask("GET /kvnp$30000/toolbar.kvdc HTTP/1.1\r\n\r\n").body,
              "#Toolbar=F1 with New Folder\r\n");
    const auto entries = journal_when(3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].method, "POST");
    EXPECT_EQ(entries[1].body, body.toStdString());
    EXPECT_EQ(entries[1].body_size, 18);
}

TEST_F(PortalStandinTest, AClientLeavingDuringADelayedBodyIsJournalledIncomplete)
{
    routes(R"({"routes": {"/kvnp$30000/toolbar.kvdc": {"write_size": 4, "delay_ms": 300}}})");
    start();
    ask("GET /kvnp$30000/toolbar.kvdc HTTP/1.1\r\n\r\n", 4);
    const auto entries = journal_when(1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].complete);
    EXPECT_LT(entries[0].writes.size(), 3u);
}

} // namespace

namespace {

// The item lines of a definition (no header, top-folder or end line), split at the tabs.
std::vector<std::vector<std::string>> item_lines(const std::string& file)
{
    // Binary, so that the line ends stay "\r\n" for the search below.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<std::string>> items;
    std::size_t start = 0;
    // Text behind the last "\r\n" is not taken as a line.
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         start = end + 2, end = text.find("\r\n", start)) {
        std::string line = text.substr(start, end - start);
        // Must come before the test for '#', which would otherwise skip these items too. The
        // prefix is 12 characters long.
        if (line.rfind("#FolderItem=", 0) == 0)
            line.erase(0, 12);
        else if (line.empty() || line[0] == '#' || line[0] == '@')
            continue;
        std::vector<std::string> fields;
        std::size_t from = 0;
        // Empty fields are kept: "a\t\tb" gives "a", "" and "b". That lets the caller find them.
        for (std::size_t tab = line.find('\t'); tab != std::string::npos;
             from = tab + 1, tab = line.find('\t', from))
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        items.push_back(fields);
    }
    return items;
}

} // namespace

TEST_F(PortalStandinTest, TheDemoDefinitionsWriteEveryFieldOfTheirItems)
{
    for (const char* name : {"toolbar.kvdc", "accounts.kvdc"}) {
        SCOPED_TRACE(name);
        const auto items = item_lines(std::string(PORTAL_DEMO_FIXTURES) + "/kvnp$30000/" + name);
        // With no items the loop below would check nothing and the test would pass.
        ASSERT_FALSE(items.empty());
        for (const auto& fields : items) {
            SCOPED_TRACE(fields.at(1));
            // Id, name, server, type path, image, application, child count, parameters: a field
            // left empty would make the next one take its place.
            ASSERT_EQ(fields.size(), 8u);
            // Stops before the eighth field, the parameters, which may be empty as nothing follows
            // it.
            for (std::size_t i = 0; i < 7; ++i)
                EXPECT_FALSE(fields[i].empty()) << i;
            EXPECT_EQ(fields[4].rfind("images/", 0), 0u);
            EXPECT_TRUE(std::filesystem::is_regular_file(std::string(PORTAL_DEMO_FIXTURES) + "/" +
                                                         fields[4]))
                << fields[4];
        }
    }
}

TEST_F(PortalStandinTest, TheDemoServesItsAtomsPagesImagesAndALoginToolbar)
{
    // Starts on the demo's own folder and routes instead of those from SetUp().
    ASSERT_TRUE(standin.start(PORTAL_STANDIN, PORTAL_DEMO_FIXTURES,
                              std::string(PORTAL_DEMO_FIXTURES) + "/routes.json",
                              top + "/journal.jsonl"));
    const QByteArray server = QByteArray::fromStdString(standin.address());
    // An atom's server URL: a page that names the atom and the query it came with.
    const Answer page =
        ask("GET /kvnp$30000/" + server + "/Action/102?USERNAME=Anna%20B HTTP/1.1\r\n\r\n");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.head.contains("Content-Type: text/html")) << page.head.toStdString();
    EXPECT_TRUE(page.body.contains("<h1>New Order</h1>")) << page.body.toStdString();
    EXPECT_TRUE(page.body.contains("USERNAME=Anna%20B")) << page.body.toStdString();
    const Answer folder = ask("GET /kvnp$30000/" + server + "/Folder/orders HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(folder.body.contains("<h1>Orders</h1>"));
    // Markup in a query is shown, not run.
    const Answer markup =
        ask("GET /kvnp$30000/" + server + "/Action/103?x=<b>&y=1 HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(markup.body.contains("x=&lt;b&gt;&amp;y=1")) << markup.body.toStdString();
    EXPECT_EQ(ask("GET /kvnp$30000/" + server + "/Action/999 HTTP/1.1\r\n\r\n").status, 404);
    // The same atom below another server name is not found: the address is part of the route.
    EXPECT_EQ(ask("GET /kvnp$30000/elsewhere:1/Action/102 HTTP/1.1\r\n\r\n").status, 404);

    // An atom's image, whatever the query of its request.
    const Answer image = ask("GET /images/new_order.bmp?WATOM_PTR=12&USERNAME=u1 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(image.status, 200);
    EXPECT_TRUE(image.head.contains("Content-Type: image/bmp"));
    EXPECT_TRUE(image.body.startsWith("BM"));

    // The second demo toolbar wants its login.
    EXPECT_EQ(ask("GET /kvnp$30000/accounts.kvdc HTTP/1.1\r\n\r\n").status, 401);
    const Answer accounts = ask("GET /kvnp$30000/accounts.kvdc HTTP/1.1\r\n"
                                "Authorization: Basic dTE6cHc=\r\n\r\n");
    EXPECT_EQ(accounts.status, 200);
    EXPECT_TRUE(accounts.body.startsWith("#Version=30000"));

    // All eight requests above are journalled, refused ones included, in the order sent; the image
    // is the sixth, at index 5.
    const auto entries = journal_when(8);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].path, "/kvnp$30000/" + standin.address() + "/Action/102");
    EXPECT_EQ(entries[0].status, 200);
    EXPECT_EQ(entries[5].target, "/images/new_order.bmp?WATOM_PTR=12&USERNAME=u1");
}

// The placeholder is filled in both in the route's path and in the block's items. Each item is
// written as the number of digits of its length, the length, then the text: a URL of 24 characters
// starts with "224", and the single byte 1 becomes "11" and that byte. The length counts the URL
// after the address is filled in.
TEST_F(PortalStandinTest, ARouteMayNameTheStandinsAddressAsItsPlaceholder)
{
    routes(R"({"routes": {"/kvnp$30000/%PORTAL%/IntegrateAction/104":
               {"block": {"kind": "redirect", "items": ["http://%PORTAL%/x", "\u0001"]}}}})");
    start();
    const Answer answer = ask("GET /kvnp$30000/" + QByteArray::fromStdString(standin.address()) +
                              "/IntegrateAction/104 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answer.status, 200);
    const std::string url = "http://" + standin.address() + "/x";
    EXPECT_EQ(answer.body.toStdString(),
              "<START_NSREDIRECT>" + std::to_string(std::to_string(url.size()).size()) +
                  std::to_string(url.size()) + url + "11\x01" + "<END_NSREDIRECT>");
}
