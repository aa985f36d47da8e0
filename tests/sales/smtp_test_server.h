/*
 * Plays the server side of an SMTP conversation on a background thread, so that a test can send
 * mail through a real client and then look at what arrived. The constructor binds the socket and
 * starts the thread, which takes one connection at a time and runs its dialogue until the client
 * quits or goes away. A finished DATA command adds a copy of the message to a list shared with the
 * test thread under a mutex. Both waits are 50 ms polls, so the destructor's stop flag is noticed
 * soon.
 */
#pragma once

// A small SMTP server for tests: listens on 127.0.0.1 on a port of its own, speaks enough
// SMTP for a mail library (EHLO, AUTH PLAIN and LOGIN, MAIL, RCPT, DATA, QUIT) and records
// what it was sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zumraqa::test {

// Gathers six bits per character and emits a byte whenever eight are there; bits left over at the
// end are dropped. "TWE=" gives 'M' after two characters (12 bits, 4 kept) and 'a' after the third
// (10 bits, 2 kept).
inline std::string base64Decode(const std::string& in) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char ch : in) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else continue; // line ends and padding
        // Bits already emitted stay above the useful ones and fall off the top in time; the 0xff
        // mask below hides them.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

class SmtpTestServer {
public:
    struct Message {
        std::string from;
        std::vector<std::string> to;
        std::string data; // the message as received, dot-stuffing undone
        // What the client last gave in this session, kept whether or not it was accepted.
        std::string user, password;
    };

    // `password`: when set, AUTH is answered 535 unless this password is given.
    explicit SmtpTestServer(std::optional<std::string> password = {}) : m_requiredPassword(std::move(password)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so servers can run side by side; getsockname()
        // below reads which one it was.
        a.sin_port = 0;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 4) != 0)
            throw std::runtime_error("test SMTP server: cannot listen");
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // Started last: the socket listens by now, and the members declared after m_thread are
        // already constructed.
        m_thread = std::thread([this] { serve(); });
    }
    ~SmtpTestServer() {
        // The flag ends the loops in serve() and line(). The socket is closed only after the join,
        // because the thread polls it until then.
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    // Returns a copy, so the caller can read it while the server goes on receiving.
    std::vector<Message> messages() {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    void serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            session(fd);
            ::close(fd);
        }
    }

    // The negation uses up the result, as GCC can warn about an ignored write() even under a cast
    // to void.
    void send(int fd, const std::string& s) { (void)!::write(fd, s.data(), s.size()); }

    // One line without its CRLF; empty optional when the client went away.
    std::optional<std::string> line(int fd) {
        // Lines already buffered are handed out before the socket is read again, so several
        // commands or a whole message body arriving in one read are not lost.
        while (true) {
            const auto end = m_in.find("\r\n");
            if (end != std::string::npos) {
                std::string l = m_in.substr(0, end);
                m_in.erase(0, end + 2);
                return l;
            }
            pollfd p{fd, POLLIN, 0};
            if (m_stop) return std::nullopt;
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            m_in.append(buf, static_cast<std::size_t>(n));
        }
    }

    static std::string upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    // Takes what stands between the first '<' and the last '>', so "RCPT TO:<x>" gives "x"; a line
    // without brackets comes back whole.
    static std::string between(const std::string& s) {
        const auto a = s.find('<'), b = s.rfind('>');
        return a == std::string::npos || b == std::string::npos ? s : s.substr(a + 1, b - a - 1);
    }

    void session(int fd) {
        // Text left over from the previous connection must not be read as this one's commands.
        m_in.clear();
        Message msg;
        send(fd, "220 localhost test ESMTP\r\n");
        while (auto l = line(fd)) {
            // Without a blank find() gives npos and the whole line is the command, as with QUIT.
            const std::string cmd = upper(l->substr(0, l->find(' ')));
            if (cmd == "EHLO" || cmd == "HELO") {
                send(fd, "250-localhost\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
            } else if (cmd == "AUTH") {
                const std::string rest = l->size() > 5 ? l->substr(5) : "";
                const std::string mech = upper(rest.substr(0, rest.find(' ')));
                const auto sp = rest.find(' ');
                std::optional<std::string> initial;
                // The first answer may come on the AUTH line itself or only after a 334 prompt;
                // both ways are handled.
                if (sp != std::string::npos) initial = rest.substr(sp + 1);
                if (mech == "PLAIN") {
                    if (!initial) {
                        send(fd, "334 \r\n");
                        initial = line(fd);
                        if (!initial) return;
                    }
                    const std::string d = base64Decode(*initial);
                    // PLAIN packs three fields separated by NUL, the last two being user and
                    // password. For "\0ann\0pw" z1 is 0 and z2 is 4, so the user is the 3
                    // characters from 1 and the password starts at 5.
                    const auto z1 = d.find('\0'), z2 = d.find('\0', z1 + 1);
                    if (z1 != std::string::npos && z2 != std::string::npos) {
                        msg.user = d.substr(z1 + 1, z2 - z1 - 1);
                        msg.password = d.substr(z2 + 1);
                    }
                } else if (mech == "LOGIN") {
                    if (initial) msg.user = base64Decode(*initial);
                    else {
                        send(fd, "334 VXNlcm5hbWU6\r\n");
                        auto u = line(fd);
                        if (!u) return;
                        msg.user = base64Decode(*u);
                    }
                    send(fd, "334 UGFzc3dvcmQ6\r\n");
                    auto p = line(fd);
                    if (!p) return;
                    msg.password = base64Decode(*p);
                } else {
                    send(fd, "504 unknown mechanism\r\n");
                    // Skips the password check below, which would send a second reply to the same
                    // command.
                    continue;
                }
                if (m_requiredPassword && msg.password != *m_requiredPassword)
                    send(fd, "535 authentication failed\r\n");
                else
                    send(fd, "235 authenticated\r\n");
            } else if (cmd == "MAIL") {
                msg.from = between(*l);
                // A new MAIL starts a new envelope; without this, recipients would pile up over
                // the messages of one connection.
                msg.to.clear();
                send(fd, "250 OK\r\n");
            } else if (cmd == "RCPT") {
                msg.to.push_back(between(*l));
                send(fd, "250 OK\r\n");
            } else if (cmd == "DATA") {
                send(fd, "354 go ahead\r\n");
                msg.data.clear();
                while (auto d = line(fd)) {
                    if (*d == ".") break;
                    // A client doubles a leading dot so that a lone dot can mark the end; "..x" is
                    // stored as ".x". The CRLF that line() took off is put back.
                    msg.data += (!d->empty() && (*d)[0] == '.' ? d->substr(1) : *d) + "\r\n";
                }
                {
                    // Stored before the 250 goes out, so a client that has seen the reply finds
                    // its message in messages().
                    std::lock_guard lock(m_mutex);
                    m_messages.push_back(msg);
                }
                send(fd, "250 queued\r\n");
            } else if (cmd == "QUIT") {
                send(fd, "221 bye\r\n");
                return;
            } else if (cmd == "RSET" || cmd == "NOOP") {
                send(fd, "250 OK\r\n");
            } else {
                send(fd, "502 not implemented\r\n");
            }
        }
    }

    std::optional<std::string> m_requiredPassword;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Message> m_messages;
    // Touched only by the server thread, so it needs no lock.
    std::string m_in;
};

} // namespace zumraqa::test
