// The invoice by e-mail: real SMTP exchanges with a server on 127.0.0.1, the message read
// back and decoded; the mail program's path through a stand-in xdg-email.
#include "sales/invoice_mail.h"
#include "sales/sales.h"

#include "common/amount_words.h"
#include "common/text.h"
#include "shell/interaction.h"
#include "shell/settings.h"
#include "smtp_test_server.h"
#include "support/test_support.h"

#include <sys/stat.h>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

using namespace zumraqa;
using data::Value;

namespace {

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Reads in binary mode, so NUL bytes and line ends come back unchanged. A file that can't be
// opened yields an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Encoded words (RFC 2047, B encoding) decoded; folding undone.
std::string decodeWords(std::string v) {
    // A long header is cut into several encoded words with a line break and blanks between them.
    // Those blanks are not part of the text, so "?=\r\n =?" becomes "?==?" before decoding. Folds
    // elsewhere in the value are left in place.
    v = std::regex_replace(v, std::regex("\\?=\\r\\n[ \\t]+=\\?"), "?==?");
    std::string out;
    std::smatch m;
    const std::regex word("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=", std::regex::icase);
    // Takes one encoded word a round: the plain text before it is copied as it is, the word is
    // decoded, and the search goes on in the rest. A value without encoded words falls through
    // unchanged.
    while (std::regex_search(v, m, word)) {
        out += m.prefix().str() + test::base64Decode(m[1].str());
        // The match points into `v`, so prefix and word are used first, and str() copies the
        // suffix before `v` is overwritten.
        v = m.suffix().str();
    }
    return out + v;
}

// A received message taken apart: its headers (unfolded, the raw value kept), the text part
// decoded, and the attachment's name and bytes.
struct Received {
    // A multimap, so a header that occurs twice is seen twice. Names are matched with their case,
    // and a folded value still holds its CRLF and leading blanks, which decodeWords() expects.
    std::multimap<std::string, std::string> headers;
    std::string text;
    std::string textType;
    std::string attachmentType;
    std::string attachmentName;
    std::string attachment;
};

// Cuts at the first empty line, which ends the headers of a message and of each MIME part alike.
// Without one, the whole text counts as headers and the body is empty.
std::pair<std::string, std::string> splitPart(const std::string& part) {
    const auto end = part.find("\r\n\r\n");
    return {part.substr(0, end), end == std::string::npos ? "" : part.substr(end + 4)};
}

std::multimap<std::string, std::string> headersOf(const std::string& head) {
    std::multimap<std::string, std::string> h;
    std::istringstream in(head);
    std::string line, name, value;
    // Stores the header collected so far. It can only be stored once the next line proves not to
    // be a continuation; the empty name on the first call is skipped.
    auto flush = [&] {
        if (!name.empty()) h.emplace(name, value);
        name.clear();
        value.clear();
    };
    while (std::getline(in, line)) {
        // getline cuts at the line feed and leaves the carriage return, which would otherwise end
        // up in the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            // A line starting with a blank continues the header before it. The CRLF that getline
            // and pop_back took off is put back, so the value stays as it was received.
            value += "\r\n" + line;
            continue;
        }
        flush();
        const auto colon = line.find(':');
        name = line.substr(0, colon);
        // Skips the colon and the one space expected after it: "To: a" has its colon at 2 and its
        // value from 4.
        value = colon == std::string::npos ? "" : line.substr(colon + 2);
    }
    // The last header has no line after it to trigger the store.
    flush();
    return h;
}

