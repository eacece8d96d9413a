// Load generator and receiver for bench/relay: a paced UDP sender and a
// counting receiver, driven line by line over standard input so that one pair
// of processes serves every trial of a run.
//
//   relayload send BIND_ADDRESS
//     "send RUN SIZE RATE COUNT ADDRESS PORT" -> "sent SENT SECONDS"
//   relayload recv PORT [GROUP INTERFACE_ADDRESS]
//     prints "ready PORT" once bound (and joined; PORT 0 binds any);
//     "expect RUN COUNT" starts counting RUN's datagrams,
//     "report" -> "got RECEIVED DUPLICATES P50_NS P99_NS MAX_NS"
//   "quit" or end of input ends either.
//
// Every datagram starts with a 20-byte header, little-endian: the magic
// "RLB1", the run id, the sequence number and the send time (CLOCK_REALTIME,
// nanoseconds). Latency is measured against the kernel's receive timestamp,
// so the receiver's own scheduling does not count.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Header offsets: magic at 0, run id at 4, sequence at 8, send time at 12 (8 bytes), ending at 20;
// the receiver drops anything shorter.
constexpr size_t c_HeaderSize = 20;
// The sender raises any requested size below this, so each datagram holds the whole header.
constexpr size_t c_MinSize = 24;
// The largest IPv4 UDP payload: 65535 minus 20 bytes of IP header and 8 of UDP header.
constexpr size_t c_MaxSize = 65507;
constexpr unsigned c_Batch = 64;
// Receive room per datagram; a longer datagram is cut short, which still leaves its header to
// count.
constexpr size_t c_RxSlot = 2048;
const uint8_t c_Magic[4] = {'R', 'L', 'B', '1'};

// Failed system calls end the process with status 1 and errno's text; a bad address ends it with 2
// instead.
[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "relayload: %s: %s\n", What, std::strerror(errno));
    std::exit(1);
}

// Nanoseconds since the clock's epoch: 3 s and 250 ns give 3000000250. Monotonic time paces the
// sender; realtime stamps the datagrams, since the kernel's receive stamps are realtime too.
uint64_t NowNs(clockid_t Clock)
{
    timespec Now{};
    clock_gettime(Clock, &Now);
    return static_cast<uint64_t>(Now.tv_sec) * 1000000000u + static_cast<uint64_t>(Now.tv_nsec);
}

