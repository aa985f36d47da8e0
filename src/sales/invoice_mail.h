#pragma once

#include <stdexcept>
#include <string>

namespace zumraqa::shell {
class Settings;
}

// Sending the current invoice by e-mail: through an SMTP server when one is configured,
// otherwise through the user's mail program (xdg-email) with the PDF attached.
namespace zumraqa::sales {

class Sales;

// A message that could not be built or sent; the text says why, in Arabic and English, and
// never holds the SMTP password.
class MailError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The mail settings:
//   mail.to                 recipient when none is given (empty: the address must be given)
//   mail.from               sender (SMTP); empty: mail.smtp.user when it is an address
//   mail.smtp.server        empty: the user's mail program through xdg-email
//   mail.smtp.port          587 (465 when mail.smtp.tls is tls)
//   mail.smtp.tls           starttls | tls | none (starttls)
//   mail.smtp.user          empty: no log-in
//   mail.smtp.password_file a key file whose first line is the password
struct MailSettings {
    enum class Tls { StartTls, Tls, None };

    std::string to;
    std::string sender; // mail.from
    std::string smtpServer;
    int smtpPort = 587;
    Tls tls = Tls::StartTls;
    std::string user;
    std::string passwordFile;
    long timeoutSeconds = 60;
    // How long xdg-email is waited for before the message counts as handed to the mail
    // program (which may stay open until the user sends it).
    int handOverSeconds = 10;

    // Throws MailError for a port or TLS mode that is not one of the above.
    static MailSettings from(const shell::Settings& settings);
};

struct InvoiceMail {
    std::string to;
    std::string subject;
    std::string body;
    std::string attachmentName; // "invoice-15.pdf"
};

// Why `address` is not one plain e-mail address (one @, no blanks, line ends, commas or
// brackets); empty when it is.
std::string addressProblem(const std::string& address);

// The message for the current invoice of `s` (number, date, customer, total, amount in
// words) to `to`, or to the settings' recipient when `to` is empty. Throws MailError when
// there is no invoice, no recipient, or the recipient is not one plain address.
InvoiceMail invoiceMail(Sales& s, const MailSettings& settings, const std::string& to = {});

// The whole MIME message (CRLF line ends): headers, the text body and the PDF as an
// attachment. `date` and `messageId` are the header values to use (empty: now, a new one).
std::string mimeMessage(const std::string& from, const InvoiceMail& mail, const std::string& pdfBytes,
                        const std::string& date = {}, const std::string& messageId = {});

// Sends `mail` with the PDF at `pdfPath` attached: by SMTP when a server is set, else by
// xdg-email (which opens the user's mail program; it returns once the program has the
// message). Throws MailError on any failure.
void sendInvoiceMail(const MailSettings& settings, const InvoiceMail& mail, const std::string& pdfPath);

} // namespace zumraqa::sales