// Splits off the message headers, then walks the body from one boundary line to the next. A
// text/plain part fills the text fields and any other part the attachment fields, so with several
// attachments the last one would stay.
Received parse(const std::string& data) {
    Received r;
    const auto [head, body] = splitPart(data);
    r.headers = headersOf(head);
    std::smatch m;
    const std::string type = r.headers.count("Content-Type") ? r.headers.find("Content-Type")->second : "";
    // Not a multipart message: only the headers are filled in. `type` is a named string because
    // the match keeps pointing into it.
    if (!std::regex_search(type, m, std::regex("boundary=\"([^\"]+)\""))) return r;
    const std::string boundary = "--" + m[1].str();
    std::size_t pos = body.find(boundary);
    while (pos != std::string::npos) {
        const auto start = pos + boundary.size();
        // Two more dashes after the boundary mark the end of the last part.
        if (body.compare(start, 2, "--") == 0) break;
        // The CRLF before a boundary belongs to the boundary, not to the part, so it is searched
        // for along with it. For "--b\r\nX\r\n--b--", start is 3 and next is 6, the part is the 1
        // character from 5, and pos moves on to 8, where the closing boundary ends the loop.
        const auto next = body.find("\r\n" + boundary, start);
        const auto [ph, pb] = splitPart(body.substr(start + 2, next - start - 2));
        const auto h = headersOf(ph);
        const std::string ct = h.count("Content-Type") ? h.find("Content-Type")->second : "";
        // rfind with position 0 tests for a prefix, so the charset parameter after the type
        // doesn't matter.
        if (ct.rfind("text/plain", 0) == 0) {
            r.textType = ct;
            r.text = test::base64Decode(pb);
        } else {
            r.attachmentType = ct;
            const std::string cd = h.count("Content-Disposition") ? h.find("Content-Disposition")->second : "";
            if (std::regex_search(cd, m, std::regex("filename=\"([^\"]+)\""))) r.attachmentName = m[1].str();
            r.attachment = test::base64Decode(pb);
        }
        pos = next == std::string::npos ? next : next + 2;
    }
    return r;
}

// An absent header gives an empty string, the same as one with an empty value; where absence
// itself matters, count the entries in `headers`.
std::string header(const Received& r, const std::string& name) {
    const auto it = r.headers.find(name);
    return it == r.headers.end() ? "" : it->second;
}

// A free port on 127.0.0.1 that nothing listens on.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port asked for is 0, which makes bind() choose a free one. The socket is
    // closed without listen(), so a connection to that port finds no server.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Reads back the port that bind() chose; until then `a` still holds 0.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    // The port is stored in network byte order.
    return ntohs(a.sin_port);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        // Copied into a string before setenv(), which may invalidate the pointer that getenv()
        // returned.
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again, which is not the same as setting it to
    // an empty value.
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    // Not copied: the name must outlive the object, as a string literal does.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Written to the password file, compared with what the server received, and searched for in error
// texts and program output, where it must not appear.
const char* const kPassword = "Pa55-w0rd;secret";

// Gives each test a database of its own, a Sales object over it and a small file standing as the
// invoice's PDF. Tests call invoice() to make a current invoice and smtp() for settings that point
// at a local port. The members depend on each other in the order declared: `dm` comes from `db`,
// `s` refers to `dm` and `ui`, and `pdf` lies in `dir`, so destruction in reverse order takes `s`
// down first.
class InvoiceMailTest : public ::testing::Test {
protected:
    test::TestDatabase db;
    std::unique_ptr<data::DataModule> dm = db.dataModule();
    shell::ScriptedInteraction ui;
    std::unique_ptr<sales::Sales> s;
    test::TempDir dir;
    std::string pdf = dir.file("invoice.pdf");
    std::string pdfBytes;
    // 0 until invoice() adds the item, which later invoices of the same test share.
    std::int64_t item = 0;

    void SetUp() override {
        s = std::make_unique<sales::Sales>(*dm, ui, [] { return std::int64_t{1}; });
        // Every byte value, so the attachment must come through the encoding unchanged.
        pdfBytes = "%PDF-1.4\n";
        for (int i = 0; i < 256; ++i) pdfBytes += static_cast<char>(i);
        pdfBytes += "\n%%EOF\n";
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before a test attaches the file.
        std::ofstream(pdf, std::ios::binary) << pdfBytes;
        // The file ends with a newline, as an editor would leave it; the tests expect the server
        // to receive the password without it.
        std::ofstream(dir.file("password")) << kPassword << "\n";
    }

    // An invoice of 3 × 50 for `customer`, dated 2026-12-12, made the current one.
    std::int64_t invoice(const std::string& customer) {
        auto& c = dm->connection();
        // Tests may call invoice() several times, but the item with barcode 111 is added once.
        if (!item) item = test::addItem(c, "111", "قلم", 50);
        test::exec(c,
                   "INSERT INTO Looksys (id_master, idDisplay, dateTran, NameSt, Tot, user_id) "
                   "VALUES (1, 4, '2026-12-12', :n, 150, 1)",
                   {{"n", Value(customer)}});
        // Taken before addSaleLine() runs further statements on the same connection.
        const auto id = c.lastInsertId();
        test::addSaleLine(c, id, item, 3, 50);
        // The invoice was written with plain SQL, past the Sales object, so showing() comes before
        // the new id is looked up.
        s->showing();
        EXPECT_TRUE(s->header().locate("id", Value(static_cast<long long>(id))));
        return id;
    }

