/*
 * Turns the invoice a Sales object stands on into an e-mail and sends it with a PDF the caller has
 * already written to disk. Settings are read first, then the subject and body are composed from
 * the header and the sum, and the last step picks the route. With an SMTP server set, the MIME
 * message is built here and uploaded through libcurl; without one, the pieces go to xdg-email and
 * the user's mail program takes over. The failures checked for here are thrown as MailError with a
 * text meant for the user.
 */
#include "invoice_mail.h"

#include "common/dates.h"
#include "common/text.h"
#include "data/database.h"
#include "sales.h"
#include "shell/settings.h"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace zumraqa::sales {

namespace {

// Opens the messages of a failed sending. It is a plain pointer, so it is wrapped in std::string
// before anything is added to it.
const char* const kNotSent = "تعذر ارسال البريد / the e-mail was not sent: ";

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit letters. Missing
// bytes at the end count as zero and show as "=": the single byte "A" (0x41) gives 16, 16 and two
// pads, "QQ==". A `lineLength` of 0 means no line breaks.
std::string base64(const std::string& in, std::size_t lineLength = 0) {
    static const char* const table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(in.size() * 4 / 3 + in.size() / 38 + 8);
    std::size_t column = 0;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        const auto b1 = i + 1 < in.size() ? static_cast<unsigned char>(in[i + 1]) : 0u;
        const auto b2 = i + 2 < in.size() ? static_cast<unsigned char>(in[i + 2]) : 0u;
        const unsigned n = (b0 << 16) | (b1 << 8) | b2;
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += i + 1 < in.size() ? table[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? table[n & 63] : '=';
        column += 4;
        // Breaks only when more input follows, so the text does not end in a line end and the
        // caller adds its own. At 76 a line holds 19 groups, which is 57 input bytes.
        if (lineLength && column >= lineLength && i + 3 < in.size()) {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

// Line ends and other control characters as blanks: a header value stays one line.
std::string oneLine(const std::string& s) {
    std::string out = s;
    // The cast matters where char is signed: UTF-8 bytes would be negative there, pass as below
    // 0x20 and be blanked.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return common::trimmed(out);
}

bool plainAscii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    return true;
}

// A header value: ASCII as it is, anything else as UTF-8 encoded words, each within the
// line length, never splitting a character.
std::string headerText(const std::string& value) {
    const std::string v = oneLine(value);
    // Long ASCII is encoded too, since the loop below is what splits a value over several lines.
    if (plainAscii(v) && v.size() <= 70) return v;
    std::string out;
    std::size_t i = 0;
    while (i < v.size()) {
        // 45 bytes become 60 base64 letters, and the 12 characters around them make 72, under the
        // 75 allowed for one encoded word. If the cut falls on a continuation byte (10xxxxxx), it
        // moves back to the start of that character: a two-byte Arabic letter at bytes 44 and 45
        // goes whole into the next word.
        std::size_t end = std::min(v.size(), i + 45);
        while (end < v.size() && end > i && (static_cast<unsigned char>(v[end]) & 0xC0) == 0x80) --end;
        // The blank after the line end marks the next line as part of the same header; mail
        // readers drop it between two encoded words.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(v.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

// Two digits per byte, so 12 bytes give 24 characters. The generator is shared by all callers,
// hence the lock around its use.
std::string randomHex(int bytes) {
    static std::mutex m;
    static std::mt19937_64 gen{std::random_device{}()};
    std::lock_guard lock(m);
    std::string out;
    char buf[3];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(gen() & 0xff));
        out += buf;
    }
    return out;
}

// RFC 5322 date, English names whatever the program's locale.
std::string mailDate(std::time_t t) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&t, &local);
    // The offset from UTC in minutes, with the sign written apart from the digits: 10800 seconds
    // gives 180 and "+0300", -12600 gives -210 and "-0330".
    const long offset = local.tm_gmtoff / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday],
                  local.tm_mday, months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return buf;
}

