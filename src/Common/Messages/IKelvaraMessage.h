#ifndef COMMON_MESSAGES_IKELVARAMESSAGE_H
#define COMMON_MESSAGES_IKELVARAMESSAGE_H

#include <cstddef>
#include <cstdint>

// A protocol message in its wire form: exactly the bytes of one datagram
// payload, integers little-endian.
class IKelvaraMessage
{
public:
    virtual ~IKelvaraMessage() = default;

    // Number of bytes of the wire form.
    virtual size_t GetSize() const = 0;

    // The first of GetSize() bytes of the wire form, owned by the message.
    // Stays valid until the message is changed or destroyed.
    virtual const uint8_t* GetData() const = 0;

    // True when the message was accepted (or marked ready by its sender),
    // carries its type's id and satisfies its type's field rules.
    virtual bool IsValid() const = 0;
};

#endif
