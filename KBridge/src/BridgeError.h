#ifndef KBRIDGE_BRIDGEERROR_H
#define KBRIDGE_BRIDGEERROR_H

#include <string>
#include <utility>

// Thrown by CBridge when it cannot have one of its sockets.
class BridgeError
{
public:
    explicit BridgeError(std::string Message) : m_Message(std::move(Message)) {}

    const std::string& Message() const { return m_Message; }

private:
    std::string m_Message;
};

#endif