// 1234.5 as "1,234.50".
std::string amountText(double v) {
    char buf[64];
    // The amount is formatted without its sign, so the minus is not counted as a digit when
    // grouping: -123 would otherwise become "-,123".
    std::snprintf(buf, sizeof buf, "%.2f", v < 0 ? -v : v);
    std::string digits = buf;
    const auto dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    // Works from the right, so an inserted comma does not move the places still to come: "1234567"
    // gets one at 4 and then at 1, giving "1,234,567".
    for (int pos = static_cast<int>(whole.size()) - 3; pos > 0; pos -= 3) whole.insert(pos, ",");
    return (v < 0 ? "-" : "") + whole + digits.substr(dot);
}

// Reads the whole attachment into memory, in binary mode so that its bytes stay unchanged.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MailError(std::string(kNotSent) + "cannot read the attachment " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string withoutSecret(std::string text, const std::string& secret) {
    // An empty secret would be found at each position and the loop would not end; this is the case
    // when no SMTP user is set.
    if (secret.empty()) return text;
    for (auto p = text.find(secret); p != std::string::npos; p = text.find(secret, p))
        text.replace(p, secret.size(), "***");
    return text;
}

// mail.from comes first; without it the login name serves, provided it is itself an address. A
// login such as "shop" is passed over and ends in the error asking for mail.from.
std::string smtpFrom(const MailSettings& settings) {
    std::string from = settings.sender;
    if (from.empty() && addressProblem(settings.user).empty()) from = settings.user;
    if (from.empty())
        throw MailError(std::string(kNotSent) + "no sender address: set mail.from in the settings");
    if (const auto p = addressProblem(from); !p.empty())
        throw MailError(std::string(kNotSent) + "the sender (mail.from) " + p);
    return from;
}

// Holds a reference to the message, not a copy, so the message must outlive the transfer. `pos`
// counts the bytes already handed over.
struct Upload {
    const std::string& data;
    std::size_t pos = 0;
};

// Called by libcurl each time it wants more to send. It hands over what fits in the buffer and
// moves on; returning 0 once nothing is left tells libcurl that the upload is complete.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, u->data.size() - u->pos);
    std::memcpy(buffer, u->data.data() + u->pos, n);
    u->pos += n;
    return n;
}

// The sender, the password and the attachment are checked before any curl handle exists, so their
// errors can be thrown with nothing to release. From the handle's creation to its cleanup the code
// collects the result and throws only afterwards.
void sendSmtp(const MailSettings& settings, const InvoiceMail& mail, const std::string& pdfPath) {
    const std::string from = smtpFrom(settings);
    std::string password;
    // Without a user there is no login, and the password stays empty. With one, a password file is
    // required.
    if (!settings.user.empty()) {
        if (settings.passwordFile.empty())
            throw MailError(std::string(kNotSent) + "mail.smtp.user is set but mail.smtp.password_file is not");
        try {
            password = shell::readKeyFile(settings.passwordFile);
        } catch (const shell::KeyFileError& e) {
            throw MailError(std::string(kNotSent) + "the SMTP password: " + e.what());
        }
    }
    const std::string message = mimeMessage(from, mail, readFile(pdfPath));

    static std::once_flag curlInit;
    // The library's global start must not run twice at once, so the first sending does it for the
    // whole process.
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) throw MailError(std::string(kNotSent) + "the mail library could not start");

    // "smtps" encrypts from the first byte. The other two modes begin in plain text, and StartTls
    // switches over later through the option set below.
    const std::string scheme = settings.tls == MailSettings::Tls::Tls ? "smtps://" : "smtp://";
    const std::string where = scheme + settings.smtpServer + ":" + std::to_string(settings.smtpPort);
    // In an SMTP URL libcurl takes the path as the name to greet the server with; the sender's
    // domain is used here.
    const std::string url = where + "/" + from.substr(from.find('@') + 1);
    const std::string mailFrom = "<" + from + ">";
    curl_slist* rcpt = curl_slist_append(nullptr, ("<" + mail.to + ">").c_str());
    char error[CURL_ERROR_SIZE] = {0};
    Upload upload{message};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, settings.timeoutSeconds);
    // Connecting may take at most 30 seconds of the total: a timeout of 60 allows 30, one of 20
    // allows 20.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(settings.timeoutSeconds, 30L));
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Demands encryption: if the server does not offer STARTTLS the transfer fails instead of
    // going on in plain text.
    if (settings.tls == MailSettings::Tls::StartTls) curl_easy_setopt(curl, CURLOPT_USE_SSL, CURLUSESSL_ALL);
    if (!settings.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    const CURLcode rc = curl_easy_perform(curl);
    long response = 0;
    // The reply code belongs to the handle, so it is read before the cleanup. It stays 0 when no
    // server answered.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        // The buffer holds the detailed reason when libcurl wrote one; otherwise the general text
        // for the code is used.
        std::string why = error[0] ? error : curl_easy_strerror(rc);
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
        if (response) why += " (server reply " + std::to_string(response) + ")";
        throw MailError(withoutSecret(std::string(kNotSent) + why + " [" + where + "]", password));
    }
}