    // Builds the settings through MailSettings::from(), so the text values are parsed as in a real
    // settings file. No sender is set, and the tests then expect the user name, itself an address,
    // in From.
    sales::MailSettings smtp(int port) {
        shell::Settings st;
        st.set("mail.smtp.server", "127.0.0.1");
        st.set("mail.smtp.port", std::to_string(port));
        st.set("mail.smtp.tls", "none");
        st.set("mail.smtp.user", "shop@example.com");
        st.set("mail.smtp.password_file", dir.file("password"));
        auto m = sales::MailSettings::from(st);
        m.timeoutSeconds = 20;
        return m;
    }
};

TEST_F(InvoiceMailTest, SentThroughSmtpWithThePdfAttached) {
    test::SmtpTestServer server;
    const auto id = invoice("علي الزمرقي");
    const auto settings = smtp(server.port());
    // The blanks around the address are deliberate: both the envelope and the To header must carry
    // it trimmed.
    const auto mail = sales::invoiceMail(*s, settings, " ali@example.com ");
    sales::sendInvoiceMail(settings, mail, pdf);

    const auto got = server.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "shop@example.com");
    EXPECT_EQ(got[0].to, std::vector<std::string>{"ali@example.com"});
    EXPECT_EQ(got[0].user, "shop@example.com");
    EXPECT_EQ(got[0].password, kPassword) << "the password comes from its key file";

    const auto r = parse(got[0].data);
    const std::string sid = std::to_string(id);
    EXPECT_EQ(header(r, "To"), "ali@example.com");
    EXPECT_EQ(header(r, "From"), "shop@example.com");
    EXPECT_EQ(decodeWords(header(r, "Subject")), "فاتورة " + sid + " / Invoice " + sid + " - علي الزمرقي");
    // The date and the message id differ from run to run, so their form is checked, not their
    // value.
    EXPECT_TRUE(std::regex_match(header(r, "Date"),
                                 std::regex("[A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} [+-]\\d{4}")))
        << header(r, "Date");
    EXPECT_TRUE(std::regex_match(header(r, "Message-ID"), std::regex("<[^<>@ ]+@example\\.com>")));
    EXPECT_EQ(header(r, "MIME-Version"), "1.0");

    EXPECT_EQ(r.textType, "text/plain; charset=UTF-8");
    // Wrapped in std::string where no `sid` is added, because all elements of the list must have
    // one type. The total is 3 × 50, and the words come from the same common::A1() call on 150.
    for (const std::string& line : {"فاتورة رقم / Invoice No: " + sid, std::string("التاريخ / Date: 12/12/2026"),
                                    std::string("الزبون / Customer: علي الزمرقي"),
                                    std::string("الاجمالي / Total: 150.00"),
                                    "المبلغ كتابة / In words: " + common::trimmed(common::A1(150))})
        EXPECT_TRUE(has(r.text, line)) << line << "\n" << r.text;

    EXPECT_EQ(r.attachmentType, "application/pdf; name=\"invoice-" + sid + ".pdf\"");
    EXPECT_EQ(r.attachmentName, "invoice-" + sid + ".pdf");
    EXPECT_EQ(r.attachment.rfind("%PDF", 0), 0u);
    EXPECT_EQ(r.attachment, pdfBytes);
}

TEST_F(InvoiceMailTest, TheSettingsRecipientWhenNoneIsGiven) {
    invoice("");
    // Nothing is sent in this test, only composed, so the port is never contacted.
    auto settings = smtp(1);
    EXPECT_THROW(
        {
            try {
                sales::invoiceMail(*s, settings);
            } catch (const sales::MailError& e) {
                // The message must name the setting to fill in. The exception is then rethrown, so
                // that EXPECT_THROW still sees its type.
                EXPECT_TRUE(has(e.what(), "mail.to")) << e.what();
                throw;
            }
        },
        sales::MailError);
    settings.to = "office@example.com";
    const auto mail = sales::invoiceMail(*s, settings);
    EXPECT_EQ(mail.to, "office@example.com");
    EXPECT_FALSE(has(mail.subject, " - ")) << "no customer, no customer in the subject: " << mail.subject;
    // An address given in the call wins over the one in the settings.
    EXPECT_EQ(sales::invoiceMail(*s, settings, "ali@example.com").to, "ali@example.com");
}

