#include "Pakunwrap.h"

#include "PackageLoader.h"
#include "PackageManager.h"

namespace Pakunwrap
{
using PackageManagement::CPackageManager;

CPakunwrap::CPakunwrap(IFileReader& Reader, IFileWriter& Writer, std::ostream& Out)
    : m_Reader(Reader), m_Writer(Writer), m_Out(Out)
{
}

int CPakunwrap::Run(ConfigData_t Config, const std::string& Usage)
{
    if (Config.ShowHelp)
    {
        m_Out << Usage;
        return c_Exit_Help;
    }
    if (Config.PrintConfig)
        PrintConfig(Config);
    if (Config.Source.empty())
    {
        m_Out << "400 " << Config.ProcessName << ": Must Have Package to Examine!\n" << Usage;
        return c_Exit_NoPackage;
    }
    if (Config.ComponentId == 0)
    {
        m_Out << "400 Component Id Required!\n" << Usage;
        return c_Exit_NoComponentId;
    }

    std::string Extension = ".pld";
    if (Config.Strip && Config.NoStrip)
        Config.Strip = false;
    if (Config.Strip)
        Extension = ".bin";
    const bool bDeriveDestination = Config.Destination.empty();

    CPackageLoader Loader(m_Reader);
    if (!Loader.Load(Config.Source))
        return ReportUnreadable(Config.Source);
    CPackageManager Package(Loader.GetData(), Loader.GetSize());
    if (!Package.IsValid() && !Loader.IsStillWhole())
        return ReportUnreadable(Config.Source);
    if (!Package.IsValid())
    {
        m_Out << "403 Package is Not Valid. " << Loader.GetSize() << "bytes \n";
        return c_Exit_PackageNotValid;
    }

    // The first valid payload with the id wins; later ones are never looked at.
    const CPackageManager::CPayload* pFound = nullptr;
    for (size_t i = 0; i < Package.GetPayloadCount() && !pFound; ++i)
        if (Package[i].IsValid() && Package[i].GetComponentId() == Config.ComponentId)
            pFound = &Package[i];
    if (!pFound && !Loader.IsStillWhole())
        return ReportUnreadable(Config.Source);
    if (!pFound)
    {
        m_Out << "404 Target Payload Not Found.";
        return c_Exit_PayloadNotFound;
    }

    if ((pFound->GetFlags() & PackageManagement::c_PayloadFlag_Strip) && !Config.NoStrip)
    {
        Config.Strip = true;
        Extension = ".bin";
    }
    if (bDeriveDestination)
        Config.Destination = Config.Source + Extension;
    // Writing over the package would destroy the bytes being written, and
    // with them the package.
    const CreateResult_T Created = m_Writer.Create(Config.Destination, Config.Source);
    if (Created == CreateResult_T::e_IsKeptFile)
    {
        m_Out << "400 Payload Output Would Overwrite the Package: " << Config.Destination << "\n";
        return c_Exit_OutputIsPackage;
    }
    const bool bWritten =
        Created == CreateResult_T::e_Created &&
        (Config.Strip ? WriteOutput(reinterpret_cast<const uint8_t*>(pFound->GetData()), pFound->GetDataSize())
                      : WriteOutput(reinterpret_cast<const uint8_t*>(pFound->GetPayload()), pFound->GetTotalSize()));
    // A package that shrank while it was checked or written may have been
    // judged, or copied, from bytes that were no longer its own.
    if (!Loader.IsStillWhole())
    {
        if (bWritten)
            m_Writer.Discard();
        return ReportUnreadable(Config.Source);
    }
    if (!bWritten)
    {
        m_Out << "500 Payload Output Could Not Be Written: " << Config.Destination << "\n";
        return c_Exit_OutputNotWritten;
    }
    m_Out << "200 Okay\n";
    return c_Exit_Okay;
}

int CPakunwrap::ReportUnreadable(const std::string& Source)
{
    m_Out << "403 Package File Could Not Be Read: " << Source << "\n";
    return c_Exit_PackageNotValid;
}

void CPakunwrap::PrintConfig(const ConfigData_t& Config)
{
    m_Out << Config.ProcessName << " Config:\n"
          << "       Source: " << Config.Source << "\n"
          << "  Destination: " << Config.Destination << "\n"
          << "        Strip? " << (Config.Strip ? "Yes" : "No ") << " NoStrip? " << (Config.NoStrip ? "Yes" : "No")
          << "\n"
          << "  ComponentID: " << Config.ComponentId << "\n";
}

// The caller hands the output to a system upgrade, so success is reported
// only once the created file is completely written and closed.
bool CPakunwrap::WriteOutput(const uint8_t* pData, size_t Count)
{
    if (!m_Writer.Write(pData, Count) || !m_Writer.Close())
    {
        m_Writer.Discard();
        return false;
    }
    return true;
}
} // namespace Pakunwrap
