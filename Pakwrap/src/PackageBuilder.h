#ifndef PAKWRAP_PACKAGEBUILDER_H
#define PAKWRAP_PACKAGEBUILDER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PackageManagement
{
// Builds packages that the package reader accepts: every payload gets its
// padding, sizes and CRCs; the fields this system does not interpret (the
// header text, the spare values and the byte area) stay 0.
class CPackageBuilder
{
public:
    // Appends a payload. Data is copied; it may hold at most
    // c_MaxPayloadDataLength bytes (assertion). Strip sets the payload's
    // request to be written as bare data.
    void AddPayload(uint32_t ComponentId, const std::vector<uint8_t>& Data, bool Strip);

    // The whole package, payloads in the order they were added.
    std::vector<uint8_t> Build() const;

    // Recomputes the data CRC and payload-header CRC of the payload that starts
    // at PayloadOffset (counted from the start of the package), from its own
    // header-length and data-length fields. Lengths that reach past the end of
    // Package are cut at the end, so a damaged payload can still be sealed.
    static void SealPayload(std::vector<uint8_t>& Package, size_t PayloadOffset);

    // Recomputes the payload-area CRC (over everything after the header
    // length) and then the header CRC (over the header length less 2), both
    // cut at the end of Package. Seal the payloads first.
    static void SealPackage(std::vector<uint8_t>& Package);

private:
    struct Payload_t
    {
        uint32_t ComponentId;
        std::vector<uint8_t> Data;
        bool Strip;
    };
    std::vector<Payload_t> m_Payloads;
};
} // namespace PackageManagement

#endif