// A customer name with line ends stays one header line and one recipient.
TEST_F(InvoiceMailTest, ACustomerNameCannotAddHeaders) {
    test::SmtpTestServer server;
    // One name is plain ASCII and one is Arabic, since only text outside ASCII needs encoded
    // words. The second also holds an empty line, which would end the headers if it got through.
    for (const std::string name : {"Ali\r\nBcc: evil@example.com", "علي\r\nBcc: evil@example.com\r\n\r\nX"}) {
        SCOPED_TRACE(name);
        invoice(name);
        const auto settings = smtp(server.port());
        sales::sendInvoiceMail(settings, sales::invoiceMail(*s, settings, "ali@example.com"), pdf);
        // The server is shared by both rounds and keeps its messages, so this round's is the last.
        const auto got = server.messages().back();
        EXPECT_EQ(got.to, std::vector<std::string>{"ali@example.com"});
        const auto r = parse(got.data);
        EXPECT_EQ(r.headers.count("Bcc"), 0u);
        // Searches the raw message, including the headers of its parts, which parse() does not
        // keep.
        EXPECT_FALSE(has(got.data, "\nBcc:"));
        const std::string subject = decodeWords(header(r, "Subject"));
        // The words of the name are kept as text in the subject; just the line ends are gone.
        EXPECT_TRUE(has(subject, "Bcc: evil@example.com")) << subject;
        EXPECT_FALSE(has(subject, "\n")) << subject;
        EXPECT_EQ(r.attachment, pdfBytes);
    }
}

// Each address is put to three places: addressProblem(), invoiceMail(), and sendInvoiceMail() with
// a message built by hand. The last shows that sending checks the address itself and does not rely
// on invoiceMail() having done so.
TEST_F(InvoiceMailTest, RecipientsThatAreNotOnePlainAddressAreRefused) {
    test::SmtpTestServer server;
    invoice("Ali");
    const auto settings = smtp(server.port());
    // Besides lists, display names and misplaced @ signs, two cases test length: 65 letters before
    // the @ are refused while 64 pass further down, and the last address has 4 + 250 + 3 = 257
    // characters.
    for (const std::string& to : std::vector<std::string>{
             "ali@example.com\r\nBcc: evil@example.com", "ali@example.com,evil@example.com",
          "ali@example.com;evil@example.com", "ali @example.com", "ali.example.com", "ali@@example.com",
          "ali@example@com", "@example.com", "ali@", "-ali@example.com", "<ali@example.com>",
          "Ali <ali@example.com>", "علي@example.com", std::string(65, 'a') + "@example.com",
          "ali@" + std::string(250, 'b') + ".ly"}) {
        SCOPED_TRACE(to);
        EXPECT_FALSE(sales::addressProblem(to).empty());
        EXPECT_THROW(sales::invoiceMail(*s, settings, to), sales::MailError);
        sales::InvoiceMail direct{to, "subject", "body", "invoice-1.pdf"};
        EXPECT_THROW(sales::sendInvoiceMail(settings, direct, pdf), sales::MailError);
    }
    // Checked once after all cases: not one of the refused sends delivered a message.
    EXPECT_TRUE(server.messages().empty());
    for (const std::string& to : {std::string("ali@example.com"), std::string("a.b+tag@mail.example-shop.ly"),
                                 std::string("x@localhost"), std::string(64, 'a') + "@example.com"})
        EXPECT_EQ(sales::addressProblem(to), "") << to;
}