void sendXdgEmail(const InvoiceMail& mail, const std::string& pdfPath, int handOverSeconds) {
    std::error_code ec;
    // Made absolute because the mail program may work from another directory. The error_code forms
    // do not throw file system errors, so a bad path is reported as a MailError just below.
    const std::string attach = std::filesystem::absolute(pdfPath, ec).string();
    if (!std::filesystem::is_regular_file(attach, ec))
        throw MailError(std::string(kNotSent) + "cannot read the attachment " + pdfPath);
    // An argument vector, never a shell: the texts reach the mail program as they are.
    std::vector<std::string> args{"xdg-email", "--subject", oneLine(mail.subject), "--body", mail.body,
                                  "--attach",  attach,      mail.to};
    // These pointers lead into the strings of `args`, which must stay unchanged until the process
    // is started. The list ends in a null, as the call requires.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The error comes back as the return value, so `rc` is compared and printed rather than errno.
    const int rc = ::posix_spawnp(&pid, "xdg-email", nullptr, nullptr, argv.data(), environ);
    if (rc == ENOENT)
        throw MailError(std::string(kNotSent) +
                        "no SMTP server is set (mail.smtp.server) and xdg-email was not found (package xdg-utils)");
    if (rc != 0) throw MailError(std::string(kNotSent) + "xdg-email could not be started: " + std::strerror(rc));
    // xdg-email fails at once when there is no mail program; with one that was not running it
    // may stay until the user closes that program. Past a few seconds the message is in the
    // user's hands: the wait goes on in the background, so the shop's screen does not hang.
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(handOverSeconds);
    for (;;) {
        // Looks without blocking: the result is 0 while the process still runs. The look comes
        // before the deadline test, so even a wait of 0 seconds catches a process that has already
        // ended.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR)
            throw MailError(std::string(kNotSent) + "xdg-email was lost: " + std::strerror(errno));
        if (std::chrono::steady_clock::now() >= giveUp) {
            // The thread outlives this function, so it takes its own copy of the pid. Its wait
            // collects the ended process, which would otherwise remain as a zombie while the
            // program runs.
            std::thread([pid] {
                int st = 0;
                while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    std::string why;
    if (WIFSIGNALED(status)) {
        why = "xdg-email was stopped by signal " + std::to_string(WTERMSIG(status));
    } else {
        const int code = WEXITSTATUS(status);
        why = "xdg-email ended with status " + std::to_string(code);
        if (code == 3) why += ": no mail program was found";
        else if (code == 4) why += ": the mail program could not be opened";
        else if (code == 2) why += ": the attachment was not found";
        else if (code == 127 || code == 126) why += ": it could not be run";
    }
    throw MailError(std::string(kNotSent) + why);
}

} // namespace

// The user and the password file are taken exactly as written, while the other texts are trimmed.
// The time limits are not read here and keep the defaults of MailSettings.
MailSettings MailSettings::from(const shell::Settings& s) {
    MailSettings m;
    m.to = common::trimmed(s.get("mail.to"));
    m.sender = common::trimmed(s.get("mail.from"));
    m.smtpServer = common::trimmed(s.get("mail.smtp.server"));
    m.user = s.get("mail.smtp.user");
    m.passwordFile = s.get("mail.smtp.password_file");
    const std::string tls = common::trimmed(s.get("mail.smtp.tls", "starttls"));
    if (tls == "starttls") m.tls = Tls::StartTls;
    else if (tls == "tls") m.tls = Tls::Tls;
    else if (tls == "none") m.tls = Tls::None;
    else throw MailError("اعدادات البريد غير صحيحة / mail.smtp.tls must be starttls, tls or none, not: " + tls);
    const std::string port = common::trimmed(s.get("mail.smtp.port"));
    if (port.empty()) {
        // An empty port follows the encryption mode: 465 for tls, 587 for both starttls and none.
        m.smtpPort = m.tls == Tls::Tls ? 465 : 587;
    } else {
        // The range is tested before the cast, so the conversion to int cannot overflow. The last
        // comparison refuses fractions: 587.5 becomes 587 and no longer matches.
        const auto n = common::parseNumber(port);
        if (!n || *n < 1 || *n > 65535 || *n != static_cast<int>(*n))
            throw MailError("اعدادات البريد غير صحيحة / mail.smtp.port must be a port number 1-65535, not: " + port);
        m.smtpPort = static_cast<int>(*n);
    }
    return m;
}

// Returns an empty text for an acceptable address, otherwise the end of a sentence which the
// caller begins with "the recipient" or "the sender". The rules are stricter than the mail
// standard, for instance refusing quoted names.
std::string addressProblem(const std::string& a) {
    // The address is quoted back as one line, so control characters in it cannot break up the
    // message.
    const std::string prefix = "\"" + oneLine(a) + "\" ";
    if (a.empty()) return "no address was given";
    if (a.size() > 254) return "the address is longer than 254 characters";
    if (a.find_first_of("\r\n") != std::string::npos) return prefix + "holds a line end";
    if (a.find_first_of(",;") != std::string::npos) return prefix + "is more than one address";
    if (a.find_first_of(" \t") != std::string::npos) return prefix + "holds blanks";
    const auto at = a.find('@');
    if (at == std::string::npos || a.find('@', at + 1) != std::string::npos)
        return prefix + "must hold exactly one @";
    if (at == 0 || at + 1 == a.size()) return prefix + "needs a name before the @ and a domain after it";
    if (at > 64) return prefix + "has more than 64 characters before the @";
    // The recipient reaches xdg-email as a bare argument, where a leading dash would be read as an
    // option.
    if (a.front() == '-') return prefix + "must not begin with -";
    static const std::string localChars = "!#$%&'*+-/=?^_`{|}~.";
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto c = static_cast<unsigned char>(a[i]);
        if (i == at) continue;
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The allowed signs depend on the side: "+" may stand before the @ but not after it. Angle
        // brackets and non-ASCII bytes are in neither set, so an accepted address can be put
        // between "<" and ">" as it is.
        const bool ok = alnum || (i < at ? localChars.find(static_cast<char>(c)) != std::string::npos
                                         : c == '-' || c == '.');
        if (!ok) return prefix + "holds a character an address cannot have";
    }
    return {};
}

// Composes the mail without sending it. The PDF is not looked at here; only the name it will carry
// is chosen, so invoice 42 is attached as "invoice-42.pdf".
InvoiceMail invoiceMail(Sales& s, const MailSettings& settings, const std::string& to) {
    auto& h = s.header();
    if (!h.active() || h.recordCount() == 0)
        throw MailError("عفواً لا توجد فاتورة / there is no invoice to send");
    InvoiceMail m;
    // A given address wins over mail.to. One made of blanks counts as given, so it ends in the
    // error below instead of falling back to the setting.
    m.to = common::trimmed(to.empty() ? settings.to : to);
    if (m.to.empty())
        throw MailError("عفواً لا يوجد عنوان بريد / no recipient: give the address or set mail.to in the settings");
    if (const auto p = addressProblem(m.to); !p.empty())
        throw MailError("عفواً عنوان البريد غير صحيح / the recipient " + p);

    // The total and its wording further down both come from this query, so it is run again even
    // when already open.
    auto& sum = s.sum();
    if (sum.active()) sum.refresh();
    else sum.open();
    const std::string id = common::trimmed(h.text("id"));
    const std::string customer = oneLine(h.text("NameSt"));
    std::string company;
    try {
        company = oneLine(data::queryScalar(s.dm().connection(),
                                            "SELECT CompanyName FROM infoCompany ORDER BY id LIMIT 1")
                              .toString());
    } catch (const std::exception&) {
        // A file without the company's details still sends its invoice.
    }

    m.subject = "فاتورة " + id + " / Invoice " + id + (customer.empty() ? "" : " - " + customer);
    m.attachmentName = "invoice-" + id + ".pdf";
    std::string b;
    b += "فاتورة رقم / Invoice No: " + id + "\n";
    b += "التاريخ / Date: " + common::shortDate(h.text("dateTran")) + "\n";
    if (!customer.empty()) b += "الزبون / Customer: " + customer + "\n";
    b += "الاجمالي / Total: " + amountText(sum.amount("s")) + "\n";
    if (const auto words = oneLine(sum.text("display_DL")); !words.empty())
        b += "المبلغ كتابة / In words: " + words + "\n";
    b += "\nالفاتورة مرفقة بصيغة PDF / The invoice is attached as a PDF.\n";
    if (!company.empty()) b += "\n" + company + "\n";
    m.body = b;
    return m;
}

// An empty `date` or `messageId` is filled in here. With both given, the boundary is the one part
// that differs between two calls with the same input.
std::string mimeMessage(const std::string& from, const InvoiceMail& mail, const std::string& pdfBytes,
                        const std::string& date, const std::string& messageId) {
    // Both parts are sent as base64, which has no underscore in its alphabet, so the boundary
    // cannot turn up inside them.
    const std::string boundary = "=_zumraqa_" + randomHex(12);
    const auto at = from.find('@');
    const std::string domain = at == std::string::npos ? "zumraqa.invalid" : from.substr(at + 1);
    const std::string id = messageId.empty()
                               ? "<" + std::to_string(std::time(nullptr)) + "." + randomHex(8) + "@" + domain + ">"
                               : oneLine(messageId);
    std::string name = oneLine(mail.attachmentName);
    // The name stands between quotes in two headers, so a quote or backslash would upset them.
    // Replacement goes byte by byte: a two-byte Arabic letter becomes "__".
    for (char& c : name)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 0x7f) c = '_';
    if (name.empty()) name = "invoice.pdf";
    // Body lines end in CRLF whatever the text was written with.
    std::string body;
    for (std::size_t i = 0; i < mail.body.size(); ++i) {
        // Existing carriage returns are dropped and one is put before each line feed, so
        // "a\r\nb\n" becomes "a\r\nb\r\n" without doubling.
        if (mail.body[i] == '\r') continue;
        if (mail.body[i] == '\n') body += '\r';
        body += mail.body[i];
    }

    std::string m;
    m += "Date: " + (date.empty() ? mailDate(std::time(nullptr)) : oneLine(date)) + "\r\n";
    m += "From: " + oneLine(from) + "\r\n";
    m += "To: " + oneLine(mail.to) + "\r\n";
    m += "Subject: " + headerText(mail.subject) + "\r\n";
    m += "Message-ID: " + id + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    // The empty line ends the headers; what follows is the body with its parts.
    m += "\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += base64(body, 76) + "\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/pdf; name=\"" + name + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    m += base64(pdfBytes, 76) + "\r\n";
    // The two dashes after the boundary mark the end of the last part.
    m += "--" + boundary + "--\r\n";
    return m;
}

// The recipient is checked again because `mail` may have been filled or changed by the caller. The
// sender setting matters on the SMTP route alone: xdg-email is given no sender.
void sendInvoiceMail(const MailSettings& settings, const InvoiceMail& mail, const std::string& pdfPath) {
    if (const auto p = addressProblem(mail.to); !p.empty())
        throw MailError("عفواً عنوان البريد غير صحيح / the recipient " + p);
    if (!settings.smtpServer.empty()) sendSmtp(settings, mail, pdfPath);
    else sendXdgEmail(mail, pdfPath, settings.handOverSeconds);
}

} // namespace zumraqa::sales