// Writes the low Bytes bytes of Value least significant first: 0x0102 with Bytes 4 gives 02 01 00
// 00. Higher bytes are dropped, so the 4-byte sequence field wraps at 2^32.
void PutLe(uint8_t* Out, uint64_t Value, size_t Bytes)
{
    for (size_t i = 0; i < Bytes; ++i)
    {
        Out[i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}

uint64_t GetLe(const uint8_t* In, size_t Bytes)
{
    uint64_t Value = 0;
    for (size_t i = 0; i < Bytes; ++i)
    {
        Value |= static_cast<uint64_t>(In[i]) << (8 * i);
    }
    return Value;
}

// Port is taken in host order; a string that is not a dotted IPv4 address ends the process with
// status 2.
sockaddr_in MakeAddress(const char* Address, uint16_t Port)
{
    sockaddr_in Result{};
    Result.sin_family = AF_INET;
    Result.sin_port = htons(Port);
    if (inet_pton(AF_INET, Address, &Result.sin_addr) != 1)
    {
        std::fprintf(stderr, "relayload: bad address %s\n", Address);
        std::exit(2);
    }
    return Result;
}

int OpenUdp(const sockaddr_in& Bind)
{
    const int Socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (Socket < 0)
    {
        Fail("socket");
    }
    if (bind(Socket, reinterpret_cast<const sockaddr*>(&Bind), sizeof(Bind)) != 0)
    {
        Fail("bind");
    }
    return Socket;
}

// False at end of input or on a line that is only "quit"; a blank line gives true with no words,
// which callers answer with an error. A line longer than 511 characters reaches the following
// calls in pieces.
bool ReadCommand(std::vector<std::string>& Words)
{
    char Line[512];
    if (std::fgets(Line, sizeof(Line), stdin) == nullptr)
    {
        return false;
    }
    Words.clear();
    for (char* Word = std::strtok(Line, " \t\r\n"); Word != nullptr; Word = std::strtok(nullptr, " \t\r\n"))
    {
        Words.emplace_back(Word);
    }
    return !(Words.size() == 1 && Words[0] == "quit");
}

// --- sender ---------------------------------------------------------------

struct SendJob_t
{
    uint32_t Run = 0;
    size_t Size = 0;
    // Datagrams per second; parsing keeps it at least 1, so the interval below stays finite.
    double Rate = 0;
    uint64_t Count = 0;
    sockaddr_in To{};
};

// Paces by the clock: after each wake-up everything that is due goes out in
// batches, then the sender sleeps until the next datagram is due. At high
// rates the wake-up delay makes the batches grow; at low rates each datagram
// goes alone.
void Send(int Socket, const SendJob_t& Job)
{
    // Each of the 64 buffers gets its padding, magic and run id once; only sequence and send time
    // are rewritten before each send.
    std::vector<std::vector<uint8_t>> Buffers(c_Batch, std::vector<uint8_t>(Job.Size, 0x5a));
    std::vector<iovec> Vectors(c_Batch);
    std::vector<mmsghdr> Messages(c_Batch);
    for (unsigned i = 0; i < c_Batch; ++i)
    {
        std::memcpy(Buffers[i].data(), c_Magic, sizeof(c_Magic));
        PutLe(Buffers[i].data() + 4, Job.Run, 4);
        Vectors[i] = {Buffers[i].data(), Job.Size};
        Messages[i] = {};
        Messages[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&Job.To);
        Messages[i].msg_hdr.msg_namelen = sizeof(Job.To);
        Messages[i].msg_hdr.msg_iov = &Vectors[i];
        Messages[i].msg_hdr.msg_iovlen = 1;
    }

    const double IntervalNs = 1e9 / Job.Rate;
    // Start lies 1 ms ahead, and datagram n is due at Start plus n intervals, e.g. a rate of 1000
    // puts them 1e6 ns apart.
    const uint64_t Start = NowNs(CLOCK_MONOTONIC) + 1000000;
    uint64_t Next = 0;
    uint64_t Sent = 0;
    while (Next < Job.Count)
    {
        // Computed from Next each time rather than added up, so rounding does not accumulate over
        // a long run.
        const uint64_t DueAt = Start + static_cast<uint64_t>(static_cast<double>(Next) * IntervalNs);
        const timespec Wake{static_cast<time_t>(DueAt / 1000000000u), static_cast<long>(DueAt % 1000000000u)};
        // clock_nanosleep returns its error rather than setting errno, so the result itself is
        // compared to EINTR.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Wake, nullptr) == EINTR)
        {
        }
        const double Elapsed = static_cast<double>(NowNs(CLOCK_MONOTONIC) - Start);
        // How many datagrams are due by now, capped at Count: with an interval of 1 ms and 3.4 ms
        // elapsed it gives 4, sequences 0 to 3.
        const uint64_t Due = std::min<uint64_t>(Job.Count, static_cast<uint64_t>(Elapsed / IntervalNs) + 1);
        while (Next < Due)
        {
            const unsigned Batch = static_cast<unsigned>(std::min<uint64_t>(c_Batch, Due - Next));
            for (unsigned i = 0; i < Batch; ++i)
            {
                PutLe(Buffers[i].data() + 8, Next + i, 4);
                // Stamped just before the call, so the measured latency starts as close to the
                // send as the batch allows.
                PutLe(Buffers[i].data() + 12, NowNs(CLOCK_REALTIME), 8);
            }
            // sendmmsg may send fewer than Batch; the rest goes in the next pass of this loop,
            // starting at the first unsent sequence.
            const int Done = sendmmsg(Socket, Messages.data(), Batch, 0);
            // An interrupted call sent nothing, so the same batch is stamped and tried again.
            if (Done < 0 && errno == EINTR)
            {
                continue;
            }
            // A datagram the kernel refused is skipped, not retried: it
            // counts as not sent, and the trial as limited by the sender.
            Sent += Done > 0 ? static_cast<uint64_t>(Done) : 0;
            Next += Done > 0 ? static_cast<uint64_t>(Done) : Batch;
        }
    }
    // Measured from Start, so the 1 ms lead-in is not counted.
    const double Seconds = static_cast<double>(NowNs(CLOCK_MONOTONIC) - Start) / 1e9;
    std::printf("sent %llu %.6f\n", static_cast<unsigned long long>(Sent), Seconds);
    std::fflush(stdout);
}

int SenderMain(const char* BindAddress)
{
    const int Socket = OpenUdp(MakeAddress(BindAddress, 0));
    const int Ttl = 4;
    // Multicast leaves with TTL 4 instead of the default 1, so it can cross routers.
    setsockopt(Socket, IPPROTO_IP, IP_MULTICAST_TTL, &Ttl, sizeof(Ttl));
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<std::string> Words;
    while (ReadCommand(Words))
    {
        // Exactly seven words starting with "send"; anything else answers "error" with the first
        // word, and the loop waits for the next line.
        if (Words.size() != 7 || Words[0] != "send")
        {
            std::printf("error %s\n", Words.empty() ? "" : Words[0].c_str());
            std::fflush(stdout);
            continue;
        }
        SendJob_t Job;
        Job.Run = static_cast<uint32_t>(std::strtoul(Words[1].c_str(), nullptr, 10));
        // Unparsable text reads as 0; sizes are clamped, so 10 becomes 24 and 70000 becomes 65507.
        Job.Size = std::clamp<size_t>(std::strtoul(Words[2].c_str(), nullptr, 10), c_MinSize, c_MaxSize);
        Job.Rate = std::max(1.0, std::strtod(Words[3].c_str(), nullptr));
        Job.Count = std::strtoull(Words[4].c_str(), nullptr, 10);
        Job.To = MakeAddress(Words[5].c_str(), static_cast<uint16_t>(std::atoi(Words[6].c_str())));
        // Blocks for the whole trial; later lines wait in standard input.
        Send(Socket, Job);
    }
    return 0;
}

// --- receiver -------------------------------------------------------------

struct Tally_t
{
    uint32_t Run = 0;
    uint64_t Count = 0;
    uint64_t Received = 0;
    uint64_t Duplicates = 0;
    std::vector<bool> Seen;
    std::vector<uint32_t> LatencyNs;

    // Starts a trial: memory for Seen and LatencyNs grows with Count, and Count 0 makes Take
    // ignore everything.
    void Expect(uint32_t NewRun, uint64_t NewCount)
    {
        Run = NewRun;
        Count = NewCount;
        Received = 0;
        Duplicates = 0;
        Seen.assign(Count, false);
        LatencyNs.clear();
        LatencyNs.reserve(Count);
    }

    void Take(const uint8_t* Data, size_t Length, uint64_t ArrivalNs)
    {
        // Datagrams of other runs, such as stragglers of an earlier trial, are ignored without
        // being counted.
        if (Length < c_HeaderSize || std::memcmp(Data, c_Magic, sizeof(c_Magic)) != 0 || GetLe(Data + 4, 4) != Run)
        {
            return;
        }
        const uint64_t Sequence = GetLe(Data + 8, 4);
        if (Sequence >= Count)
        {
            return;
        }
        if (Seen[Sequence])
        {
            ++Duplicates;
            return;
        }
        Seen[Sequence] = true;
        ++Received;
        const uint64_t SentNs = GetLe(Data + 12, 8);
        // A send time later than the arrival counts as latency 0 instead of wrapping around.
        const uint64_t Latency = ArrivalNs > SentNs ? ArrivalNs - SentNs : 0;
        // Capped at UINT32_MAX nanoseconds, about 4.29 s, to fit the 32-bit slots.
        LatencyNs.push_back(static_cast<uint32_t>(std::min<uint64_t>(Latency, UINT32_MAX)));
    }

    uint32_t Percentile(double Fraction)
    {
        if (LatencyNs.empty())
        {
            return 0;
        }
        // Index is Fraction times the count, rounded down and kept below it: with 200 latencies
        // P50 is entry 100 and P99 entry 198; with one, both are entry 0. nth_element reorders the
        // vector, which nothing after it depends on.
        const size_t Index = std::min(LatencyNs.size() - 1, static_cast<size_t>(Fraction * LatencyNs.size()));
        std::nth_element(LatencyNs.begin(), LatencyNs.begin() + static_cast<long>(Index), LatencyNs.end());
        return LatencyNs[Index];
    }

    void Report()
    {
        const uint32_t P50 = Percentile(0.5);
        const uint32_t P99 = Percentile(0.99);
        const uint32_t Max = LatencyNs.empty() ? 0 : *std::max_element(LatencyNs.begin(), LatencyNs.end());
        std::printf("got %llu %llu %u %u %u\n", static_cast<unsigned long long>(Received),
                    static_cast<unsigned long long>(Duplicates), P50, P99, Max);
        std::fflush(stdout);
        // Clears the tally, so datagrams arriving before the next "expect" are ignored.
        Expect(0, 0);
    }
};

// Arrival time from the kernel's SCM_TIMESTAMPNS message; without one, the current realtime clock
// is used, which then includes the receiver's own delay.
uint64_t ArrivalNs(const msghdr& Header)
{
    for (cmsghdr* Control = CMSG_FIRSTHDR(&Header); Control != nullptr;
         Control = CMSG_NXTHDR(const_cast<msghdr*>(&Header), Control))
    {
        if (Control->cmsg_level == SOL_SOCKET && Control->cmsg_type == SCM_TIMESTAMPNS)
        {
            timespec Stamp{};
            std::memcpy(&Stamp, CMSG_DATA(Control), sizeof(Stamp));
            return static_cast<uint64_t>(Stamp.tv_sec) * 1000000000u + static_cast<uint64_t>(Stamp.tv_nsec);
        }
    }
    return NowNs(CLOCK_REALTIME);
}

int ReceiverMain(uint16_t Port, const char* Group, const char* InterfaceAddress)
{
    const int Socket = OpenUdp(MakeAddress("0.0.0.0", Port));
    // Large enough that the receiver never is the one that drops.
    const int Buffer = 64 * 1024 * 1024;
    // SO_RCVBUFFORCE needs CAP_NET_ADMIN; without it SO_RCVBUF is tried, which the kernel caps at
    // its rmem_max.
    if (setsockopt(Socket, SOL_SOCKET, SO_RCVBUFFORCE, &Buffer, sizeof(Buffer)) != 0)
    {
        setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &Buffer, sizeof(Buffer));
    }
    const int On = 1;
    // Latency depends on the kernel timestamps, so without them the receiver stops.
    if (setsockopt(Socket, SOL_SOCKET, SO_TIMESTAMPNS, &On, sizeof(On)) != 0)
    {
        Fail("SO_TIMESTAMPNS");
    }
    if (Group != nullptr)
    {
        ip_mreqn Request{};
        Request.imr_multiaddr = MakeAddress(Group, 0).sin_addr;
        Request.imr_address = MakeAddress(InterfaceAddress, 0).sin_addr;
        if (setsockopt(Socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &Request, sizeof(Request)) != 0)
        {
            Fail("IP_ADD_MEMBERSHIP");
        }
    }
    sockaddr_in Bound{};
    socklen_t BoundLength = sizeof(Bound);
    getsockname(Socket, reinterpret_cast<sockaddr*>(&Bound), &BoundLength);
    std::printf("ready %u\n", ntohs(Bound.sin_port));
    std::fflush(stdout);

    std::vector<uint8_t> Slots(c_Batch * c_RxSlot);
    std::vector<uint8_t> Controls(c_Batch * CMSG_SPACE(sizeof(timespec)));
    std::vector<iovec> Vectors(c_Batch);
    std::vector<mmsghdr> Messages(c_Batch);
    Tally_t Tally;
    pollfd Waits[2] = {{Socket, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    std::vector<std::string> Words;
    for (;;)
    {
        if (poll(Waits, 2, -1) < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            Fail("poll");
        }
        if (Waits[0].revents != 0)
        {
            for (;;)
            {
                for (unsigned i = 0; i < c_Batch; ++i)
                {
                    Vectors[i] = {Slots.data() + i * c_RxSlot, c_RxSlot};
                    Messages[i] = {};
                    Messages[i].msg_hdr.msg_iov = &Vectors[i];
                    Messages[i].msg_hdr.msg_iovlen = 1;
                    Messages[i].msg_hdr.msg_control = Controls.data() + i * CMSG_SPACE(sizeof(timespec));
                    // Set anew every round because recvmmsg overwrites msg_controllen with the
                    // length it used.
                    Messages[i].msg_hdr.msg_controllen = CMSG_SPACE(sizeof(timespec));
                }
                // MSG_DONTWAIT makes an empty queue end the drain loop at once, as does any error.
                const int Got = recvmmsg(Socket, Messages.data(), c_Batch, MSG_DONTWAIT, nullptr);
                if (Got <= 0)
                {
                    break;
                }
                for (int i = 0; i < Got; ++i)
                {
                    // The min keeps Length inside the slot whatever msg_len reports.
                    const size_t Length = std::min<size_t>(Messages[i].msg_len, c_RxSlot);
                    Tally.Take(Slots.data() + static_cast<size_t>(i) * c_RxSlot, Length,
                               ArrivalNs(Messages[i].msg_hdr));
                }
            }
        }
        if (Waits[1].revents != 0)
        {
            // Datagrams that arrived before the command are counted first.
            if (!ReadCommand(Words))
            {
                return 0;
            }
            if (Words.size() == 3 && Words[0] == "expect")
            {
                Tally.Expect(static_cast<uint32_t>(std::strtoul(Words[1].c_str(), nullptr, 10)),
                             std::strtoull(Words[2].c_str(), nullptr, 10));
                std::printf("expecting\n");
                std::fflush(stdout);
            }
            else if (Words.size() == 1 && Words[0] == "report")
            {
                Tally.Report();
            }
            else
            {
                std::printf("error\n");
                std::fflush(stdout);
            }
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Sleeps end when asked, not up to 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Unbuffered, so fgets takes no more than one line from standard input and poll still sees any
    // lines that follow.
    setvbuf(stdin, nullptr, _IONBF, 0);
    if (argc == 3 && std::strcmp(argv[1], "send") == 0)
    {
        return SenderMain(argv[2]);
    }
    if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "recv") == 0)
    {
        // Port is parsed with atoi, so 0 or an unparsable port binds any port; group and interface
        // come only as a pair.
        return ReceiverMain(static_cast<uint16_t>(std::atoi(argv[2])), argc == 5 ? argv[3] : nullptr,
                            argc == 5 ? argv[4] : nullptr);
    }
    std::fprintf(stderr, "usage: relayload send BIND_ADDRESS | relayload recv PORT [GROUP INTERFACE_ADDRESS]\n");
    return 2;
}