// A failed exchange is an error that says why and where, and never shows the password.
TEST_F(InvoiceMailTest, AFailedSendIsAnErrorWithoutThePassword) {
    invoice("Ali");
    // Expects a password other than kPassword, so the login is what fails here, while the closed
    // port fails before any login.
    test::SmtpTestServer refusing(std::string("another password"));
    struct Case {
        const char* what;
        int port;
        const char* because;
    } cases[] = {{"server down", closedPort(), "connect"}, {"password refused", refusing.port(), "Login denied"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto settings = smtp(c.port);
        const auto mail = sales::invoiceMail(*s, settings, "ali@example.com");
        try {
            sales::sendInvoiceMail(settings, mail, pdf);
            // Reached only if no exception came, which would mean the failed send went unreported.
            ADD_FAILURE() << "sent";
        } catch (const sales::MailError& e) {
            const std::string text = e.what();
            EXPECT_TRUE(has(text, "the e-mail was not sent")) << text;
            EXPECT_TRUE(has(text, c.because)) << text;
            EXPECT_TRUE(has(text, "127.0.0.1:" + std::to_string(c.port))) << text;
            EXPECT_FALSE(has(text, kPassword)) << text;
        }
    }
    EXPECT_TRUE(refusing.messages().empty());
}

// The default port follows the TLS mode: 587 with STARTTLS, which is the default, and 465 with
// "tls". A port that is no whole number or out of range, or an unknown mode, raises MailError
// instead of falling back to a default.
TEST_F(InvoiceMailTest, SettingsAndTheirDefaults) {
    const auto d = sales::MailSettings::from(shell::Settings{});
    EXPECT_EQ(d.to, "");
    EXPECT_EQ(d.smtpServer, "");
    EXPECT_EQ(d.smtpPort, 587);
    EXPECT_EQ(d.tls, sales::MailSettings::Tls::StartTls);
    shell::Settings tls;
    tls.set("mail.smtp.tls", "tls");
    EXPECT_EQ(sales::MailSettings::from(tls).smtpPort, 465);
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"mail.smtp.port", "abc"}, {"mail.smtp.port", "0"}, {"mail.smtp.port", "70000"},
             {"mail.smtp.port", "25.5"}, {"mail.smtp.tls", "ssl"}}) {
        shell::Settings st;
        st.set(name, value);
        EXPECT_THROW(sales::MailSettings::from(st), sales::MailError) << name << " = " << value;
    }
    // A user without a password file, or an unreadable one, is refused before connecting.
    invoice("Ali");
    auto settings = smtp(closedPort());
    settings.passwordFile = dir.file("missing");
    EXPECT_THROW(sales::sendInvoiceMail(settings, sales::invoiceMail(*s, settings, "a@example.com"), pdf),
                 sales::MailError);
}

