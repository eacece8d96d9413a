/*
 * Runs CLinuxHttpServer on the loopback address against a real 40000-byte file and talks to it
 * over plain TCP sockets. The file's name contains a space, so the URL must percent-encode it, and
 * TearDown stops the server whatever state the test left it in. The tests check which request
 * lines get the file, a 404 or a 405. They also check that BytesSent counts only body bytes and
 * that Start refuses directories, missing files and addresses the host lacks.
 */
#include "LinuxPlatform.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace T6Ctl;

namespace
{
constexpr uint32_t c_Loopback = 0x7F000001;

class LinuxHttpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Because 7 is odd, i*7 wrapped to a char cycles through all 256 values. The content
        // therefore includes zero bytes and is not text.
        for (int i = 0; i < 40000; ++i)
            m_Content += static_cast<char>(i * 7);
        m_Path = m_Scratch.Write("Up date.vpkg", m_Content);
    }

    void TearDown() override { m_Server.Stop(); }

    // std::stoi stops at the first non-digit, so the port parses from the text after the last
    // colon.
    uint16_t PortOf(const std::string& Url) { return static_cast<uint16_t>(std::stoi(Url.substr(Url.rfind(':') + 1))); }

    // The whole answer to Request, read until the server closes.
    std::string Ask(uint16_t Port, const std::string& Request)
    {
        const int Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Server{};
        Server.sin_family = AF_INET;
        Server.sin_port = htons(Port);
        Server.sin_addr.s_addr = htonl(c_Loopback);
        if (connect(Socket, reinterpret_cast<sockaddr*>(&Server), sizeof Server) != 0)
        {
            close(Socket);
            return "no connection";
        }
        // MSG_NOSIGNAL keeps a server that closes early from killing the test with SIGPIPE.
        send(Socket, Request.data(), Request.size(), MSG_NOSIGNAL);
        std::string Answer;
        char Buffer[4096];
        // Reads until recv returns 0 or an error, so the answer is complete only if the server
        // closes the connection after replying.
        for (ssize_t Got; (Got = recv(Socket, Buffer, sizeof Buffer, 0)) > 0;)
            Answer.append(Buffer, static_cast<size_t>(Got));
        close(Socket);
        return Answer;
    }

    CScratchDirectory m_Scratch{"/var/tmp"};
    std::string m_Path;
    std::string m_Content;
    CLinuxHttpServer m_Server;
};

TEST_F(LinuxHttpServerTest, ServesItsOneFileAndNothingElse)
{
    std::string Url;
    std::string Error;
    ASSERT_TRUE(m_Server.Start(c_Loopback, m_Path, Url, Error)) << Error;
    const uint16_t Port = PortOf(Url.substr(0, Url.rfind('/')));
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(Port) + "/Up%20date.vpkg", Url);

    const std::string Answer = Ask(Port, "GET /Up%20date.vpkg HTTP/1.1\r\nHost: x\r\n\r\n");
    const size_t Body = Answer.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, Body);
    // Even an HTTP/1.1 request is answered as HTTP/1.0.
    EXPECT_EQ(0u, Answer.find("HTTP/1.0 200 OK\r\n"));
    EXPECT_NE(std::string::npos, Answer.find("Content-Length: 40000\r\n"));
    EXPECT_TRUE(Answer.substr(Body + 4) == m_Content);
    // Only the 40000 body bytes count, not the headers.
    EXPECT_EQ(40000u, m_Server.BytesSent());

    const struct
    {
        const char* Request;
        const char* Status;
    } Rows[] = {
        {"GET / HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found"},
        {"GET /Up date.vpkg HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found"},
        {"GET /../Up%20date.vpkg HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found"},
        {"GET /Up%20date.vpkg/ HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found"},
        {"POST /Up%20date.vpkg HTTP/1.0\r\n\r\n", "HTTP/1.0 405 Method Not Allowed"},
        {"GET /Up%20date.vpkg?x=1 HTTP/1.0\n\n", "HTTP/1.0 200 OK"},
        {"HEAD /Up%20date.vpkg HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK"},
        {"garbage\r\n\r\n", "HTTP/1.0 405 Method Not Allowed"},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Request);
        // The path must match the encoded name exactly, a query string is dropped and bare
        // newlines end the header. A first line that is neither GET nor HEAD, even garbage, gets
        // 405. The two successful GETs in this test bring BytesSent to 80000.
        EXPECT_EQ(0u, Ask(Port, Row.Request).find(Row.Status));
    }
    // The HEAD sent no body.
    EXPECT_EQ(80000u, m_Server.BytesSent());
    // A header that never ends gets no answer, and the server goes on.
    EXPECT_EQ("", Ask(Port, std::string(9000, 'a')));
    EXPECT_EQ(0u, Ask(Port, "GET / HTTP/1.0\r\n\r\n").find("HTTP/1.0 404"));

    m_Server.Stop();
    EXPECT_EQ("no connection", Ask(Port, "GET / HTTP/1.0\r\n\r\n"));
    // A second Stop, and the one in TearDown, must be harmless after the first.
    m_Server.Stop();
}

TEST_F(LinuxHttpServerTest, ADirectoryOrMissingFileIsRefused)
{
    std::string Url;
    std::string Error;
    EXPECT_FALSE(m_Server.Start(c_Loopback, m_Scratch.Root(), Url, Error));
    // The error text names the path exactly as given.
    EXPECT_EQ("cannot open " + m_Scratch.Root() + " as a file", Error);
    EXPECT_FALSE(m_Server.Start(c_Loopback, m_Scratch.Root() + "/missing", Url, Error));
    // An address this host does not have cannot be served on.
    EXPECT_FALSE(m_Server.Start(0xC0000263, m_Path, Url, Error));
    // Only the start of the error is compared; the expected text shows 0xC0000263 as 192.0.2.99.
    EXPECT_EQ(0u, Error.find("cannot listen on 192.0.2.99: ")) << Error;
}
} // namespace