// Without an SMTP server the user's mail program is opened through xdg-email, each text one
// argument of its own.
TEST_F(InvoiceMailTest, WithoutAServerTheMailProgramGetsSeparateArguments) {
    // The name is full of characters a shell would act on: quotes, a semicolon and command
    // substitutions. They must arrive as plain text.
    invoice("O'Brien \"the shop\"; rm -rf / $(id) `id`");
    const std::string bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    const std::string record = dir.file("args");
    auto script = [&](const std::string& body) {
        const std::string path = bin + "/xdg-email";
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0700);
    };
    // PATH holds nothing but this directory, so an installed xdg-email can't be picked up. The
    // scripts therefore use shell builtins or absolute paths such as /bin/sleep.
    const ScopedEnv path("PATH", bin);
    const sales::MailSettings settings; // no server
    const auto mail = sales::invoiceMail(*s, settings, "ali@example.com");

    // Writes each argument followed by a NUL, the one character an argument can't contain; the
    // mail body has line ends of its own, so these could not separate them.
    script("for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record + "'\n");
    sales::sendInvoiceMail(settings, mail, pdf);
    std::vector<std::string> args;
    std::istringstream in(slurp(record));
    // Each argument ends with its NUL, so "a\0b\0" gives a and b with no empty entry after them.
    for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
    const std::vector<std::string> want{"--subject", mail.subject, "--body",         mail.body,
                                        "--attach",  pdf,          "ali@example.com"};
    EXPECT_EQ(args, want);
    EXPECT_TRUE(has(mail.subject, "O'Brien \"the shop\"; rm -rf / $(id) `id`")) << mail.subject;

    // A mail program that stays open until the user sends: handed over, the caller not held.
    const std::string pidFile = dir.file("mailer.pid");
    // exec replaces the shell within the same process, so the number written by $$ is also that of
    // the sleep.
    script("echo $$ > '" + pidFile + "'\nexec /bin/sleep 60\n");
    auto patient = settings;
    // Waits 1 second at most for a program that runs for 60, so a return while it is alive shows
    // that the caller was let go.
    patient.handOverSeconds = 1;
    EXPECT_NO_THROW(sales::sendInvoiceMail(patient, mail, pdf));
    const pid_t mailer = std::atoi(slurp(pidFile).c_str());
    // A missing or empty file gives 0, and kill() with 0 would signal the test's own process
    // group, so the test stops here.
    ASSERT_GT(mailer, 0);
    // Signal 0 delivers nothing; it just asks whether the process exists.
    EXPECT_EQ(::kill(mailer, 0), 0) << "returned only once the mail program had closed";
    ::kill(mailer, SIGTERM);

    struct Case {
        const char* what;
        std::string script; // empty: no xdg-email at all
        const char* because;
    } cases[] = {{"no mail program", "exit 3\n", "status 3"}, {"not installed", "", "xdg-email was not found"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the script left by the case before; with PATH reduced to this directory, no
        // xdg-email can be found.
        if (c.script.empty()) std::filesystem::remove(bin + "/xdg-email");
        else script(c.script);
        try {
            sales::sendInvoiceMail(settings, mail, pdf);
            ADD_FAILURE() << "reported as sent";
        } catch (const sales::MailError& e) {
            EXPECT_TRUE(has(e.what(), c.because)) << e.what();
        }
    }
}

// `sale email` through the command line: the real A5 PDF reaches the server.
TEST(InvoiceMailCli, SaleEmailSendsTheA5Invoice) {
    test::TestDatabase db;
    test::TempDir dir;
    test::SmtpTestServer server;
    std::int64_t id = 0;
    {
        // The connection lives in this block, so it is closed before the program opens the same
        // database.
        auto c = db.connect();
        const auto item = test::addItem(*c, "111", "قلم", 50);
        test::exec(*c, "INSERT INTO Looksys (id_master, idDisplay, dateTran, NameSt, Tot, user_id) "
                       "VALUES (1, 4, '2026-12-12', 'سالم', 150, 1)");
        id = c->lastInsertId();
        test::addSaleLine(*c, id, item, 3, 50);
    }
    const std::string keyFile = dir.file("key"), conf = dir.file("zumraqa.conf");
    std::ofstream(keyFile) << test::kKey << "\n";
    std::ofstream(dir.file("password")) << kPassword << "\n";
    // The user here is "shop", which is no address, so the sender has to be set by mail.from.
    std::ofstream(conf) << "mail.smtp.server = 127.0.0.1\nmail.smtp.port = " << server.port()
                        << "\nmail.smtp.tls = none\nmail.smtp.user = shop\nmail.smtp.password_file = "
                        << dir.file("password") << "\nmail.from = shop@example.com\n";
    // Runs the program logged in as the administrator, with the password passed in the
    // environment. TMPDIR points into the test's directory, so that temporary files left behind
    // can be found afterwards.
    auto run = [&](std::vector<std::string> args) {
        std::vector<std::string> all{"--database", db.path(), "--key-file", keyFile, "--user", test::kAdmin};
        all.insert(all.end(), args.begin(), args.end());
        return test::runProgram(ZUMRAQA_CLI, all,
                                {std::string("ZUMRAQA_PASSWORD=") + test::kAdminPassword,
                                 "ZUMRAQA_SETTINGS=" + conf, "TMPDIR=" + dir.file("")});
    };
    const std::string sid = std::to_string(id);
    const auto r = run({"--json", "sale", "email", sid, "--to", "salem@example.com"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole standard output must be one JSON value; any other line printed there would make
    // the parse throw.
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["to"], "salem@example.com");
    EXPECT_EQ(j["subject"], "فاتورة " + sid + " / Invoice " + sid + " - سالم");

    const auto got = server.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].to, std::vector<std::string>{"salem@example.com"});
    EXPECT_EQ(got[0].password, kPassword);
    const auto m = parse(got[0].data);
    EXPECT_EQ(m.attachmentName, "invoice-" + sid + ".pdf");
    // Saved and run through pdftotext, which shows that what arrived is a readable PDF with this
    // invoice's number in it.
    const std::string received = dir.file("received.pdf");
    std::ofstream(received, std::ios::binary) << m.attachment;
    const auto text = test::runProgram("/usr/bin/pdftotext", {"-layout", received, "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(has(text.out, "Invoice :" + sid + "- 2026")) << text.out;
    EXPECT_FALSE(has(r.out + r.err, kPassword));
    // Looks for names starting with "zumraqa-mail-" in the directory that TMPDIR named for the
    // program.
    for (const auto& e : std::filesystem::directory_iterator(dir.file("")))
        EXPECT_NE(e.path().filename().string().rfind("zumraqa-mail-", 0), 0u) << "the sent PDF's copy is removed";

    // A list of addresses must end in exit status 1 with the reason on standard error, and the
    // server's count stays at the 1 message sent before.
    const auto refused = run({"sale", "email", sid, "--to", "a@b.com,c@d.com"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(has(refused.err, "more than one address")) << refused.err;
    EXPECT_EQ(server.messages().size(), 1u);
}

} // namespace
